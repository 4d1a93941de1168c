#pragma once
// The rate table of a rated query: its rows (RTTBL:QUEUE), built from the rate data file for
// the rate case of the query's date, and the kinds that tell the window and the report which
// columns a table fills.
//
//   qm::rt::RegisteredQueue<RTTBL_QUEUE> rows;            // the caller owns the queue
//   q.O_RATETBLQUEUEREF = rows.handle();
//   if (makeRateTableQueue(q)) { ShowRateTable(rows.queue(), q.O_RATETBLQUEUETYPE, title); }

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/queue.hpp"
#include "tariffcore/mail_codes.hpp"
#include "tariffcore/rate_groups.h"

namespace qm::tariff::display {

using RateTableQueue = rt::Queue<RTTBL_QUEUE>;

using table_kind::kNoLayout;
constexpr bool isKnownKind(int32_t kind) {
    return kind >= table_kind::kFirst && kind <= table_kind::kLast;
}

inline constexpr std::string_view kDefaultTitle = "Rate Table Display";

// Column n (1..12) of a row. The row is packed, so a column is read and written by value:
// a reference to it would point at a misaligned double.
inline double col(const RTTBL_QUEUE& row, int n) {
    return row.RTQ_QCOL[n - 1];
}
inline void setCol(RTTBL_QUEUE& row, int n, double value) {
    row.RTQ_QCOL[n - 1] = value;
}
// A cleared row: every price 0, every text blank.
RTTBL_QUEUE blankRow();

// Where a builder adds its rows: the caller's queue. A failed add (the queue cannot grow)
// shows the add-failure box and marks the build as failed; the rows added before stay.
class RowSink {
  public:
    explicit RowSink(RateTableQueue& queue) : queue_(queue) {}
    virtual ~RowSink() = default;
    RowSink(const RowSink&) = delete;
    RowSink& operator=(const RowSink&) = delete;

    RateTableQueue& queue() { return queue_; }
    // Appends the row; false when the queue refused it.
    virtual bool append(const RTTBL_QUEUE& row) { return queue_.add(row); }

  private:
    RateTableQueue& queue_;
};

// What one build shares with its row builder.
struct BuildContext {
    TYPRTQUERYDATA& query;
    std::string rateCase;  // the rate case in force on H_EFFECTIVEDATE: the rows read
    RowSink& rows;
    bool success = true;

    // Adds a row; on failure shows "Error adding to display queue for <title>:" with the
    // runtime's error, clears the success flag and sets H_COMPLETIONCODE to 0.
    bool add(const RTTBL_QUEUE& row);
    // Adds a row without looking at the outcome (spacers, separators, closing rows).
    void addUnchecked(const RTTBL_QUEUE& row) { rows.append(row); }
    // Whether the rating that left the query used this rate case or a later one.
    bool ratedOnOrAfter(int rateCaseNumber) const;
};

// TARIFF:MAKERTTBLQUEUE on a queue the caller hands over directly (the export finds it from
// O_RATETBLQUEUEREF). 1 when the queue was emptied and filled, else 0; H_COMPLETIONCODE says
// why (-1 group, -2 date, -17 designator, 0 failed add).
bool makeRateTableQueue(TYPRTQUERYDATA& query, RowSink& rows);
// The same through the query's O_RATETBLQUEUEREF. A reference that names no queue is reported
// ("cComRtTbl:Queue:014.MakeQueue: NULL QUEUE", after the checks of group, date and
// designator) and gives 0, leaving H_COMPLETIONCODE as it was.
bool makeRateTableQueue(TYPRTQUERYDATA& query);

// What the queue was last filled for by makeRateTableQueue, as the window and the printed
// table say it under or in their title: "Rate case RATE028 of 07/10/2022, mailing date
// 03/01/2023". Empty for a queue this library has not filled.
std::string tableOrigin(const RateTableQueue& rows);

// TARIFF:SHOWRATETABLE: the rate table window, modal; returns when it has closed.
void ShowRateTable(const RateTableQueue& rows, int32_t kind, std::string_view title);
// TARIFF:PRINTRATETABLE: prints the table in one job on the process's printer; nothing for a
// kind outside 380 to 417.
void PrintRateTable(const RateTableQueue& rows, int32_t kind, std::string_view title);

}  // namespace qm::tariff::display
