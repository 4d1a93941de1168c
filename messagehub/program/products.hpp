#pragma once
// The suite's products by bridge program code, as MessageHub names them: the short names of
// the pending-upload list and the readable names of the targeted-product list.

#include <cstdint>
#include <string>
#include <vector>

namespace qm::hub {

inline constexpr int32_t kAllProducts = 999;

// "ALMANAC" for 12; "UnDef=" and the code for a code without a name.
std::string appAbbreviatedName(int32_t code);
// "Almanac" for 12, "All Products" for 999; "**Unknown" for a code without a name.
std::string readableProductCode(int32_t code);

struct TargetedProduct {
    std::string name;  // shown
    int32_t code = 0;  // 0: the prompt row
    std::string sortName;
};

// The prompt row, then every product in the order of its upper-case name.
std::vector<TargetedProduct> targetedProductList();

}  // namespace qm::hub
