#include "sectorgrid/src/zone_core.hpp"

#include <string_view>

#include "platform/runtime/dates.hpp"
#include "sectorgrid/catalog/zone_catalog.hpp"
#include "sectorgrid/zone_status.hpp"

namespace qm::sectorgrid {

namespace {

constexpr int32_t kLowestZip = 500;
constexpr int32_t kHighestZip = 99999;
constexpr size_t kNameWidth = 100;

// What one matrix indicator does with the pair. Indicators 4 and 5 act only for a destination
// prefix of type code 3 to 5, and then by the caller's exception flag.
struct IndicatorRule {
    bool ndc = false;     // the pair is NDC discount eligible
    bool search = false;  // an exception of the exception set may replace the zone
    bool byDestinationType = false;
    bool searchWithFlag1 = false;  // flag 1: a mail type "01" exception may replace the zone
    bool ndcWithFlag0 = false;     // flag 0: the pair is NDC discount eligible
};

constexpr IndicatorRule kIndicatorRules[] = {
    {},
    {.ndc = true},
    {.search = true},
    {.ndc = true, .search = true},
    {.byDestinationType = true, .searchWithFlag1 = true},
    {.byDestinationType = true, .searchWithFlag1 = true, .ndcWithFlag0 = true},
};
constexpr size_t kIndicators = std::size(kIndicatorRules);

constexpr uint8_t kFirstOpenType = 3;
constexpr uint8_t kLastOpenType = 5;

// One computation in hand.
struct Work {
    int32_t status = kStatusOk;
    bool legalFrom = false;
    bool legalTo = false;
    int32_t fromZip = 0;
    int32_t toZip = 0;
    bool sameText = false;  // both ZIP Codes written alike
    int fromPrefix = 0;
    int toPrefix = 0;
    // The store's names, read while the caller holds the store; none: blank.
    const rt::FixedText<kNameWidth>* fromName = nullptr;
    const rt::FixedText<kNameWidth>* toName = nullptr;
    int16_t zone = 0;
    uint8_t ndc = 0;
    uint8_t indicator = 0;
};

// The ZIP Code's number when its text (the field without trailing blanks or NULs) is digits
// between 500 and 99999; else kNotAZip. Blanks before the digits, signs and points are not ZIP
// Codes. A plain number rather than an optional one: it comes back in a register, where an
// optional was written to the stack in parts and read back whole, a stall on every call.
constexpr int32_t kNotAZip = -1;
int32_t zipNumber(std::string_view digits) {
    if (digits.empty()) {
        return kNotAZip;
    }
    int32_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return kNotAZip;
        }
        n = n * 10 + (c - '0');
    }
    return n < kLowestZip || n > kHighestZip ? kNotAZip : n;
}

// The ZIP Code as five digits with leading zeros, as the exceptions list them: made only for a
// pair whose indicator calls for the exceptions.
std::string_view fiveDigits(int32_t zip, char (&out)[5]) {
    for (int i = 4; i >= 0; --i) {
        out[i] = static_cast<char>('0' + zip % 10);
        zip /= 10;
    }
    return {out, sizeof out};
}

// ZC:GetScfName: 0 with the name, -3 when the prefix has no record, -98 when its name is blank.
int32_t scfName(const ZoneStore& store, int prefix, const rt::FixedText<kNameWidth>*& target) {
    switch (store.kind(prefix).state) {
        case AreaName::State::Missing:
            return kLookupError;
        case AreaName::State::Blank:
            return kNoName;
        case AreaName::State::Named:
            target = &store.name(prefix).field;
            return kStatusOk;
    }
    return kLookupError;
}

bool openDestinationType(const ZoneStore& store, int prefix) {
    const uint8_t t = store.kind(prefix).typeCode;
    return t >= kFirstOpenType && t <= kLastOpenType;
}

class Computation {
  public:
    Computation(const TYPZCQUERY& q, const PublicationInForce& p, const ZoneStore& store,
                const ExceptionList& exceptions)
        : q_(q), publication_(p.record), store_(store), exceptions_(exceptions) {}

