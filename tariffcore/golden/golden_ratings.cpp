/*
 * Draws mail queries from a seeded generator, rates each through the engine's exported entries and
 * keeps those whose outcome is new. Draw supplies the random choices, Recorder rates and sifts,
 * and drawFamily feeds queries that were priced back in as starting points for further ones. The
 * engine must have its rate data before recordCorpus or rate is called, as the answers come from
 * it. Since all choices come from one generator, adding, dropping or reordering a draw changes
 * every query after it. The kept ratings go to and from a packed file of fixed-size records.
 */
#include "tariffcore/golden/golden_ratings.hpp"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string_view>
#include <tuple>

#include "platform/compress/codec.hpp"
#include "platform/runtime/dates.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "tariffcore/mail_codes.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"
#include "tariffcore/src/core/rate_case_rules.hpp"
#include "tariffcore/tariffcore.h"

namespace qm::tariff::golden {

namespace {

// These eight bytes open the unpacked data, so the first record starts at offset 8.
constexpr std::string_view kMagic = "QMGOLD01";

// Gives the size of both input and output in a record. Anything but Rate counts as Periodicals
// here, so a kind read from a file has to be checked first.
size_t groupSize(Kind kind) {
    return kind == Kind::Rate ? sizeof(TYPRTQUERYDATA) : sizeof(TYPPERIODQUERYDATA);
}

// ---- drawing queries --------------------------------------------------------------------

class Draw {
  public:
    // The same seed repeats the same numbers from the engine, but the standard library's
    // distributions may turn them into different values on another implementation.
    explicit Draw(uint64_t seed) : rng_(seed) {}

    // Both bounds can be drawn, and lo must not exceed hi.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    template <class T, size_t N>
    T pick(const T (&items)[N]) {
        // The upper bound is N - 1 because between() includes it.
        return items[static_cast<size_t>(between(0, static_cast<int>(N) - 1))];
    }
    // A weight with up to `decimals` decimals in [lo, hi].
    double weight(double lo, double hi, int decimals) {
        // Draws a whole number of steps and divides, so the value has no stray decimals:
        // weight(0.1, 17.0, 2) draws 10 to 1700 and gives 0.10 to 17.00. A count other than 1 or 2
        // gives whole numbers.
        const double scale = decimals == 2 ? 100.0 : decimals == 1 ? 10.0 : 1.0;
        return between(static_cast<int>(lo * scale), static_cast<int>(hi * scale)) / scale;
    }
    // Sets each of the low `width` bits on its own with probability `each`: 20 bits at 0.08 give
    // 1.6 set bits on average. The width may not exceed 32, and 31 keeps the sign bit clear once
    // cast to int32_t.
    uint32_t bits(int width, double each) {
        uint32_t out = 0;
        for (int b = 0; b < width; ++b) {
            if (chance(each)) {
                out |= 1u << b;
            }
        }
        return out;
    }

