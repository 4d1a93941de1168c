#pragma once
// The host's identity as the start-up group hands it over: program information, product
// number, display name and the About box's callbacks; the version texts built from them.

#include <cstdint>
#include <optional>
#include <string>

#include "tether/tether.h"

namespace qm::tether {

class Identity {
  public:
    // The caller's group as a version-4 group: a version-4 group of 384 bytes as it is, a
    // version-3 group of 376 bytes with its fields and no callbacks; nullopt for anything else.
    // length is the number of bytes the caller's group holds.
    static std::optional<ASG> readStartUpGroup(const void* group, int32_t length);

    // Takes the identity from a checked group: the callbacks, the host's PIG (through its
    // registry handle, padded or cut to 126 bytes), the product number and, as display name,
    // the product's name.
    void take(const ASG& group, const std::string& productName);

    const PIG& program() const { return pig_; }
    uint8_t product() const { return product_; }
    std::string name() const { return pig_.PROGNAME.str(); }
    std::string version() const { return pig_.PROGVERSION.str(); }
    // Two digits with a leading zero; a number above 99 keeps all its digits.
    std::string buildNo() const;
    int32_t buildDate() const { return pig_.PROGBUILDDATE; }
    const std::string& displayName() const { return displayName_; }
    void setDisplayName(std::string_view name);
    // "3.02.05.09", and unless withoutDate " Compiled 6/23/22"; at most 100 characters.
    std::string formattedVersion(bool withoutDate) const;

    // The About box's callbacks; false or blank when the host gave none.
    bool hasMoreAbout() const;
    void moreAbout(int32_t action) const;
    std::string licencePath() const;

  private:
    PIG pig_{};
    uint8_t product_ = 0;
    std::string displayName_;
    int32_t moreAbout_ = 0;
    int32_t licencePath_ = 0;
};

// Day numbers as the library's texts show them: month/day/four-digit year and
// month/two-digit day/two-digit year, the month without a leading zero.
std::string dateLong(int32_t date);
std::string dateShort(int32_t date);

}  // namespace qm::tether
