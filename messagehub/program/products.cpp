#include "messagehub/program/products.hpp"

#include <algorithm>

#include "common/program_codes.hpp"
#include "platform/runtime/text.hpp"

namespace qm::hub {

namespace {

struct Product {
    int32_t code;
    const char* shortName;
    const char* readable;
};

// In the order the targeted-product list is filled before it is sorted.
namespace code = common::program_code;
constexpr Product kProducts[] = {
    {code::kLedgerwise, "Ledgerwise", "Ledgerwise"},
    {code::kCrateway, "Crateway", "Crateway"},
    {code::kHelmsdale, "Helmsdale", "Helmsdale"},
    {code::kBayforth, "Bayforth", "Bayforth"},
    {code::kPennacott, "Pennacott", "Pennacott"},
    {code::kBalancia, "Balancia", "Balancia"},
    {code::kAlmanac, "ALMANAC", "Almanac"},
    {code::kConcierge, "CONCIERGE", "Concierge"},
    {code::kPelmora, "Pelmora", "Pelmora"},
    {code::kFennick, "Fennick", "Fennick"},
};

const Product* find(int32_t code) {
    const auto it = std::ranges::find(kProducts, code, &Product::code);
    return it == std::end(kProducts) ? nullptr : it;
}

}  // namespace

std::string appAbbreviatedName(int32_t code) {
    const Product* p = find(code);
    return p != nullptr ? p->shortName : "UnDef=" + std::to_string(code);
}

std::string readableProductCode(int32_t code) {
    if (code == kAllProducts) {
        return "All Products";
    }
    const Product* p = find(code);
    return p != nullptr ? p->readable : "**Unknown";
}

std::vector<TargetedProduct> targetedProductList() {
    std::vector<TargetedProduct> rows{{"  < Select Targeted Product >", 0, "0"}};
    for (const Product& p : kProducts) {
        const std::string name = readableProductCode(p.code);
        rows.push_back({name, p.code, "2" + rt::upper(name)});
    }
    std::ranges::stable_sort(rows, {}, &TargetedProduct::sortName);
    return rows;
}

}  // namespace qm::hub
