#include "tariffcore/src/core/dispatcher.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/agreement_tariff.hpp"
#include "tariffcore/src/core/codes.hpp"
#include "tariffcore/src/core/family_registry.hpp"
#include "tariffcore/src/core/key_text.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"

namespace qm::tariff {
namespace {

// A dollar amount in whole cents as the key text shows it: the runtime's picture of the given
// width without grouping, without its leading and trailing blanks ('#' when it does not fit).
void appendCents(KeyText& s, double dollars, const std::optional<qm::rt::Picture>& picture) {
    if (!picture) {
        return;
    }
    // Nearly every amount is whole cents, well below a billion: their digits are the picture's
    // text whenever they fit its width.
    const double cents = std::fabs(dollars * 100.0);
    if (cents == std::trunc(cents) && cents < 1e9) {
        char digits[16];
        const std::to_chars_result r =
            std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(cents));
        const size_t n = static_cast<size_t>(r.ptr - digits);
        if (n <= static_cast<size_t>(picture->width())) {
            s.append({digits, n});
            return;
        }
    }
    const std::string text = picture->format(dollars * 100.0);
    const std::string_view v = qm::rt::clipView(text);
    s.append(v.substr(std::min(v.find_first_not_of(' '), v.size())));
}

const std::optional<qm::rt::Picture>& declaredValuePicture() {
    static const std::optional<qm::rt::Picture> p = qm::rt::Picture::parse("@N_11");
    return p;
}

const std::optional<qm::rt::Picture>& codAmountPicture() {
    static const std::optional<qm::rt::Picture> p = qm::rt::Picture::parse("@N_7");
    return p;
}

template <size_t... I>
std::array<cRateCaseDispatch, kRateCaseCount> makeDispatchers(std::index_sequence<I...>) {
    return {cRateCaseDispatch(rateCaseRules()[I])...};
}

}  // namespace

void storeKeyText(TYPRTQUERYDATA& q, KeyTextForm form) {
    KeyText s;
    if (form == KeyTextForm::Codes) {
        appendKeyTextOfCodes(q, s);
    } else {
        appendKeyTextOfIndicators(q, s);
    }
    if (form == KeyTextForm::Full) {
        s.append('/').appendNumber(q.I_EXSVC_INPUTINDICATORS).append('+');
        appendCents(s, q.I_EXSVC_DECLAREDVALUE, declaredValuePicture());
        s.append('+');
        appendCents(s, q.I_EXSVC_CODAMOUNT, codAmountPicture());
        // In hundredths, which the six decimals of the key text turn 0.07 pounds into 7.
        appendKeyTextWeight(s, q.I_WEIGHT * 100.0);
    }
    q.O_QUERYSTRINGFORM.set(s.view());
}

uint8_t cRateCaseDispatch::ComputeRate(TYPRTQUERYDATA& q) const {
    const RateCaseRules& r = rules();
    storeKeyText(q, r.keyText);
    q.O_RATECASEUSED.set(r.id);
    q.O_RATECASEEFFECTIVEDATE = EffectiveDateOfRateCase(r.id);

    for (const int32_t code :
         {ValidatePriceType(q.H_PRICETYPE.raw()), ValidateMailClass(q.I_MAILCLASS.raw()),
          ValidateMailPiece(q.I_MAILPIECE.raw()),
          ValidateMailPreparation(q.I_MAILPREPARATION.raw()), ValidateMailSort(q.I_MAILSORT.raw()),
          ValidateMailEntry(q.I_MAILENTRY.raw())}) {
        q.H_COMPLETIONCODE = code;
        if (code != result::kSuccess) {
            return 0;
        }
    }

    const RatingFamily* family = familyFor(codeOf(q.I_MAILCLASS.raw()));
    if (family == nullptr) {
        // No family serves the class: refused, and without extra services.
        q.H_COMPLETIONCODE = result::kMailClassNotRated;
        return 0;
    }
    family->ComputeRate(*this, q);

    if (r.extraServices) {
        const ExtraServicesStep* extras = extraServicesStep();
        if (extras != nullptr && (GetExtrasFlag() == 1 || q.H_COMPLETIONCODE == result::kSuccess)) {
            extras->ComputeExtras(*this, q, 1);
        }
    }
    if (q.H_COMPLETIONCODE != result::kSuccess) {
        return 0;
    }
    if (r.agreementPricing && !q.I_NSAPRICING_CUSTID.blank()) {
        AgreementTariff::instance().computePricing(q);
    }
    return 1;
}

namespace {

// The fields the engine writes. A caller that reuses its group without clearing it (or plants
// values in it) must never get them back as part of this rating: each range is blanked from
// an empty group before anything is rated. The caller's inputs, its rate-table queue and its
// cursor over the extras list stay as they are.
void clearEngineFields(TYPRTQUERYDATA& q) {
    struct Range {
        size_t from;
        size_t to;
    };
    static constexpr Range kEngineWritten[] = {
        {offsetof(TYPRTQUERYDATA, H_ERRORDIAGNOSTIC), offsetof(TYPRTQUERYDATA, I_WEIGHT)},
        {offsetof(TYPRTQUERYDATA, O_CALCULATIONMETHODFORM),
         offsetof(TYPRTQUERYDATA, O_RATETBLQUEUEREF)},
        {offsetof(TYPRTQUERYDATA, O_RATETBLDISPLAYNAME), offsetof(TYPRTQUERYDATA, W_EXTRAINDEX)},
        {offsetof(TYPRTQUERYDATA, W_EXSVC_REQUESTEDSERVICES), sizeof(TYPRTQUERYDATA)},
    };
    static const TYPRTQUERYDATA blank{};
    for (const Range& r : kEngineWritten) {
        std::memcpy(reinterpret_cast<char*>(&q) + r.from,
                    reinterpret_cast<const char*>(&blank) + r.from, r.to - r.from);
    }
}

}  // namespace

const cRateCaseDispatch* dispatcherOf(int number) {
    static const std::array<cRateCaseDispatch, kRateCaseCount> all =
        makeDispatchers(std::make_index_sequence<kRateCaseCount>{});
    const RateCaseRules* rules = rateCaseRulesOf(number);
    return rules == nullptr ? nullptr : &all[static_cast<size_t>(rules - rateCaseRules().data())];
}

uint8_t ComputeRateEntry(TYPRTQUERYDATA& q, uint8_t computeExtras) {
    SetExtrasFlag(computeExtras);
    if (q.H_GROUPVERSIONCODE != TYPRTQUERYDATA::kVersion ||
        q.H_GROUPSIZE != TYPRTQUERYDATA::kSize) {
        q.H_COMPLETIONCODE = result::kBadGroup;
        return 0;
    }
    clearEngineFields(q);
    if (!SetCurrRateCase(q.H_EFFECTIVEDATE)) {
        q.H_COMPLETIONCODE = result::kNoRateCase;
        return 0;
    }
    const int priceType = codeOf(q.H_PRICETYPE.raw());
    if (priceType < price_type::kRetail || priceType > price_type::kCommercialPlus) {
        const bool known = priceType == price_type::kIncentive || priceType == price_type::kGlobal;
        q.H_COMPLETIONCODE = known ? result::kPriceTypeNotRated : result::kBadPriceType;
        return 0;
    }
    return dispatcherOf(currentRateCase()->number)->ComputeRate(q);
}

}  // namespace qm::tariff
