/*
 * Turns a weight in pounds into display text. weightText finds the format's row in kFormats, has
 * the scale client convert the magnitude and joins the numbers with their units; signedWeightText
 * puts the sign in front of that result.
 */
#include "calculators/frame/weight_text.hpp"

#include <cmath>
#include <string_view>

#include "common/scale_client.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"

namespace qm::calculators {

namespace {

constexpr size_t kMaxText = 20;

// Each number's picture: the width and decimals of the runtime's picture, ungrouped ('_').
struct FormatRow {
    WeightFormat format;
    std::string_view mainPicture;
    std::string_view ouncesPicture;  // empty: one number only
    std::string_view mainUnit;
    std::string_view ouncesUnit;
};
// A new WeightFormat needs a row here, or weightText returns an empty text for it.
constexpr FormatRow kFormats[] = {
    {WeightFormat::Pounds, "N_8.3", "", " lb", ""},
    {WeightFormat::PoundsOunces, "N_4", "N_8.2", " lb ", " oz"},
    {WeightFormat::Ounces, "N_8.2", "", " oz", ""},
    {WeightFormat::Grams, "N_10.1", "", " gr", ""},
    {WeightFormat::Kilograms, "N_8.4", "", " kg", ""},
};

// Drops the blanks that pad the number to its picture's width, so that the unit follows directly.
std::string number(double value, std::string_view picture) {
    return rt::clip(rt::left(rt::format(value, picture)));
}

}  // namespace

std::string weightText(double pounds, WeightFormat format) {
    for (const FormatRow& row : kFormats) {
        if (row.format != format) {
            continue;
        }
        // Unit 1 is pounds, and the enum's values double as target unit codes, so they must not be
        // renumbered. For 1.5 in PoundsOunces the parts are 1 and 8, giving "1 lb 8.00 oz".
        common::GCW g{};
        g.ACTUALUNITS = 1;
        g.ACTUALPOUNDSPART = std::fabs(pounds);
        g.TARGETUNITS = static_cast<common::BYTE>(format);
        common::cScaleClient::ConvertUnits(g);
        std::string text =
            number(g.CONVERTEDPOUNDSPART, row.mainPicture) + std::string(row.mainUnit);
        if (!row.ouncesPicture.empty()) {
            text += number(g.CONVERTEDOUNCESPART, row.ouncesPicture) + std::string(row.ouncesUnit);
        }
        return text.substr(0, kMaxText);
    }
    return {};
}

std::string signedWeightText(double pounds, WeightFormat format) {
    const std::string text = weightText(pounds, format);
    // Cut again, because the sign would make a full 20-character text 21 long.
    return (pounds < 0 ? "-" + text : text).substr(0, kMaxText);
}

WeightFormat formatOfChoice(int choice) {
    switch (choice) {
        case 2:
            return WeightFormat::PoundsOunces;
        case 3:
            return WeightFormat::Ounces;
        default:
            return WeightFormat::Pounds;
    }
}

}  // namespace qm::calculators
