/*
 * Turns the date texts of the rate case rules into a list of effective dates, and from it picks
 * the rate case in force on a date. The choice is kept per thread: SetCurrRateCase() stores the
 * row and its id together, and the getters read them back without a date. Date lookups rely on the
 * list having the order of rateCaseRules(), oldest first, since an index into one is used for the
 * other. CheckRateCase() goes the other way and compares the newest row with what the open data
 * file holds.
 */
#include "tariffcore/src/core/rate_case_registry.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "platform/runtime/hooks.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "platform/runtime/thread_instance.hpp"
#include "platform/tps/status.hpp"
#include "tariffcore/catalog/rate_catalog.hpp"
#include "tariffcore/rate_cases.hpp"
#include "tariffcore/src/core/engine.hpp"
#include "tariffcore/src/core/number_helpers.hpp"

namespace qm::tariff {
namespace {

// The table whose newest row tells the rate case of the data file.
constexpr std::string_view kCheckTable = "FCM$RetlLetter";

// The list is filled at the first call and constant afterwards; the language makes that first call
// safe when several threads arrive together. Entry i belongs to row i of rateCaseRules().
const std::array<int32_t, kRateCaseCount>& effectiveDates() {
    static const std::array<int32_t, kRateCaseCount> dates = [] {
        std::array<int32_t, kRateCaseCount> d{};
        for (size_t i = 0; i < d.size(); ++i) {
            d[i] = DateFromText(rateCaseRules()[i].dateText);
        }
        return d;
    }();
    return dates;
}

// The index is the distance from the start of the table, so `rules` must be a reference into
// rateCaseRules() itself. A copy of a row would give a meaningless index.
size_t indexOf(const RateCaseRules& rules) {
    return static_cast<size_t>(&rules - rateCaseRules().data());
}

// `rules` points into the constant rule table and owns nothing.
struct ThreadRating {
    qm::rt::FixedText<7> current;
    const RateCaseRules* rules = nullptr;
    uint8_t extrasFlag = 0;
};

ThreadRating& thisThread() {
    return qm::rt::ThreadInstance<ThreadRating>::get();
}

std::string isoDate(int32_t date) {
    static const std::optional<qm::rt::Picture> picture = qm::rt::Picture::parse("@D10-");
    return picture ? picture->format(date) : std::string();
}

}  // namespace

int32_t effectiveDateOf(const RateCaseRules& rules) {
    return effectiveDates()[indexOf(rules)];
}

int32_t EffectiveDateOfRateCase(std::string_view id) {
    // A first date of 0 is taken to mean that the list was not filled. The returns after stop()
    // give callers 0 should it come back.
    if (effectiveDates().front() == 0) {
        qm::rt::stop("Effective Dates not Initiaslized");
        return 0;
    }
    const RateCaseRules* rules = rateCaseRulesOf(id);
    if (rules == nullptr) {
        qm::rt::stop("Unknown rate case ID = [" + qm::rt::clip(id) + "]");
        return 0;
    }
    return effectiveDateOf(*rules);
}

int32_t LatestSupportedRateCaseDate() {
    return effectiveDates().back();
}

int32_t lastRatedDate() {
    return rate_cases::lastRatedDay(LatestSupportedRateCaseDate());
}

const RateCaseRules* rateCaseInForce(int32_t date) {
    const auto& dates = effectiveDates();
    if (date < dates.front() || date > lastRatedDate()) {
        return nullptr;
    }
    // Walks back from the newest rate case to the first one that has started. A date equal to an
    // effective date already belongs to that rate case. The range test above guarantees that
    // dates[0] is not after `date`, so `i` cannot run below 0.
    size_t i = dates.size() - 1;
    while (dates[i] > date) {
        --i;
    }
    return &rateCaseRules()[i];
}

bool SetCurrRateCase(int32_t date) {
    // The row is looked up before the thread's state is touched, which is what leaves the previous
    // choice whole when the date is refused.
    const RateCaseRules* rules = rateCaseInForce(date);
    if (rules == nullptr) {
        return false;
    }
    ThreadRating& t = thisThread();
    t.rules = rules;
    t.current.set(rules->id);
    return true;
}

qm::rt::FixedText<7> GetCurrRateCase() {
    return thisThread().current;
}

const RateCaseRules* currentRateCase() {
    return thisThread().rules;
}

qm::rt::FixedText<7> RateCaseForDate(int32_t date) {
    SetCurrRateCase(date);
    return GetCurrRateCase();
}

uint8_t GetExtrasFlag() {
    return thisThread().extrasFlag;
}

void SetExtrasFlag(uint8_t flag) {
    thisThread().extrasFlag = flag;
}

// Reads characters 5 to 7 as a number: "RATE027" gives 0 * 100 + 2 * 10 + 7 = 27. Shorter texts,
// and those with something other than digits there, go through a seven-character copy first, so
// substr(4, 3) cannot run past the end.
int rateCaseNumberOf(std::string_view rated) {
    const auto digits = [](std::string_view number) {
        return std::all_of(number.begin(), number.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    // Asked at every lookup with the query's own seven characters: no padded copy for those.
    if (rated.size() >= 7 && digits(rated.substr(4, 3))) {
        return (rated[4] - '0') * 100 + (rated[5] - '0') * 10 + (rated[6] - '0');
    }
    const qm::rt::FixedText<7> seven(rated);
    const std::string_view number = seven.raw().substr(4, 3);
    if (digits(number)) {
        return (number[0] - '0') * 100 + (number[1] - '0') * 10 + (number[2] - '0');
    }
    return qm::rt::toLong(qm::rt::sub(seven.raw(), 5, 3));
}

bool rateCaseNumberOnOrAfter(std::string_view rated, std::string_view id) {
    return rateCaseNumberOf(rated) >= rateCaseNumberOf(id);
}

bool CheckRateCase(RATECASECHECK& check) {
    const RateCaseRules& newest = newestRateCase();
    // The fields about the engine are filled before the data file is touched, so a caller can show
    // them even when the check fails further down.
    check.RERATECASESTRING.set(newest.id);
    check.RCEFFECTIVEDATE = LatestSupportedRateCaseDate();
    check.RCEFFECTIVEDATESTRING.set(isoDate(check.RCEFFECTIVEDATE));
    check.REDLLVERSION.set(kEngineVersionText);
    check.RECOMPILEDATE.set(isoDate(DateFromText(kEngineBuildDateText)));
    check.TPSRATECASESTRING.set("Unknown");
    check.ERRORDIAGSTRING.clear();
    check.ISTESTRATESUCCESS = 0;

    const auto fail = [&check](const ReadFailure& f) {
        check.ISTESTRATESUCCESS = 0;
        if (f.code == qm::tps::kFileNotFound) {
            check.ERRORDIAGSTRING.set("2 - File Not Found");
        } else {
            check.ERRORDIAGSTRING.set(std::to_string(f.code) + " - " + qm::rt::clip(f.text));
        }
        return false;
    };

    Engine& engine = Engine::instance();
    const ReadFailure opened = engine.openTable(kCheckTable);
    // A table that an earlier rating has already opened is as good as one opened here.
    if (opened.code != 0 && opened.code != qm::tps::kFileAlreadyOpen) {
        return fail(opened);
    }
    ReadFailure readFailure;
    const std::optional<RateRow> last = engine.lastRow(kCheckTable, readFailure);
    if (!last) {
        return fail(readFailure);
    }
    const std::string fileRateCase = last->text(kRateCaseField);
    check.TPSRATECASESTRING.set(fileRateCase);
    if (fileRateCase != newest.id) {
        check.ERRORDIAGSTRING.set("DLL is " + std::string(newest.id) + " and schedula.tps is " +
                                  fileRateCase);
        return false;
    }
    // A file of the right rate case may still lack a table that some family reads: say which,
    // rather than let the first rating of that family fail.
    if (const std::optional<Engine::TableProblem> problem = engine.unusableTable()) {
        // Code 0 means that the table could be read but has no rows, so there is no error text to
        // pass on.
        if (problem->failure.code == 0) {
            check.ERRORDIAGSTRING.set("No rows in table " + problem->table);
            return false;
        }
        // fail() has to run first: it writes the error text, which the next statement reads back
        // and extends with the table's name.
        fail(problem->failure);
        check.ERRORDIAGSTRING.set(std::string(check.ERRORDIAGSTRING.view()) + " [" +
                                  problem->table + "]");
        return false;
    }
    check.ISTESTRATESUCCESS = 1;
    return true;
}

}  // namespace qm::tariff