  private:
    std::mt19937_64 rng_;
};

std::string code(int n) {
    return std::to_string(n);
}

// Mostly codes of the range (the plainest one more often than the others, as most mail is
// plain), now and then one the validators refuse.
std::string codeIn(Draw& d, int lo, int hi, int plain) {
    if (d.chance(0.02)) {
        static constexpr const char* kOdd[] = {"", "0", "999", "AB", "3O1"};
        return d.pick(kOdd);
    }
    // The plain code can also come out of the range draw. For 301 to 344 it has a share of 0.3 +
    // 0.7 / 44, about 32 percent of the codes drawn here.
    return code(d.chance(0.3) ? plain : d.between(lo, hi));
}

std::string pieceCode(Draw& d) {
    return codeIn(d, 301, 344, 304);
}
std::string preparationCode(Draw& d) {
    // The plain code is itself drawn, before codeIn makes its own draws, so 401 and 408 are both
    // frequent.
    return codeIn(d, 401, 411, d.chance(0.5) ? 401 : 408);
}
std::string sortCode(Draw& d) {
    return codeIn(d, 501, 540, 506);
}
std::string entryCode(Draw& d) {
    return codeIn(d, 601, 613, 601);
}

int32_t mailingDate(Draw& d) {
    // The rules must not be empty, and the oldest must stand first for front() to give the
    // earliest date.
    const auto& rules = rateCaseRules();
    if (d.chance(0.02)) {
        // Before the first rate case, or beyond the last rated day.
        return d.chance(0.5) ? effectiveDateOf(rules.front()) - d.between(1, 400)
                             : lastRatedDate() + d.between(1, 40);
    }
    const RateCaseRules& r =
        rules[static_cast<size_t>(d.between(0, static_cast<int>(rules.size()) - 1))];
    // Three in ten dates are the very day a rate case takes effect, where a wrong comparison of
    // dates would show. The others lie up to 120 days later.
    return effectiveDateOf(r) + (d.chance(0.3) ? 0 : d.between(1, 120));
}

void drawWeight(Draw& d, double& weight, uint8_t& unit) {
    // The unit is drawn first because the range of the weight depends on it. Three percent are
    // taken from 0 to 4, which brings in units other than the usual 2 and 3.
    unit = d.chance(0.03) ? static_cast<uint8_t>(d.between(0, 4)) : d.chance(0.5) ? 2 : 3;
    static constexpr double kEdges[] = {0.0, 1.0, 3.0, 3.5, 13.0, 15.99, 16.0, 70.0, 70.01, -1.0};
    // The edge values ignore the unit, so each of them, zero and the negative one included, can
    // meet any unit.
    if (d.chance(0.15)) {
        weight = d.pick(kEdges);
    } else if (unit == 2) {
        weight = d.weight(0.1, 17.0, 2);
    } else {
        weight = d.chance(0.7) ? d.weight(0.1, 20.0, 2) : d.weight(20.0, 75.0, 1);
    }
}

// Fills the fields that both query types have under the same names. The caller passes a zeroed
// query and adds what belongs to its own type.
template <class Query>
void drawCommon(Draw& d, Query& q, int mailClass) {
    q.H_GROUPVERSIONCODE = Query::kVersion;
    q.H_GROUPSIZE = Query::kSize;
    q.H_EFFECTIVEDATE = mailingDate(d);
    q.I_MAILCLASS.set(code(mailClass));
    q.I_MAILPIECE.set(pieceCode(d));
    q.I_MAILPREPARATION.set(preparationCode(d));
    q.I_MAILSORT.set(sortCode(d));
    q.I_MAILENTRY.set(entryCode(d));
    double weight = 0;
    uint8_t unit = 0;
    drawWeight(d, weight, unit);
    q.I_WEIGHT = weight;
    q.I_WEIGHTCODE = unit;
    // Zones are 0 to 9 apart from three percent that are -1, 10 or 12.
    q.I_ZONE = static_cast<int16_t>(d.chance(0.03) ? d.pick({-1, 10, 12}) : d.between(0, 9));
    q.I_ZONECODE = static_cast<uint8_t>(d.between(0, 2));
    // Half of the queries carry no indicators at all, so that plain mail stays frequent beside the
    // odd combinations.
    q.I_BINARYINDICATORSA = static_cast<int32_t>(d.chance(0.5) ? 0 : d.bits(20, 0.08));
    q.I_BINARYINDICATORSB = static_cast<int32_t>(d.chance(0.8) ? 0 : d.bits(12, 0.1));
}

TYPRTQUERYDATA drawRate(Draw& d, int mailClass) {
    TYPRTQUERYDATA q{};
    drawCommon(d, q, mailClass);
    // One query in a hundred gets a wrong version or size. The `| 1` makes the change odd and so
    // never zero: -2 and -1 give -1, 0 and 1 give 1, and 2 gives 3.
    if (d.chance(0.01)) {
        (d.chance(0.5) ? q.H_GROUPVERSIONCODE : q.H_GROUPSIZE) += d.between(-2, 2) | 1;
    }
    static constexpr const char* kPriceTypes[] = {"101", "102", "103", "104", "105",
                                                  "106", "107", "100", "",    "1O2"};
    // The list also holds the usual types, so somewhat more than nine in ten queries end up with
    // 101 to 104.
    q.H_PRICETYPE.set(d.chance(0.9) ? code(d.between(101, 104)) : d.pick(kPriceTypes));
    q.I_PIECECOUNT = d.chance(0.8) ? 1 : d.between(0, 500);
    // Queries that skip this block keep the zeros of q{}, which means no extra service inputs.
    if (d.chance(0.3)) {
        q.I_EXSVC_INPUTINDICATORS = static_cast<int32_t>(d.bits(31, 0.07));
        q.I_EXSVC_DECLAREDVALUE = d.weight(0, 6000, 2);
        q.I_EXSVC_CODAMOUNT = d.weight(0, 1200, 2);
        q.I_EXSVC_DMQPCALC = static_cast<uint8_t>(d.between(0, 1));
        q.I_EXSVC_NSTDFEE_TRCKPLS = static_cast<int32_t>(d.chance(0.7) ? 0 : d.bits(8, 0.3));
    }
    if (d.chance(0.25)) {
        q.I_DIM_LENGTH = d.weight(1, 40, 1);
        q.I_DIM_WIDTH = d.weight(1, 30, 1);
        q.I_DIM_HEIGHT = d.weight(0.5, 30, 1);
        // Half of the queries with dimensions leave this weight at zero, so both the given and the
        // absent value are tried.
        q.IX_VOLUMETRICWEIGHT = d.chance(0.5) ? 0.0 : d.weight(0, 80, 1);
    }
    if (d.chance(0.02)) {
        q.I_NSAPRICING_CUSTID.set("C" + code(d.between(10000, 99999)));
    }
    return q;
}

TYPPERIODQUERYDATA drawPeriodicals(Draw& d, int mailClass) {
    TYPPERIODQUERYDATA q{};
    drawCommon(d, q, mailClass);
    // The second range includes 102 as well, so slightly more than nine in ten queries have it.
    // Unlike drawRate, the header is left correct.
    q.H_PRICETYPE.set(d.chance(0.9) ? "102" : code(d.between(100, 107)));
    return q;
}

// Changes one or two inputs of a query that was priced, so that the neighbours of a priced
// combination are tried as well.
template <class Query>
void mutate(Draw& d, Query& q) {
    // The number of changes is drawn once, before the loop. Two changes may hit the same field,
    // and a new value may equal the old one, so the query can come out unchanged.
    for (int n = d.between(1, 2); n > 0; --n) {
        switch (d.between(0, 8)) {
            case 0:
                q.H_EFFECTIVEDATE = mailingDate(d);
                break;
            case 1:
                q.I_MAILPIECE.set(pieceCode(d));
                break;
            case 2:
                q.I_MAILPREPARATION.set(preparationCode(d));
                break;
            case 3:
                q.I_MAILSORT.set(sortCode(d));
                break;
            case 4:
                q.I_MAILENTRY.set(entryCode(d));
                break;
            // The new weight suits the unit drawn with it, but that unit is stored only one time
            // in five. A weight from one unit's range can therefore meet the other unit.
            case 5: {
                double w = 0;
                uint8_t unit = 0;
                drawWeight(d, w, unit);
                q.I_WEIGHT = w;
                if (d.chance(0.2)) {
                    q.I_WEIGHTCODE = unit;
                }
                break;
            }
            case 6:
                q.I_ZONE = static_cast<int16_t>(d.between(0, 9));
                break;
            case 7:
                q.H_PRICETYPE.set(code(d.between(101, 104)));
                break;
            // Reached by the draw 8. The indicators are replaced as a whole, and with 20 bits at
            // 0.08 about one time in five they all become zero.
            default:
                q.I_BINARYINDICATORSA = static_cast<int32_t>(d.bits(20, 0.08));
                break;
        }
    }
}

// Copies the object representation as it lies in memory, so the query type must be trivially
// copyable.
template <class Query>
std::vector<uint8_t> bytesOf(const Query& q) {
    const auto* p = reinterpret_cast<const uint8_t*>(&q);
    return {p, p + sizeof q};
}

// The bytes must hold at least a whole Query, as the size is not checked. Copying avoids reading
// the vector through a pointer of another type.
template <class Query>
Query groupOf(const std::vector<uint8_t>& bytes) {
    Query q{};
    std::memcpy(&q, bytes.data(), sizeof q);
    return q;
}

// What makes an outcome new: the rate case, class, result, description and status bits.
template <class Query>
auto outcomeOf(Kind kind, const Query& q) {
    // Meaningful only for a rated group, since the engine fills most of these fields. The order
    // has to match the key of Recorder's outcomes_.
    return std::make_tuple(kind, q.O_RATECASEUSED.str(), q.I_MAILCLASS.str(), q.H_COMPLETIONCODE,
                           q.O_DESCRIPTION.str(), q.O_STATUSINDICATORSA);
}

// Rates the queries offered to it and keeps a limited choice, in the order offered. It counts at
// two levels: exact outcomes, and groups that leave out description and status bits.
class Recorder {
  public:
    // An outcome is kept this many times; each rate case, class and result at most kPerGroup.
    static constexpr int kPerOutcome = 1;
    // Without this limit a result with many descriptions or status bits would crowd the corpus.
    static constexpr int kPerGroup = 20;

