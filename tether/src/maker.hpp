#pragma once
// The maker's contact lines, shown by the About box and the update window.

#include <string_view>

namespace qm::tether::maker {

inline constexpr std::string_view kName = "Quillmark Systems";
inline constexpr std::string_view kSupportPhone = "(800) 555-0199";
inline constexpr std::string_view kPhone = "(770) 555-0100";
inline constexpr std::string_view kFax = "(770) 555-0101";
inline constexpr std::string_view kStreet = "100 Quill Court, Suite 200";
inline constexpr std::string_view kCity = "Marietta, GA 30060";
inline constexpr std::string_view kSalesEmail = "sales@quillmark.example";
inline constexpr std::string_view kWeb = "www.quillmark.example";

}  // namespace qm::tether::maker