    // ZC:ValidateZips: both ZIP Codes well formed, both prefixes named, and a matrix zone.
    bool validateZips(Work& w) const {
        const std::string_view fromText = q_.FROMZIP5.view();
        const int32_t from = zipNumber(fromText);
        if (from == kNotAZip) {
            return fail(w, kBadFromZip);
        }
        w.fromZip = from;
        w.fromPrefix = from / 100;
        w.legalFrom = true;
        const std::string_view toText = q_.TOZIP5.view();
        const int32_t to = zipNumber(toText);
        if (to == kNotAZip) {
            return fail(w, kBadToZip);
        }
        w.toZip = to;
        w.toPrefix = to / 100;
        w.legalTo = true;
        // Digits alone on both sides: the texts are the same exactly when their numbers and
        // lengths are ("500" and "00500" are not).
        w.sameText = from == to && fromText.size() == toText.size();
        if (const int32_t st = scfName(store_, w.fromPrefix, w.fromName); st != kStatusOk) {
            w.legalFrom = false;
            return fail(w, st == kNoName ? kNoFromName : st);
        }
        if (const int32_t st = scfName(store_, w.toPrefix, w.toName); st != kStatusOk) {
            w.legalTo = false;
            return fail(w, st == kNoName ? kNoToName : st);
        }
        lookupMatrixZone(w);
        return w.status == kStatusOk;
    }

  private:
    static bool fail(Work& w, int32_t status) {
        w.status = status;
        return false;
    }

    // ZC:LookupMatrixZone.
    void lookupMatrixZone(Work& w) const {
        const bool openType = openDestinationType(store_, w.toPrefix);
        const zones::MatrixEntry* e = store_.entry(publication_.ZCSETID, w.fromPrefix, w.toPrefix);
        if (e == nullptr) {
            w.status = kLookupError;
            return;
        }
        int16_t zone = e->ZONE;
        w.indicator = e->INTRABMC;
        w.ndc = 0;
        if (w.indicator >= kIndicators) {
            w.status = kBadIndicator;
            return;
        }
        const IndicatorRule& rule = kIndicatorRules[w.indicator];
        const uint8_t flag = q_.USPSEXCEPTIONFLAG;
        const bool acts = !rule.byDestinationType || openType;
        const bool search = acts && (rule.search || (rule.searchWithFlag1 && flag == 1));
        if (acts && (rule.ndc || (rule.ndcWithFlag0 && flag == 0))) {
            w.ndc = 1;
        }
        if (search) {
            char from5[5];
            char to5[5];
            const ZoneException* x =
                exceptions_.find(publication_.EXSETID, fiveDigits(w.fromZip, from5),
                                 fiveDigits(w.toZip, to5), rule.byDestinationType);
            if (x != nullptr) {
                zone = x->zone;
            }
        }
        if (w.sameText) {
            zone = 0;
        }
        w.zone = zone;
    }

    const TYPZCQUERY& q_;
    const zones::ControlRecord& publication_;
    const ZoneStore& store_;
    const ExceptionList& exceptions_;
};

}  // namespace

ZoneChartCore::ZoneChartCore()
    : M_TPSFILENAME(zones::kZoneDataFileName),
      M_TPSSTARTDATE(rt::date(8, 1, 2019)),
      M_TABLESPECSDATE(rt::date(1, 1, 2018)) {}

uint8_t ZoneChartCore::ComputeZone(TYPZCQUERY& query, const PublicationInForce& publication,
                                   const ZoneStore& store, const ExceptionList& exceptions) const {
    Work w;
    bool ok = false;
    if (query.EFFECTIVEDATE < M_TPSSTARTDATE) {
        w.status = kPublicationUnsupported;
    } else {
        ok = Computation(query, publication, store, exceptions).validateZips(w);
    }
    query.HAVELEGALFROMZIP = w.legalFrom ? 1 : 0;
    query.HAVELEGALTOZIP = w.legalTo ? 1 : 0;
    // Texts are copied whole, padded as they are kept; a failure's is composed only for it.
    static const rt::FixedText<kNameWidth> kBlankName;
    static const decltype(query.FAILUREMSG) kBlankFailure;
    query.FROMSCFNAME = w.fromName != nullptr ? *w.fromName : kBlankName;
    query.TOSCFNAME = w.toName != nullptr ? *w.toName : kBlankName;
    if (w.status == kStatusOk) {
        query.FAILUREMSG = kBlankFailure;
    } else {
        query.FAILUREMSG = StatusText(w.status, query.FROMZIP5.raw(), query.TOZIP5.raw());
    }
    query.PUBLICATIONDATE = publication.found ? publication.record.STARTDATE : 0;
    query.ISSUCCESSFUL = ok ? 1 : 0;
    if (ok) {
        query.ZONE = w.zone;
        query.NDCDISCELIGIBLE = w.ndc;
        query.HASEXCEPTIONINDICATOR = w.indicator;
    }
    return query.ISSUCCESSFUL;
}

}  // namespace qm::sectorgrid
