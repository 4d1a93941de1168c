#pragma once
// PeriodicalsQuery: the periodicals calculator's one periodicals query group, reset once per
// recomputation, its inputs set line by line on top of what earlier lines left, rated by the
// engine's periodicals entry, and its outputs and failures turned into display texts.
//
//   PeriodicalsQuery q;
//   q.Reset(); q.SetEffectiveDate(date); q.SetPriceType(102); q.SetMailClass(218); ...
//   if (q.Compute()) { show(q.FormatPerPieceRate()); } else { show(q.GetErrorDiagnostic()); }
//
// Results are returned, never thrown: a false Compute always leaves a failure text.

#include <cstdint>
#include <string>

#include "tariffcore/rate_groups.h"

namespace qm::calculators {

// The engine's periodicals entry; the program's is the rate engine library's export.
using PeriodicalsEntry = uint8_t (*)(TYPPERIODQUERYDATA* query, int32_t size);

class PeriodicalsQuery {
  public:
    explicit PeriodicalsQuery(PeriodicalsEntry entry = defaultEntry());
    static PeriodicalsEntry defaultEntry();

    void Reset();
    void SetEffectiveDate(int32_t date);
    void SetPriceType(int32_t code);
    void SetMailClass(int32_t code);
    void SetMailPiece(int32_t code);
    void SetMailPreparation(int32_t code);
    void SetMailSort(int32_t code);
    void SetMailEntry(int32_t code);
    // 0 to 9: the zone, given; any other value changes nothing.
    void SetZone(int16_t zone);
    void SetNoZone();
    void SetIndicatorA(int32_t mask);
    void ClearIndicatorA();
    void ResetOutputs();

    // Rates the group; false leaves a failure text in H_ERRORDIAGNOSTIC.
    bool Compute();
    // The failure text of H_COMPLETIONCODE, unless the engine left one.
    void MakeErrorText();

    std::string GetErrorDiagnostic() const;
    // In plain words, what the clerk can do about the last failure (by its completion code);
    // empty after a success.
    std::string GetAdvice() const;
    std::string GetDebugMsg() const;
    std::string GetQueryString() const;
    std::string GetRateCaseUsed() const;
    int32_t GetRateCaseEffectiveDate() const { return M_PQD.O_RATECASEEFFECTIVEDATE; }
    int32_t GetCompletionCode() const { return M_PQD.H_COMPLETIONCODE; }

    // "-.--" when no such price applies, else N10.3; left-justified.
    std::string FormatPerPieceRate() const;
    std::string FormatPerPoundRate() const;
    std::string FormatRideAlongPiece() const;
    std::string FormatRideAlongFirm() const;
    std::string FormatDduDiscount() const;
    // The factor as a plain number.
    std::string NonAdvertFactorText() const;

    double GetPerPieceRate() const { return M_PQD.O_PERPIECERATE; }
    double GetPerPoundRate() const { return M_PQD.O_PERPOUNDRATE; }
    double GetRideAlongPiece() const { return M_PQD.O_RIDEALONG_PERPIECE; }
    double GetRideAlongFirm() const { return M_PQD.O_RIDEALONG_PERFIRMBUNDLE; }
    double GetDduDiscount() const { return M_PQD.O_DDUDISCOUNT_IC_PPIECE; }
    double GetFsimDiscount() const { return M_PQD.O_FSIMCOMPLIANCEDISCOUNT; }
    double GetPreferredDiscount() const { return M_PQD.O_PREFERREDDISCOUNT; }

    TYPPERIODQUERYDATA M_PQD{};

  private:
    PeriodicalsEntry entry_;
};

}  // namespace qm::calculators
