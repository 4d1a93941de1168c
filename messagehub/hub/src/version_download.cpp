/*
 * Fetches the version document from the server and stores it, stamped with the download time, at
 * the configured place. daily limits this to one attempt per date unless forced; download builds
 * the request in a document slot, pings, sends, loads the answer into the same slot, stamps it and
 * writes it out. An inhibit flag, on from construction, makes download return at once until
 * setInhibit clears it, and is set again while a download runs. Details go to the version log and
 * the outcome to both logs.
 */
#include "messagehub/hub/src/version_download.hpp"

#include <cstdio>

#include "common/gstring.hpp"
#include "common/version_control.hpp"
#include "markupstore/markupstore.h"
#include "platform/net/http.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/file_replace.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/ini.hpp"
#include "platform/runtime/queue.hpp"
#include "platform/runtime/text.hpp"

namespace qm::hub {

namespace {

constexpr std::string_view kSection = "VersionControlDownload";

MARKUPADDELEMENTQTYP row(std::string_view name, std::string_view value) {
    MARKUPADDELEMENTQTYP r{};
    r.NAME.set(name);
    r.ATTRIBUTES.set("");
    r.VALUE.set(value);
    return r;
}

// A reader (the new-version notice) never sees a file half written.
void writeWhole(const std::string& path, const common::cGString& text) {
    rt::replaceFile(path,
                    std::string_view(text.StringPtr(), static_cast<size_t>(text.StringSize())));
}

// One document slot, released on every way out.
class Slot {
  public:
    // A tool number of 0 means that no slot was obtained. The caller must test for it, and the
    // destructor then has nothing to dispose of.
    Slot() : tool_(MARKUP_LOCK_ALLOCATE(kVersionDownloadFunction)) {}
    ~Slot() {
        if (tool_ != 0) {
            MARKUP_DISPOSETOOL(tool_);
        }
    }
    // A copy would hold the same tool number and dispose of it a second time.
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    int32_t tool() const { return tool_; }

  private:
    int32_t tool_;
};

// The rows reach the library through a queue handle, so the local queue has to stay alive until
// the call returns.
bool addIdentity(int32_t tool, std::initializer_list<MARKUPADDELEMENTQTYP> rows) {
    rt::RegisteredQueue<MARKUPADDELEMENTQTYP> queue;
    for (const auto& r : rows) {
        queue.queue().add(r);
    }
    return MARKUP_IDENT_ADDDATAELEMENTS(tool, "", queue.handle()) != 0;
}

// The XML library's last error, as it says it.
std::string libraryError() {
    // The library writes into this buffer, so it needs its full size beforehand; the clip takes
    // off the blanks left over.
    std::string text(1100, ' ');
    MARKUP_LASTERRMSG(text.data());
    return rt::clip(text);
}

}  // namespace

// The time counts hundredths of a second from 1 at midnight, so 1 is taken off before dividing.
// For 4710901 that gives 47109 seconds, which is 13:05:09 and prints as 1:05:09PM. A time of 0 is
// shown as midnight.
std::string downloadStampText(int32_t date, int32_t time) {
    const int32_t t = time > 0 ? (time - 1) / 100 : 0;
    const int32_t hours = t / 3600;
    // Hours 0 and 12 both leave remainder 0 and must print as 12, the first with AM and the second
    // with PM.
    const int32_t twelve = hours % 12 == 0 ? 12 : hours % 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d/%02d/%04d at %d:%02d:%02d%s", rt::month(date), rt::day(date),
                  rt::year(date), twelve, t / 60 % 60, t % 60, hours < 12 ? "AM" : "PM");
    return buf;
}

VersionDownloader::ServerParams VersionDownloader::serverParams() const {
    return useTestServer_ ? ServerParams{"127.0.0.1", "80"} : ServerParams{};
}

// The function number is not used: the server is the same for all functions.
std::string VersionDownloader::serverDescription(int32_t) const {
    const ServerParams p = serverParams();
    return p.address.empty() ? soap_.defaultAddress() : net::shownUrl(p.address) + ":" + p.port;
}

bool VersionDownloader::ping(int32_t function, bool log) {
    // With communication prohibited no line is logged, even when log is true, and the client's
    // last error stays as it was.
    if (soap_.isCommProhibited()) {
        return false;
    }
    const std::string text = "Explicit PING of Soap Funct #" + std::to_string(function) + ": " +
                             serverDescription(function);
    const ServerParams p = serverParams();
    const bool answered = soap_.ping(function, p.address, p.port);
    if (log) {
        activity_.addLine(text + (answered ? "  --  Succeeded" : "  --  Failed"));
    }
    return answered;
}

