#include "messagehub/program/products.hpp"

#include <algorithm>

#include "platform/runtime/text.hpp"

namespace qm::hub {

namespace {

struct Product {
    int32_t code;
    const char* shortName;
    const char* readable;
};

// In the order the targeted-product list is filled before it is sorted.
constexpr Product kProducts[] = {
    {3, "Ledgerwise", "Ledgerwise"}, {4, "Crateway", "Crateway"},    {11, "Helmsdale", "Helmsdale"},
    {13, "Bayforth", "Bayforth"},    {14, "Pennacott", "Pennacott"}, {21, "Balancia", "Balancia"},
    {12, "ALMANAC", "Almanac"},      {5, "CONCIERGE", "Concierge"},  {7, "Pelmora", "Pelmora"},
    {1, "Fennick", "Fennick"},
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
