// TARIFF:MAKERTTBLQUEUE: the checks of the query, the emptying of the caller's queue and the
// choice of title, kind and row builder by the designator the rating left and its rate case.

#include <map>
#include <mutex>
#include <string>

#include "platform/runtime/hooks.hpp"
#include "platform/runtime/picture.hpp"
#include "platform/runtime/text.hpp"
#include "platform/window/mnemonics.hpp"
#include "tariffcore/catalog/rate_catalog.hpp"
#include "tariffcore/src/core/rate_case_registry.hpp"
#include "tariffcore/src/display/rate_table_choices.hpp"
#include "tariffcore/src/display/row_builders.hpp"

namespace qm::tariff::display {

namespace {

constexpr int32_t kBadGroup = -1;
constexpr int32_t kNoRateCase = -2;
constexpr int32_t kUnsupported = -17;
constexpr int32_t kInsufficientMemory = 8;

void showUnsupported(const TYPRTQUERYDATA& q) {
    rt::message(
        // The description is kept as a caption ("Keys && IDs"); the box shows plain text.
        win::plainCaption(q.O_DESCRIPTION.view()) + " is not supported for displaying or printing.",
        "Unsupported Rate", static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Exclamation);
}

// Whether a choice of the designator table holds for the query.
bool holds(const TableChoice& c, const TYPRTQUERYDATA& q) {
    if (c.fromRateCase != 0 && !RateCaseOnOrAfter(q, rateCaseId(c.fromRateCase))) {
        return false;
    }
    return c.preparation.empty() || q.I_MAILPREPARATION.view() == c.preparation;
}

// Tariff:BuildRtTblQueue.
void buildQueue(BuildContext& ctx) {
    TYPRTQUERYDATA& q = ctx.query;
    q.O_RATETBLDISPLAYNAME = kDefaultTitle;
    q.H_COMPLETIONCODE = 1;
    const TableChoice* choice = chooseTable(q);
    if (choice == nullptr) {
        showUnsupported(q);
        q.H_COMPLETIONCODE = kUnsupported;
        ctx.success = false;
        return;
    }
    const std::string_view title = choice->titleFor(q);
    if (!title.empty()) {
        q.O_RATETBLDISPLAYNAME = title;
    }
    if (choice->kind != 0) {
        q.O_RATETBLQUEUETYPE = choice->kind;
    }
    if (const RowBuilder* b = findBuilder(choice->builder)) {
        b->build(ctx);
    }
}

}  // namespace

std::string_view TableChoice::titleFor(const TYPRTQUERYDATA& q) const {
    if (titleFrom != 0 && !RateCaseOnOrAfter(q, rateCaseId(titleFrom))) {
        return olderTitle;
    }
    return title;
}

const TableChoice* chooseTable(const TYPRTQUERYDATA& q) {
    for (const TableChoice& c : tableChoices()) {
        if (c.designator == q.W_TPSRATETABLEDESIGNATION && holds(c, q)) {
            return &c;
        }
    }
    return nullptr;
}

bool BuildContext::add(const RTTBL_QUEUE& row) {
    if (rows.append(row)) {
        return true;
    }
    rt::message("Error adding to display queue for " +
                    std::string(query.O_RATETBLDISPLAYNAME.view()) + ":\r\n" +
                    std::to_string(kInsufficientMemory) + ": Insufficient Memory",
                "Error", static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Stop);
    success = false;
    query.H_COMPLETIONCODE = 0;
    return false;
}

bool BuildContext::ratedOnOrAfter(int rateCaseNumber) const {
    return RateCaseOnOrAfter(query, rateCaseId(rateCaseNumber));
}

namespace {

// What each queue was filled for, by its address: the caller owns the queue, and its table is
// shown or printed by other calls, on any thread.
struct Origins {
    std::mutex lock;
    std::map<const RateTableQueue*, std::string> text;
};
Origins& origins() {
    static Origins o;
    return o;
}

std::string dateText(int32_t date) {
    return rt::clip(rt::left(rt::format(date, "D2")));
}

void noteOrigin(const RateTableQueue& rows, const std::string& rateCase, int32_t mailing) {
    const std::string text = "Rate case " + rateCase + " of " +
                             dateText(EffectiveDateOfRateCase(rateCase)) + ", mailing date " +
                             dateText(mailing);
    const std::lock_guard<std::mutex> hold(origins().lock);
    origins().text[&rows] = text;
}

// The export's steps; a null sink is a reference that names no queue.
bool makeQueue(TYPRTQUERYDATA& q, RowSink* rows) {
    if (q.H_GROUPVERSIONCODE != TYPRTQUERYDATA::kVersion ||
        q.H_GROUPSIZE != TYPRTQUERYDATA::kSize) {
        q.H_COMPLETIONCODE = kBadGroup;
        return false;
    }
    if (!SetCurrRateCase(q.H_EFFECTIVEDATE)) {
        q.H_COMPLETIONCODE = kNoRateCase;
        return false;
    }
    const int designator = q.W_TPSRATETABLEDESIGNATION;
    if (designator == 0 || designator % 100 == 0) {
        showUnsupported(q);
        q.H_COMPLETIONCODE = kUnsupported;
        return false;
    }
    if (rows == nullptr) {
        // Reported, and the host goes on: a library never ends the program it serves.
        rt::message("cComRtTbl:Queue:014.MakeQueue: NULL QUEUE", "Rate Table",
                    static_cast<rt::Buttons>(rt::Button::Ok), rt::Icon::Stop);
        return false;
    }
    rows->queue().free();
    q.O_RATETBLQUEUETYPE = kNoLayout;
    BuildContext ctx{q, GetCurrRateCase().str(), *rows};
    buildQueue(ctx);
    noteOrigin(rows->queue(), rt::clip(ctx.rateCase), q.H_EFFECTIVEDATE);
    return ctx.success;
}

}  // namespace

std::string tableOrigin(const RateTableQueue& rows) {
    const std::lock_guard<std::mutex> hold(origins().lock);
    const auto it = origins().text.find(&rows);
    return it != origins().text.end() ? it->second : std::string();
}

bool makeRateTableQueue(TYPRTQUERYDATA& q, RowSink& rows) {
    return makeQueue(q, &rows);
}

bool makeRateTableQueue(TYPRTQUERYDATA& q) {
    RateTableQueue* queue =
        rt::lookupQueue<RateTableQueue>(static_cast<rt::QueueHandle>(q.O_RATETBLQUEUEREF));
    if (queue == nullptr) {
        return makeQueue(q, nullptr);
    }
    RowSink rows(*queue);
    return makeQueue(q, &rows);
}

}  // namespace qm::tariff::display
