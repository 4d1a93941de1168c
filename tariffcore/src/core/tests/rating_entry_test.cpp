/*
 * Checks the rating entry TARIFF_COMPUTERATE, the key text it leaves in the query, and the
 * dispatcher that picks a family for the mail class. Most tests build one example query, change a
 * few fields, make a call, and then compare the return value, the completion code and the output
 * fields. Recording objects take the place of the real family and extras step; scoped guards swap
 * them into shared registries and put the previous ones back. A recorder must therefore be
 * declared before its guard, so that it is still alive when the guard restores the registry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "platform/runtime/decimal.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/text.hpp"
#include "tariffcore/src/core/agreement_tariff.hpp"
#include "tariffcore/src/core/dispatcher.hpp"
#include "tariffcore/src/core/family_registry.hpp"
#include "tariffcore/src/core/key_text.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"
#include "tariffcore/tariffcore.h"
#include "testkit/rate_file.hpp"
#include "testkit/rate_query.hpp"
#include "testkit/temp_folder.hpp"

namespace qm::tariff {
namespace {

using testkit::day;

// A family that records its calls and leaves the completion code it is told to.
class RecordingFamily final : public RatingFamily {
  public:
    explicit RecordingFamily(int32_t code) : code_(code) {}
    // Postage is written even when the code is a failure, and the return value follows the code:
    // only 1 counts as success. The counters are mutable because the interface makes this method
    // const.
    bool ComputeRate(const cRateCase& rc, TYPRTQUERYDATA& q) const override {
        ++calls;
        rateCase = rc.number();
        q.H_COMPLETIONCODE = code_;
        q.O_POSTAGE = 1.25;
        return code_ == 1;
    }
    mutable int calls = 0;
    mutable int rateCase = 0;

  private:
    int32_t code_;
};

// Notes what the extras step was handed, then may overrule the completion code, so a test can tell
// whose code ends up in the query.
class RecordingExtras final : public ExtraServicesStep {
  public:
    // A setCode of 0 means the family's code is left alone, so this recorder cannot be used to set
    // a code of 0.
    explicit RecordingExtras(int32_t setCode = 0) : setCode_(setCode) {}
    void ComputeExtras(const cRateCase& rc, TYPRTQUERYDATA& q,
                       uint8_t availability) const override {
        ++calls;
        rateCase = rc.number();
        // The parameter hides the member of the same name, so this-> is needed to store the value.
        this->availability = availability;
        // Must be read before the overwrite below, otherwise it would show this step's own code
        // and not the family's.
        codeSeen = q.H_COMPLETIONCODE;
        if (setCode_ != 0) {
            q.H_COMPLETIONCODE = setCode_;
        }
    }
    mutable int calls = 0;
    mutable int rateCase = 0;
    mutable uint8_t availability = 0;
    mutable int32_t codeSeen = 0;

  private:
    int32_t setCode_;
};

// Installs a family for one mail class for the length of a scope. The destructor also runs when a
// failed ASSERT leaves the test early, so later tests get the previous family back.
class ScopedFamily {
  public:
    // replaceFamily hands back the family it displaced, which is kept for the destructor. A null
    // family is allowed and leaves the class unserved.
    ScopedFamily(int mailClass, const RatingFamily* family)
        : mailClass_(mailClass), previous_(replaceFamily(mailClass, family)) {}
    ~ScopedFamily() { replaceFamily(mailClass_, previous_); }

  private:
    int mailClass_;
    const RatingFamily* previous_;
};

// Does for the extras step what ScopedFamily does for a family, except that there is a single step
// and no mail class to remember.
class ScopedExtras {
  public:
    explicit ScopedExtras(const ExtraServicesStep* step)
        : previous_(replaceExtraServicesStep(step)) {}
    ~ScopedExtras() { replaceExtraServicesStep(previous_); }

  private:
    const ExtraServicesStep* previous_;
};

// The six codes form the first part of the expected key texts, 102+201+301+401+501+601. The weight
// of 3.5 appears there in hundredths, as $350, and the weight code as the 2 before the next slash.
testkit::Piece firstClassPiece(int32_t date) {
    testkit::Piece p;
    p.date = date;
    p.priceType = "102";
    p.mailClass = "201";
    p.piece = "301";
    p.preparation = "401";
    p.sort = "501";
    p.entry = "601";
    p.weight = 3.5;
    p.weightCode = 2;
    return p;
}

// The indicator value 512 is nonzero so that it can be recognised in the key text, where it opens
// the second group: /512+0+0+2.
TYPRTQUERYDATA exampleQuery(int32_t date) {
    TYPRTQUERYDATA q = testkit::query(firstClassPiece(date));
    q.I_BINARYINDICATORSA = 512;
    return q;
}

// Works on copies so that the code can be zeroed on both sides without changing the caller's
// queries. Comparing all bytes also catches a write to a field that no test names.
bool sameBytesApartFromCode(const TYPRTQUERYDATA& a, const TYPRTQUERYDATA& b) {
    TYPRTQUERYDATA x = a;
    TYPRTQUERYDATA y = b;
    x.H_COMPLETIONCODE = 0;
    y.H_COMPLETIONCODE = 0;
    return std::memcmp(&x, &y, sizeof x) == 0;
}

TEST(RatingEntry, WrongVersionOrSizeTouchesOnlyTheCode) {
    // The pairs get the version wrong alone, the size wrong alone, and then both, so neither check
    // can hide behind the other.
    for (const auto& [version, size] : {std::pair{5, 1557}, std::pair{6, 1556}, std::pair{0, 0}}) {
        TYPRTQUERYDATA q = exampleQuery(day(3, 1, 2023));
        q.H_GROUPVERSIONCODE = version;
        q.H_GROUPSIZE = size;
        const TYPRTQUERYDATA before = q;
        // Cleared first, so that the 1 read back below can only come from the flag passed to this
        // call.
        SetExtrasFlag(0);
        EXPECT_EQ(TARIFF_COMPUTERATE(&q, 1), 0);
        EXPECT_EQ(+q.H_COMPLETIONCODE, -1);
        EXPECT_TRUE(sameBytesApartFromCode(q, before));
        EXPECT_EQ(GetExtrasFlag(), 1);  // stored first, also for a refused query
    }
    EXPECT_EQ(TARIFF_COMPUTERATE(nullptr, 0), 0);
}

TEST(RatingEntry, DateOutsideTheRateCasesGivesMinusTwo) {
    RecordingFamily family(1);
    ScopedFamily scoped(201, &family);
    // One day before the first rate case begins. The query is refused before a rate case is stored
    // or the family is called; the next day, January 26, is already rated under RATE014.
    TYPRTQUERYDATA q = exampleQuery(day(1, 25, 2014));
    EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, -2);
    EXPECT_TRUE(q.O_RATECASEUSED.blank());
    EXPECT_EQ(family.calls, 0);

    q = exampleQuery(day(1, 26, 2014));
    EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 1);
    EXPECT_EQ(q.O_RATECASEUSED.view(), "RATE014");
    EXPECT_EQ(+q.O_RATECASEEFFECTIVEDATE, day(1, 26, 2014));
    EXPECT_EQ(family.rateCase, 14);

    q = exampleQuery(day(11, 23, 2023));
    EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 0);
    EXPECT_EQ(+q.H_COMPLETIONCODE, -2);
}

TEST(RatingEntry, PriceTypesTheEntryRefuses) {
    RecordingFamily family(1);
    ScopedFamily scoped(201, &family);
    struct Case {
        const char* priceType;
        int32_t code;
    };
    // Text that is not an accepted code gives -4, while 106 and 107 give -5. Trailing blanks do
    // not matter, as "107  " shows, but a leading blank does.
    for (const Case& c : {Case{"105", -4}, Case{"", -4}, Case{" 101", -4}, Case{"0101", -4},
                          Case{"1O1", -4}, Case{"106", -5}, Case{"107  ", -5}}) {
        TYPRTQUERYDATA q = exampleQuery(day(3, 1, 2023));
        q.H_PRICETYPE = c.priceType;
        const TYPRTQUERYDATA before = q;
        EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 0) << c.priceType;
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.code) << c.priceType;
        // A price type refused at the entry leaves no rate case and no key text behind, unlike a
        // refused mail class, which is found after both are written.
        EXPECT_TRUE(sameBytesApartFromCode(q, before)) << c.priceType;
    }
    EXPECT_EQ(family.calls, 0);
    TYPRTQUERYDATA q = exampleQuery(day(3, 1, 2023));
    q.H_PRICETYPE = "104";
    EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 1);
    EXPECT_EQ(family.calls, 1);
}

TEST(RatingEntry, EachCallSelectsItsOwnRateCase) {
    RecordingFamily family(1);
    ScopedFamily scoped(201, &family);
    // The lambda uses the family by reference, so the join must come before the guard and the
    // recorder go out of scope.
    std::thread([&] {
        TYPRTQUERYDATA q = exampleQuery(day(5, 1, 2016));
        EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 1);
        EXPECT_EQ(q.O_RATECASEUSED.view(), "RATE018");
        q = exampleQuery(day(3, 1, 2023));
        EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 1);
        EXPECT_EQ(q.O_RATECASEUSED.view(), "RATE028");
        // Room for the seven characters of a name such as RATE028 and no terminator, which is why
        // the string below is built with an explicit length.
        char out[7];
        GETCURRRATECASE(out);
        EXPECT_EQ(std::string(out, 7), "RATE028");
    }).join();
}

TEST(KeyText, TheExampleInEachForm) {
    struct Case {
        int32_t date;
        const char* key;
    };
    // The date decides how much is written: the six codes alone in March 2014, the indicator group
    // added by October 2014, and the amounts and weight as well for the 2016 and 2023 dates.
    for (const Case& c : {Case{day(3, 1, 2023), "102+201+301+401+501+601/512+0+0+2/0+0+0$350"},
                          Case{day(6, 1, 2016), "102+201+301+401+501+601/512+0+0+2/0+0+0$350"},
                          Case{day(3, 1, 2014), "102+201+301+401+501+601"},
                          Case{day(10, 1, 2014), "102+201+301+401+501+601/512+0+0+2"}}) {
        TYPRTQUERYDATA q = exampleQuery(c.date);
        q.I_MAILCLASS = "218";  // refused by the validator: the key text is written all the same
        EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), 0);
        EXPECT_EQ(+q.H_COMPLETIONCODE, -6);
        // The mail class fills characters 4 to 6 of the key, so 102+201+301 becomes 102+218+301.
        EXPECT_EQ(q.O_QUERYSTRINGFORM.view(), std::string(c.key).replace(4, 3, "218"));
        EXPECT_FALSE(q.O_RATECASEUSED.blank());
    }
}

TEST(KeyText, AmountsWeightsAndLength) {
    TYPRTQUERYDATA q = exampleQuery(0);
    q.I_EXSVC_INPUTINDICATORS = 6;
    q.I_EXSVC_DECLAREDVALUE = 123.45;
    q.I_EXSVC_CODAMOUNT = 0.0;
    // In floating point 0.07 times 100 is slightly more than 7; rounding to six decimals is what
    // makes the text $7.
    q.I_WEIGHT = 0.07;
    q.I_ZONE = -3;
    storeKeyText(q, KeyTextForm::Full);
    EXPECT_EQ(q.O_QUERYSTRINGFORM.view(), "102+201+301+401+501+601/512+0+-3+2/6+12345+0$7");

    q.I_EXSVC_CODAMOUNT = 25.5;
    q.I_WEIGHT = 2.125;
    storeKeyText(q, KeyTextForm::Full);
    EXPECT_EQ(q.O_QUERYSTRINGFORM.view(), "102+201+301+401+501+601/512+0+-3+2/6+12345+2550$212.5");

    // Amounts too large for their fields, and a text longer than the field.
    q.I_BINARYINDICATORSA = INT32_MIN;
    q.I_BINARYINDICATORSB = INT32_MIN;
    q.I_ZONE = INT16_MIN;
    q.I_WEIGHTCODE = 255;
    q.I_EXSVC_INPUTINDICATORS = INT32_MIN;
    // A billion is 100000000000 cents, twelve digits for a field of eleven, so it shows as '#'s;
    // the COD amount overruns its seven places in the same way.
    q.I_EXSVC_DECLAREDVALUE = 1e9;
    q.I_EXSVC_CODAMOUNT = 1e9;
    q.I_WEIGHT = 123456.789;
    storeKeyText(q, KeyTextForm::Full);
    const std::string whole =
        "102+201+301+401+501+601/-2147483648+-2147483648+-32768+255/-2147483648+"
        "###########+#######$12345678.9";
    // Makes sure the cut is really exercised. The whole text has 101 characters, so the stored one
    // loses its final 9 and ends in $12345678. with the point last.
    ASSERT_GT(whole.size(), 100u);
    EXPECT_EQ(q.O_QUERYSTRINGFORM.view(), whole.substr(0, 100));
}

// The weight's text is the number text of its six-decimal value, whichever way it is written:
// zeros of both signs, halves of a millionth each way, the edge of the digits written from the
// millionths, values too large for six decimals, NaN and the infinities, after a text that
// leaves blanks to drop and one the weight overruns.
TEST(KeyText, WeightIsTheNumberTextOfItsSixDecimalValue) {
    const double inf = std::numeric_limits<double>::infinity();
    const double weights[] = {0.0,
                              -0.0,
                              7.000000000000001,
                              0.07 * 100.0,
                              212.5,
                              -2.5,
                              0.0000004,
                              0.0000005,
                              -0.0000005,
                              0.0000015,
                              0.05,
                              -0.000001,
                              1.0000005,
                              999999999.999999,
                              -999999999.999999,
                              999999999.9999995,
                              1e9,
                              1234567890.123456,
                              9999999999.999999,
                              -9999999999.999999,
                              1e10,
                              -1e10,
                              1e300,
                              std::numeric_limits<double>::quiet_NaN(),
                              inf,
                              -inf};
    // The second text has trailing blanks that must go before the '$' is added. The third leaves
    // five places, so 212.5 is cut to "$212." there.
    const std::string before[] = {"", "102+201  ", std::string(95, 'k')};
    for (const std::string& text : before) {
        for (const double w : weights) {
            KeyText key;
            key.append(text);
            // The weight is passed already in hundredths; this call does not multiply it again.
            appendKeyTextWeight(key, w);
            // When toSixDecimals gives no value, the number is written from w itself. The expected
            // text is built the long way, to hold the append function to the same result.
            const std::string expected =
                qm::rt::clip(text) + "$" + qm::rt::numberText(qm::rt::toSixDecimals(w).value_or(w));
            ASSERT_EQ(key.view(), expected.substr(0, 100)) << w << " after " << text.size();
        }
    }
}

// The amounts in whole cents: their digits while they fit the field (eleven places for the
// declared value, seven for the COD amount), its '#'s beyond; the magnitude of a negative
// amount; fractions of a cent rounded half away from zero.
TEST(KeyText, AmountsInWholeCentsAtTheEdgesOfTheirFields) {
    struct Case {
        double declared;
        double cod;
        const char* shown;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {
             // Rounding comes before the width check: 99999.995 is 9999999.5 cents, which rounds
             // to 10000000, eight digits, and so shows as '#'s. Likewise 0.005 rounds up to 1
             // cent, while 0.004999 falls to 0.
             Case{0.0, -0.0, "0+0"},
             Case{19.99, 0.07, "1999+7"},
             Case{0.005, 0.004999, "1+0"},
             Case{-12.5, -0.01, "1250+1"},
             Case{999999999.99, 99999.99, "99999999999+9999999"},
             Case{1e9, 100000.0, "###########+#######"},
             Case{9999999.995, 99999.995, "1000000000+#######"},
             Case{12345678.9, 1e7, "1234567890+#######"},
             Case{nan, inf, "###########+#######"},
             Case{-inf, 1e300, "###########+#######"},
         }) {
        TYPRTQUERYDATA q = exampleQuery(0);
        q.I_EXSVC_INPUTINDICATORS = 2;
        q.I_EXSVC_DECLAREDVALUE = c.declared;
        q.I_EXSVC_CODAMOUNT = c.cod;
        q.I_WEIGHT = 1.0;
        storeKeyText(q, KeyTextForm::Full);
        EXPECT_EQ(q.O_QUERYSTRINGFORM.view(),
                  std::string("102+201+301+401+501+601/512+0+0+2/2+") + c.shown + "$100")
            << c.declared << " " << c.cod;
    }
}

TEST(Dispatcher, ValidatorsInOrderFirstFailureWins) {
    RecordingFamily family(1);
    ScopedFamily scoped(201, &family);
    // Calling the dispatcher directly skips the entry's own price type check, so the dispatcher's
    // validators can be seen refusing a price type themselves.
    const cRateCaseDispatch& d = *dispatcherOf(28);
    struct Case {
        const char* priceType;
        const char* mailClass;
        const char* piece;
        const char* sort;
        int32_t code;
    };
    // Rows carry later errors too, to prove the order: class 999 gives -6 with price type 101, but
    // is never reached with ABC, which gives -4. Likewise piece 333 wins with -9 over an empty
    // sort.
    for (const Case& c :
         {Case{"ABC", "999", "301", "501", -4}, Case{"105", "999", "301", "501", -5},
          Case{"101", "999", "340", "501", -6}, Case{"101", "231", "340", "", -7},
          Case{"101", "201", "333", "", -9}, Case{"101", "201", "301", "538", -12},
          Case{"101", "201", "301", "501", 1}}) {
        TYPRTQUERYDATA q = exampleQuery(day(3, 1, 2023));
        q.H_PRICETYPE = c.priceType;
        q.I_MAILCLASS = c.mailClass;
        q.I_MAILPIECE = c.piece;
        q.I_MAILSORT = c.sort;
        EXPECT_EQ(d.ComputeRate(q), c.code == 1 ? 1 : 0) << c.code;
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.code);
        // The rate case and its date are stored before validation, so refused queries carry them
        // as well.
        EXPECT_EQ(q.O_RATECASEUSED.view(), "RATE028");
        EXPECT_EQ(+q.O_RATECASEEFFECTIVEDATE, day(7, 10, 2022));
    }
    // Only the last row passes every validator and reaches the family.
    EXPECT_EQ(family.calls, 1);
}

TEST(Dispatcher, ClassNoFamilyServesIsRefusedWithoutExtras) {
    RecordingExtras extras;
    ScopedExtras scoped(&extras);
    for (const char* cls : {"217", "202"}) {  // 202: no family is built in for it here
        const RatingFamily* none = nullptr;
        // Emptied on both passes, though only 202 depends on it; the guard restores the class at
        // the end of each pass.
        ScopedFamily noFamily(202, none);
        TYPRTQUERYDATA q = exampleQuery(day(3, 1, 2023));
        q.I_MAILCLASS = cls;
        // Flag 1 asks for extras even after a failed rating, yet none run here: a class without a
        // family is refused before that step.
        EXPECT_EQ(TARIFF_COMPUTERATE(&q, 1), 0);
        EXPECT_EQ(+q.H_COMPLETIONCODE, -7) << cls;
        EXPECT_EQ(q.O_RATECASEUSED.view(), "RATE028");
        EXPECT_FALSE(q.O_QUERYSTRINGFORM.blank());
    }
    EXPECT_EQ(extras.calls, 0);
}

TEST(Dispatcher, ExtraServicesRunAfterTheFamily) {
    struct Case {
        int32_t date;
        int32_t familyCode;
        uint8_t flag;
        int32_t extrasSets;  // 0: leaves the code
        bool extrasRun;
        uint8_t result;
        int32_t code;
    };
    const Case cases[] = {
        {day(3, 1, 2023), 1, 0, 0, true, 1, 1},
        {day(3, 1, 2023), -9, 1, 0, true, 0, -9},  // flag 1: even after a failed rating
        {day(3, 1, 2023), -9, 0, 0, false, 0, -9},
        {day(3, 1, 2023), -9, 2, 0, false, 0, -9},  // only 1 asks for it
        {day(3, 1, 2023), 1, 0, -50, true, 0, -50},
        {day(3, 1, 2023), -9, 1, 1, true, 1, 1},    // the extras' code decides
        {day(6, 1, 2015), 1, 0, 0, true, 1, 1},     // RATE016
        {day(10, 1, 2014), 1, 1, 0, false, 1, 1},   // RATE015: no extra services
        {day(3, 1, 2014), -9, 1, 0, false, 0, -9},  // RATE014
    };
    // Fresh recorders for each row, so the call counts start from zero.
    for (const Case& c : cases) {
        RecordingFamily family(c.familyCode);
        ScopedFamily scopedFamily(201, &family);
        RecordingExtras extras(c.extrasSets);
        ScopedExtras scopedExtras(&extras);
        TYPRTQUERYDATA q = exampleQuery(c.date);
        // The result follows the code left at the end, not the family's: with a family code of -9,
        // flag 1 and extras that set 1, the call returns 1.
        EXPECT_EQ(TARIFF_COMPUTERATE(&q, c.flag), c.result);
        EXPECT_EQ(+q.H_COMPLETIONCODE, c.code);
        EXPECT_EQ(extras.calls, c.extrasRun ? 1 : 0);
        if (c.extrasRun) {
            EXPECT_EQ(extras.availability, 1);
            EXPECT_EQ(extras.codeSeen, c.familyCode);
            EXPECT_EQ(extras.rateCase, family.rateCase);
        }
    }
}

TEST(Dispatcher, AgreementPricingAfterASuccessFromRate018On) {
    struct Case {
        int32_t date;
        const char* customer;
        int32_t familyCode;
        bool priced;
    };
    // Each unpriced row breaks one condition: a rate case before RATE018, a blank customer, or a
    // family that failed.
    const Case cases[] = {
        {day(3, 1, 2023), "A12345", 1, true},  {day(5, 1, 2016), "A12345", 1, true},
        {day(3, 1, 2016), "A12345", 1, false},  // RATE017
        {day(3, 1, 2023), "      ", 1, false}, {day(3, 1, 2023), "A12345", -20, false},
    };
    for (const Case& c : cases) {
        RecordingFamily family(c.familyCode);
        ScopedFamily scoped(201, &family);
        TYPRTQUERYDATA q = exampleQuery(c.date);
        q.I_NSAPRICING_CUSTID = c.customer;
        EXPECT_EQ(TARIFF_COMPUTERATE(&q, 0), c.familyCode == 1 ? 1 : 0);
        // The inner parentheses are needed because != binds tighter than &. Bit 16 is set once
        // agreement pricing has been tried, even though no agreement applies.
        EXPECT_EQ((+q.O_STATUSINDICATORSA & 16) != 0, c.priced) << c.date;
        EXPECT_EQ(q.O_APPLICABLENSAPRICINGCONTRACT.view(), c.priced ? kNoAgreementPricingText : "");
        // Still the amount the recording family wrote, so trying agreement pricing without a match
        // must not alter the postage.
        EXPECT_EQ(+q.O_POSTAGE, 1.25);  // nothing applied
    }
}

}  // namespace
}  // namespace qm::tariff
