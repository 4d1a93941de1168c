#pragma once
// The address validation request of one attempt: which address lines are sent in which
// element (by attempt and by post office boxes, when the data manipulation algorithm is on),
// the ampersand rule, and the writer of the request's XML text.
//
//   BuiltRequest r = buildAddressRequest(entries, {.user = u, .password = p}, attempt);
//   if (r.refusal) message(*r.refusal);   // r.query is then empty
//   exchange.request().query = r.query;

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qm::webtools::pointverify {

// The address as entered, each value cut to its entry's width.
struct AddressEntries {
    std::string firm{};      // 44
    std::string address1{};  // 38
    std::string address2{};  // 38
    std::string city{};      // 15
    std::string state{};     // 2
    std::string zip5{};      // 5
    std::string zip4{};      // 4
    friend bool operator==(const AddressEntries&, const AddressEntries&) = default;
};

struct LinesSent {
    std::string firm{};           // 44
    std::string line1{};          // 74
    std::string line2{};          // 74
    bool firstLineAlone = false;  // the only line entered went in Address2
    friend bool operator==(const LinesSent&, const LinesSent&) = default;
};

// "PO " or "P.O." at the start, exact case.
bool isPostOfficeBox(std::string_view line);

// The lines of an attempt (1 to 3).
LinesSent chooseLines(const AddressEntries& e, int attempt, bool algorithm);

// Every "&" written "%26amp;"; none when the text would outgrow the capacity of the value that
// receives it (then `refusal` holds the message to show).
std::optional<std::string> replaceAmpersands(std::string_view text, size_t capacity,
                                             std::string& refusal);

// Appends tags to a buffer of at most 1999 characters; what goes beyond is cut.
class BuildXMLClass {
  public:
    bool addCrLfAfterEachNode = false;

    void OpenElement(std::string& buffer, std::string_view name, std::string_view attribute1,
                     std::string_view value1, std::string_view attribute2 = {},
                     std::string_view value2 = {}) const;
    void AddElement(std::string& buffer, std::string_view name, std::string_view value) const;
    void CloseElement(std::string& buffer, std::string_view name) const;

  private:
    void append(std::string& buffer, std::string_view text) const;
};

inline constexpr size_t kBuilderCapacity = 1999;
inline constexpr size_t kRequestCapacity = 3999;  // what an edited request may hold

struct RequestOptions {
    std::string user{};      // cut at 24
    std::string password{};  // cut at 24
    bool algorithm = true;
    bool lineBreaks = false;  // CR LF after every tag (the request is to be shown)
};

struct BuiltRequest {
    std::string query{};  // empty when the ampersand rule refused a value
    LinesSent lines;
    std::optional<std::string> refusal;
};

BuiltRequest buildAddressRequest(const AddressEntries& e, const RequestOptions& o, int attempt);

}  // namespace qm::webtools::pointverify