void VersionDownloader::daily(bool force) {
    const int32_t stored =
        rt::toLong(rt::iniRead(places_.settingsIni, kSection, "InterlockDate", "0"));
    const int32_t today = rt::today();
    // Only an equal date blocks the download, so a stored date later than today, after the clock
    // was set back, does not.
    if (stored == today && !force) {
        return;
    }
    // Written before the download starts, so the date marks an attempt, not a success: a failed
    // one is not repeated that day unless forced.
    rt::iniWrite(places_.settingsIni, kSection, "InterlockDate", std::to_string(today));
    download();
}

void VersionDownloader::download() {
    if (soap_.isCommProhibited() || inhibit_) {
        return;
    }
    inhibit_ = true;
    bool success = false;
    versionLog_.addSeparator();
    versionLog_.addLine("BEGIN Download:  Server=" + serverDescription(kVersionDownloadFunction));
    auto error = [&](std::string_view text) { versionLog_.addLine("ERROR: " + std::string(text)); };
    // A return in this lambda leaves only the lambda. The slot is then released, and the closing
    // log lines, the refresh and the release of the inhibit below still run after each failure.
    [&] {
        Slot slot;
        if (slot.tool() == 0) {
            return error("Cannot allocate XML Tool");
        }
        if (MARKUP_CONSTRUCTROOT(slot.tool(), "VersionDownload") == 0) {
            return error("Cannot construct XML root");
        }
        // The "6" in the document repeats kVersionDownloadFunction and has to change along with
        // it.
        if (!addIdentity(slot.tool(),
                         {row("SoapFunctNo", "6"), row("SoapFunctionName", "Version Download")})) {
            return error("Cannot add Identity Section");
        }
        common::cGString request;
        common::cGString answer;
        if (MARKUP_GETQMZFORMGSTRING(slot.tool(), &request) == 0) {
            return error("Cannot get QMZ into GString");
        }
        if (!ping(kVersionDownloadFunction, false)) {
            // The words come from the client's last exchange, so they must be fetched before
            // another call is made.
            return error("PING failed: " + soap_.lastFailureWords());
        }
        const ServerParams p = serverParams();
        std::string answerText;
        const bool sent = soap_.send(kVersionDownloadFunction,
                                     std::string_view(request.StringPtr(), request.StringSize()),
                                     answerText, p.address, p.port);
        // The copies are made before the result of the send is tested, so a failed request leaves
        // them too. The slot still holds the request here, and the buffer can be reused for the
        // XML because the compressed form has already been sent.
        if (useTestServer_ && !places_.testCopyFolder.empty()) {
            writeWhole(places_.testCopyFolder + "/00_VersionDownload.Qmz", request);
            if (MARKUP_GETXMLFORMGSTRING(slot.tool(), &request) != 0) {
                writeWhole(places_.testCopyFolder + "/00_VersionDownload.Xml", request);
            }
        }
        if (!sent) {
            return error("Soap Request failed. Errno=" + std::to_string(soap_.lastErrNo()));
        }
        // Such a reply ends the run without an ERROR line; success is still false, so both logs
        // report a failure.
        if (answerText.substr(0, 200).starts_with("***FAILED")) {
            return;
        }
        answer.LoadMemory(answerText.data(), static_cast<int32_t>(answerText.size()));
        // An answer that is not a compressed document is refused: storing it would give the
        // new-version notice a file it cannot read.
        if (MARKUP_LOADQMZFROMGSTRINGUPTO(slot.tool(), &answer, common::kVersionFileMaxText) == 0) {
            return error("The answer is not a QMZ document (" + libraryError() + ")");
        }
        // One moment feeds all the stamp fields, so the raw numbers and the readable text agree.
        const rt::Moment m = rt::now();
        // The answer is packed anew only when the stamp rows were added; otherwise the bytes
        // stored are those received, without a stamp.
        if (addIdentity(slot.tool(),
                        {row("DateDownloaded", std::to_string(m.date)),
                         row("TimeDownloaded", std::to_string(m.time)),
                         row("DateTimeDownloaded", downloadStampText(m.date, m.time)),
                         row("DownloadingProgramNo", std::to_string(kMessageHubProgramCode))})) {
            MARKUP_GETQMZFORMGSTRING(slot.tool(), &answer);
        }
        writeWhole(places_.storedPath, answer);
        success = true;
    }();
    versionLog_.addLine(success ? "Succeeded" : "Failed");
    versionLog_.addLine("END Download");
    activity_.addLine(std::string("Version Control Download") +
                      (success ? "  --  Succeeded" : "  --  Failed"));
    // The inhibit is still on during the refresh, so a callback that asks for a download gets
    // none.
    if (refresh_) {
        refresh_();
    }
    inhibit_ = false;
}

}  // namespace qm::hub
