#pragma once
// What an address check makes of the service's answer: the answer values found by their field
// patterns, the checked address placed from them, the fields that differ from the entries,
// the clipboard texts in and out, and the caller's address record in and out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "webtools/exchange/parse_xml.hpp"
#include "webtools/pointverify/address_request.hpp"

namespace qm::webtools::pointverify {

struct AddressAnswer {
    std::string firm{};      // 44
    std::string address1{};  // 44
    std::string address2{};  // 44
    std::string city{};      // 15
    std::string state{};     // 2
    std::string zip5{};      // 5
    std::string zip4{};      // 4
    int32_t errorNumber = 0;
    std::string description{};  // 149
    std::string returnText{};   // 149
    bool found = false;         // any of the seven address values is filled
};

AddressAnswer scanAddressAnswer(const std::vector<ParsedField>& fields);

// The text under the checked address: the service's description, or the default-address note
// when only a return text came, or kNoAddress when the answer held neither nor an address.
std::string responseDescription(const AddressAnswer& a);
inline constexpr std::string_view kNoAddress = "The service's answer held no address.";

struct CheckedAddress {
    std::string firm{};      // 44
    std::string address1{};  // 44
    std::string address2{};  // 54
    std::string city{};
    std::string state{};
    std::string zip5{};
    std::string zip4{};
    friend bool operator==(const CheckedAddress&, const CheckedAddress&) = default;
    bool empty() const;
};

CheckedAddress placeAnswer(const AddressAnswer& a, const LinesSent& sent,
                           const AddressEntries& entries, int attempt);

// The checked fields that are highlighted: filled and different (case ignored) from their
// entries. Company and state never are.
struct Highlight {
    bool address1 = false;
    bool address2 = false;
    bool city = false;
    bool zip5 = false;
    bool zip4 = false;
    friend bool operator==(const Highlight&, const Highlight&) = default;
};
Highlight highlightOf(const CheckedAddress& c, const AddressEntries& e);

// "62701-1234"; without a ZIP+4 the ZIP Code alone, no hyphen after it.
std::string zipText(std::string_view zip5, std::string_view zip4);

// The clipboard text of a checked address, lines separated by CR LF.
std::string clipboardText(const CheckedAddress& c);

// An address from a clipboard text; `message` and `title` are set instead when the text is
// empty or has no CR LF (the entries are then empty).
struct FromClipboard {
    AddressEntries entries;
    std::string message{};
    std::string title{};
};
FromClipboard entriesFromClipboard(const std::string& text);

// The caller's address record (space-padded texts of fixed width).
struct AddressRecord {
    std::string lastName{};       // 20
    std::string firstName{};      // 20
    std::string mi{};             // 1
    std::string companyName{};    // 48
    std::string address1{};       // 48
    std::string address2{};       // 48
    std::string city{};           // 28
    std::string stateProvince{};  // 28
    std::string postalCode{};     // 11
    friend bool operator==(const AddressRecord&, const AddressRecord&) = default;
};

// The entries a window opens with, and whether the company came from the company name.
AddressEntries entriesFromRecord(const AddressRecord& r, bool& companyFromRecord);
// Accept: the checked address written back; the result 2 when an address is left, else 0.
int32_t acceptInto(AddressRecord& r, const CheckedAddress& c, bool companyFromRecord);

}  // namespace qm::webtools::pointverify