    // Returns true only for a query that was kept and priced. A priced one whose outcome is
    // already held gives false, so it does not become a starting point for neighbours.
    template <class Query>
    bool offer(Kind kind, uint8_t extras, const Query& in) {
        GoldenRating g{kind, extras, bytesOf(in), 0, {}};
        rate(g);
        const Query out = groupOf<Query>(g.output);
        auto group = std::make_tuple(kind, out.O_RATECASEUSED.str(), out.I_MAILCLASS.str(),
                                     out.H_COMPLETIONCODE);
        // A missing key starts at zero. Both references stay valid because inserting into a map
        // does not move its other entries.
        int& seen = outcomes_[outcomeOf(kind, out)];
        int& inGroup = groups_[group];
        // The 21st distinct outcome of a group is dropped though it is new, and neither count
        // rises for a dropped query.
        if (seen >= kPerOutcome || inGroup >= kPerGroup) {
            return false;
        }
        ++seen;
        ++inGroup;
        const bool priced = g.result == 1;
        kept_.push_back(std::move(g));
        return priced;
    }

    // Hands the ratings over by moving them out while the counts stay, so it belongs after the
    // last offer().
    std::vector<GoldenRating> take() { return std::move(kept_); }

  private:
    std::map<std::tuple<Kind, std::string, std::string, int32_t, std::string, int32_t>, int>
        outcomes_;
    std::map<std::tuple<Kind, std::string, std::string, int32_t>, int> groups_;
    std::vector<GoldenRating> kept_;
};

// Plain mail of each class to start from, tried in every rate case: the draws find the rest
// around them.
struct Seed {
    int mailClass;
    const char* priceType;
    const char* piece;
    const char* preparation;
    const char* sort;
    uint8_t unit;
    double weight;
};

// Classes 206, 208, 210, 212 and 214 have no row. They begin with fresh draws or with priced
// queries moved over from classes drawn earlier.
constexpr Seed kSeeds[] = {
    {201, "101", "301", "401", "506", 2, 1.0}, {201, "102", "301", "402", "509", 2, 1.0},
    {202, "102", "304", "401", "506", 2, 3.0}, {202, "103", "304", "401", "509", 2, 3.0},
    {202, "104", "304", "401", "513", 2, 3.0}, {203, "101", "304", "401", "506", 3, 2.0},
    {204, "101", "304", "401", "506", 3, 2.0}, {205, "102", "301", "402", "509", 2, 3.0},
    {207, "102", "305", "402", "509", 2, 3.9}, {209, "101", "304", "401", "506", 3, 2.0},
    {211, "101", "304", "401", "506", 3, 2.0}, {213, "102", "304", "408", "506", 3, 1.0},
    {215, "101", "304", "401", "506", 3, 2.0}, {216, "102", "304", "401", "506", 3, 2.0},
};

template <class Query>
std::vector<Query> seedsOf(int mailClass) {
    std::vector<Query> out;
    for (const Seed& s : kSeeds) {
        for (const RateCaseRules& r : rateCaseRules()) {
            // Leaves only the loop over rate cases; the outer loop goes on with the next seed.
            if (s.mailClass != mailClass) {
                break;
            }
            Query q{};
            q.H_GROUPVERSIONCODE = Query::kVersion;
            q.H_GROUPSIZE = Query::kSize;
            // Ten days into the rate case, clear of the boundary that mailingDate tries on
            // purpose.
            q.H_EFFECTIVEDATE = effectiveDateOf(r) + 10;
            q.H_PRICETYPE.set(s.priceType);
            q.I_MAILCLASS.set(code(mailClass));
            q.I_MAILPIECE.set(s.piece);
            q.I_MAILPREPARATION.set(s.preparation);
            q.I_MAILSORT.set(s.sort);
            q.I_MAILENTRY.set("601");
            q.I_WEIGHT = s.weight;
            q.I_WEIGHTCODE = s.unit;
            q.I_ZONE = 5;
            out.push_back(q);
        }
    }
    return out;
}

// Draws from fresh queries, from neighbours of the class's priced ones and from priced ones of
// the classes drawn before, moved to this class.
template <class Query, class DrawFresh>
void drawFamily(Draw& d, Recorder& rec, Kind kind, int mailClass, int candidates, DrawFresh fresh,
                std::vector<Query>& pricedBefore) {
    std::vector<Query> priced;
    // Returns a copy, so the caller can change it freely. The list must not be empty.
    auto any = [&](const std::vector<Query>& from) {
        return from[static_cast<size_t>(d.between(0, static_cast<int>(from.size()) - 1))];
    };
    // The seeds go first so that the loop below has priced queries to vary from its start.
    for (const Query& q : seedsOf<Query>(mailClass)) {
        if (rec.offer(kind, 0, q)) {
            priced.push_back(q);
        }
    }
    for (int i = 0; i < candidates; ++i) {
        Query q{};
        // Once this class has a priced query, 70 percent of the candidates are its neighbours, 9
        // percent come from earlier classes if those have any, and 21 percent are fresh. Until
        // then the shares are 30 percent from earlier classes and 70 percent fresh.
        if (!priced.empty() && d.chance(0.7)) {
            q = any(priced);
            mutate(d, q);
        } else if (!pricedBefore.empty() && d.chance(0.3)) {
            q = any(pricedBefore);
            q.I_MAILCLASS.set(code(mailClass));
            mutate(d, q);
        } else {
            q = fresh(d, mailClass);
        }
        // Only the rate entry takes this flag, so for Periodicals it stays 0 and no draw is spent
        // on it.
        const uint8_t extras = kind == Kind::Rate ? static_cast<uint8_t>(d.between(0, 1)) : 0;
        if (rec.offer(kind, extras, q)) {
            // Keeps the query as it was sent, not the engine's answer, so its neighbours start
            // from clean inputs.
            priced.push_back(q);
        }
    }
    // Added only after the loop, so that pricedBefore holds nothing but other classes while this
    // one is drawn.
    pricedBefore.insert(pricedBefore.end(), priced.begin(), priced.end());
}

void put(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::string familyOf(const GoldenRating& g) {
    if (g.kind == Kind::Periodicals) {
        return "Periodicals";
    }
    // An input too short for a rate query gets the same empty answer as an unknown class, instead
    // of being read past its end.
    if (g.input.size() < sizeof(TYPRTQUERYDATA)) {
        return {};
    }
    TYPRTQUERYDATA q{};
    std::memcpy(&q, g.input.data(), sizeof q);
    static const std::map<std::string, std::string, std::less<>> kFamilies = {
        {"201", "FirstClassMail"}, {"202", "FirstClassPackage"}, {"203", "PriorityExpress"},
        {"204", "Priority"},       {"205", "Marketing"},         {"206", "Marketing"},
        {"207", "Marketing"},      {"208", "Marketing"},         {"209", "MediaLibrary"},
        {"210", "MediaLibrary"},   {"211", "RetailGround"},      {"212", "RetailGround"},
        {"213", "ParcelSelect"},   {"214", "ParcelSelect"},      {"215", "BoundPrintedMatter"},
        {"216", "ParcelReturn"},
    };
    const auto it = kFamilies.find(q.I_MAILCLASS.str());
    return it == kFamilies.end() ? std::string() : it->second;
}

void rate(GoldenRating& g) {
    // The engine writes its answer into the group it is given. Working on a copy keeps the input
    // intact, so the same rating can be repeated, and replaces any earlier output.
    g.output = g.input;
    if (g.kind == Kind::Rate) {
        auto* q = reinterpret_cast<TYPRTQUERYDATA*>(g.output.data());
        // This entry is given no size, so the input must already be a whole TYPRTQUERYDATA. The
        // periodicals entry below is told the size.
        g.result = TARIFF_COMPUTERATE(q, g.computeExtras);
    } else {
        auto* q = reinterpret_cast<TYPPERIODQUERYDATA*>(g.output.data());
        g.result = TARIFF_COMPUTEPERIODICALS(q, static_cast<int32_t>(g.output.size()));
    }
}

// The count applies to each class, with the seeds on top. One generator and one recorder serve all
// classes, so their order is part of what fixes the corpus.
std::vector<GoldenRating> recordCorpus(int candidates) {
    Draw d(20231122);
    Recorder rec;
    // Every class the rate query knows, one that no family serves, and a few that are no class.
    std::vector<int> classes(mail_class::kRated.begin(), mail_class::kRated.end());
    classes.insert(classes.end(), {mail_class::kPeriodicalsPiecePound,
                                   mail_class::kPriorityInternational, 200, 299});
    std::vector<TYPRTQUERYDATA> priced;
    for (const int c : classes) {
        drawFamily<TYPRTQUERYDATA>(d, rec, Kind::Rate, c, candidates, drawRate, priced);
    }
    // A separate list because the query type differs. The shared recorder keeps the kinds apart,
    // as the kind is part of its keys.
    std::vector<TYPPERIODQUERYDATA> pricedLines;
    for (const int c : {mail_class::kPeriodicalsPiecePound, mail_class::kPeriodicalsInCounty,
                        mail_class::kPeriodicalsBundles, mail_class::kPeriodicalsContainers,
                        mail_class::kMedia}) {
        // With 20000 candidates each of these classes gets 10000; an odd number is rounded down.
        drawFamily<TYPPERIODQUERYDATA>(d, rec, Kind::Periodicals, c, candidates / 2,
                                       drawPeriodicals, pricedLines);
    }
    return rec.take();
}

// A record is kind, flag, input, result and output, which makes 3 + 2n bytes for a group of n. No
// lengths are stored, so each group must have the full size of its kind for the reader to find the
// next record.
rt::Result<void> writeGolden(const std::string& path, const std::vector<GoldenRating>& corpus) {
    std::vector<uint8_t> raw(kMagic.begin(), kMagic.end());
    for (const GoldenRating& g : corpus) {
        raw.push_back(static_cast<uint8_t>(g.kind));
        raw.push_back(g.computeExtras);
        put(raw, g.input);
        raw.push_back(g.result);
        put(raw, g.output);
    }
    const std::optional<compress::Bytes> body = compress::pack(raw);
    if (!body) {
        return rt::Failure{.text = "the corpus cannot be packed"};
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(body->data()),
            static_cast<std::streamsize>(body->size()));
    // A file that could not be opened ends here too, as writing to a failed stream does nothing.
    if (!f) {
        return rt::Failure{.text = "cannot write " + path};
    }
    return {};
}

rt::Result<std::vector<GoldenRating>> readGolden(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        return rt::Failure{.text = "cannot open " + path};
    }
    const std::vector<uint8_t> body{std::istreambuf_iterator<char>(f), {}};
    const std::optional<compress::Bytes> raw = compress::unpack(body);
    if (!raw) {
        return rt::Failure{.text = path + " is not a packed file"};
    }
    // The size is tested first so that the comparison cannot run past the end of short data.
    if (raw->size() < kMagic.size() ||
        std::memcmp(raw->data(), kMagic.data(), kMagic.size()) != 0) {
        return rt::Failure{.text = path + " holds no recorded ratings"};
    }
    std::vector<GoldenRating> out;
    size_t at = kMagic.size();
    // The magic alone is a valid file and gives an empty corpus.
    while (at < raw->size()) {
        GoldenRating g;
        g.kind = static_cast<Kind>((*raw)[at]);
        // The kind decides the record's size, so it is checked before anything else is read. The
        // number in the message counts from zero.
        if (g.kind != Kind::Rate && g.kind != Kind::Periodicals) {
            return rt::Failure{.text = "rating " + std::to_string(out.size()) + " of " + path +
                                       " is of no known kind"};
        }
        const size_t n = groupSize(g.kind);
        // Subtracting cannot wrap, because the loop guarantees at < size. With n = 100 a record
        // needs 203 bytes, so after one at offset 8 the next starts at 211.
        if (raw->size() - at < 3 + 2 * n) {
            return rt::Failure{.text = "rating " + std::to_string(out.size()) + " of " + path +
                                       " is cut short"};
        }
        g.computeExtras = (*raw)[at + 1];
        // From here the input takes n bytes, the result is p[n], and the output starts at n + 1.
        const auto* p = raw->data() + at + 2;
        g.input.assign(p, p + n);
        g.result = p[n];
        g.output.assign(p + n + 1, p + 2 * n + 1);
        at += 3 + 2 * n;
        out.push_back(std::move(g));
    }
    return out;
}

std::string describe(const GoldenRating& g) {
    // One generic lambda serves both query types through their common field names. It reads the
    // output, so g must have been rated, and std::to_string prints the weight with six decimals.
    auto text = [](const auto& q) {
        return q.O_QUERYSTRINGFORM.str() + " date " + std::to_string(q.H_EFFECTIVEDATE) +
               " weight " + std::to_string(q.I_WEIGHT) + " code " +
               std::to_string(q.H_COMPLETIONCODE) + " [" + q.H_ERRORDIAGNOSTIC.str() + "] " +
               q.O_DESCRIPTION.str();
    };
    return g.kind == Kind::Rate ? text(groupOf<TYPRTQUERYDATA>(g.output))
                                : text(groupOf<TYPPERIODQUERYDATA>(g.output));
}

long firstDifference(const GoldenRating& expected, const GoldenRating& actual) {
    // Answers of different length count as differing from byte 0, even where their common part
    // agrees. The result byte is not compared here, so callers check it themselves.
    if (expected.output.size() != actual.output.size()) {
        return 0;
    }
    for (size_t i = 0; i < expected.output.size(); ++i) {
        if (expected.output[i] != actual.output[i]) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

}  // namespace qm::tariff::golden
