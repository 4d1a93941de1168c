/*
 * Turns the start-up group into the identity that the rest of the library reads. The raw bytes are
 * first checked and brought to the version-4 layout by readStartUpGroup, and only then does take
 * store the handles, program record, product number and display name. The version texts are built
 * from that stored record on request, while the callbacks are kept as handles and looked up at
 * each use.
 */
#include "tether/src/identity.hpp"

#include <algorithm>
#include <cstring>

#include "platform/runtime/dates.hpp"
#include "platform/runtime/queue.hpp"

namespace qm::tether {
namespace {

// The caller's bytes in a work copy of `size` bytes: as many as the caller holds, the rest
// blanks.
template <class Group>
Group workCopy(const void* group, int32_t length, size_t size) {
    // The group pointer must not be null. Neither limit may be exceeded: size keeps the copy
    // inside Group, length keeps the read inside the caller's memory, and a negative length copies
    // nothing.
    Group copy;
    std::memset(static_cast<void*>(&copy), ' ', sizeof copy);
    const size_t n = std::min(size, static_cast<size_t>(std::max(length, 0)));
    std::memcpy(static_cast<void*>(&copy), group, n);
    return copy;
}

// The sign is set aside while padding: 9 gives "09", 123 stays "123" and -5 gives "-05".
std::string twoDigits(int32_t n) {
    std::string s = std::to_string(n < 0 ? -n : n);
    if (s.size() < 2) {
        s.insert(0, 2 - s.size(), '0');
    }
    return n < 0 ? "-" + s : s;
}

}  // namespace

std::optional<ASG> Identity::readStartUpGroup(const void* group, int32_t length) {
    if (group == nullptr) {
        return std::nullopt;
    }
    const ASG v4 = workCopy<ASG>(group, length, ASG::kSize);
    if (v4.VERSIONNO == ASG::kVersion && v4.GROUPSIZE == ASG::kSize) {
        return v4;
    }
    // A fresh copy cut at the old size keeps bytes beyond a version-3 group from being taken as
    // fields. The callbacks are then zeroed, as blanks there would read as nonzero handles.
    ASG v3 = workCopy<ASG>(group, length, ASG::kOldSize);
    if (v3.VERSIONNO == ASG::kOldVersion && v3.GROUPSIZE == ASG::kOldSize) {
        v3.VERSIONNO = ASG::kVersion;
        v3.GROUPSIZE = ASG::kSize;
        v3.CALLBACKMOREABOUTBOX = 0;
        v3.CALLBACKLICENSEPDFPATH = 0;
        return v3;
    }
    return std::nullopt;
}

void Identity::take(const ASG& group, const std::string& productName) {
    moreAbout_ = group.CALLBACKMOREABOUTBOX;
    licencePath_ = group.CALLBACKLICENSEPDFPATH;
    displayName_.clear();
    // Blanking first means a host record shorter than PIG leaves blank text at its end and nothing
    // from an earlier take.
    std::memset(static_cast<void*>(&pig_), ' ', sizeof pig_);
    if (const PIG* host = rt::lookupQueue<PIG>(group.PROGGRPREF)) {
        const size_t n =
            std::min(sizeof pig_, static_cast<size_t>(std::max(+group.PROGGRPSIZE, 0)));
        std::memcpy(static_cast<void*>(&pig_), host, n);
    }
    // Only the low byte counts, so 261 (0x105) gives product 5. TetherLibrary::initialize masks
    // the same way to find the product name, and the two must agree.
    product_ = static_cast<uint8_t>(group.PROGRAMCLASSNUMBER & 0xFF);
    setDisplayName(productName);
}

std::string Identity::buildNo() const {
    return twoDigits(pig_.PROGBUILDNO);
}

void Identity::setDisplayName(std::string_view name) {
    // The new string is complete before the assignment, so name may even be a view of displayName_
    // itself.
    displayName_ = std::string(rt::clipView(name.substr(0, std::min<size_t>(name.size(), 200))));
}

std::string Identity::formattedVersion(bool withoutDate) const {
    std::string text = version() + "." + buildNo();
    if (!withoutDate) {
        text += " Compiled " + dateShort(buildDate());
    }
    return text.substr(0, std::min<size_t>(text.size(), 100));
}

bool Identity::hasMoreAbout() const {
    const auto* cb = rt::lookupQueue<APPINFOMOREABOUT>(moreAbout_);
    return cb != nullptr && cb->call != nullptr;
}

void Identity::moreAbout(int32_t action) const {
    if (const auto* cb = rt::lookupQueue<APPINFOMOREABOUT>(moreAbout_); cb && cb->call) {
        cb->call(action);
    }
}

std::string Identity::licencePath() const {
    const auto* cb = rt::lookupQueue<APPINFOLICENSEPATH>(licencePath_);
    if (cb == nullptr || cb->call == nullptr) {
        return {};
    }
    // The callback receives no length, so it must not write more than 255 bytes. It need not end
    // the text with a zero, because the size is given to clip explicitly.
    char out[255];
    std::memset(out, ' ', sizeof out);
    cb->call(out);
    return rt::clip({out, sizeof out});
}

std::string dateLong(int32_t date) {
    return std::to_string(rt::month(date)) + "/" + twoDigits(rt::day(date)) + "/" +
           std::to_string(rt::year(date));
}

// The year is padded too: 5 June 2005 gives "6/05/05".
std::string dateShort(int32_t date) {
    return std::to_string(rt::month(date)) + "/" + twoDigits(rt::day(date)) + "/" +
           twoDigits(rt::year(date) % 100);
}

}  // namespace qm::tether
