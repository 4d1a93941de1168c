#pragma once
// RateQuery: the calculator's one road to the rate engine. It owns one rate query group
// (TYPRTQUERYDATA) and the rate-table queue the group names, clears and fills the group
// through its setters, calls the engine's exported entries, turns a failure into a readable
// text and formats the results for the window.
//
//   RateQuery q;                       // cleared, version 6, size 1557
//   q.SetEffectiveDate(date);  q.SetZone(4);  q.SetWeightPounds(2.5);
//   q.SetPriceType("101");  q.SetMailClass("209");  ...
//   if (q.Compute()) { show(q.FormatPostage()); } else { show(q.GetErrorDiagnostic()); }
//
// One instance per program, used on the main window's thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/queue.hpp"
#include "tariffcore/mail_codes.hpp"
#include "tariffcore/rate_groups.h"

namespace qm::tariffdesk {

// The record's codes are the engine's.
namespace status = tariff::status;
namespace weight_code = tariff::weight_code;

class RateQuery {
  public:
    using RateTable = rt::RegisteredQueue<RTTBL_QUEUE>;

    RateQuery() { Reset(); }
    ~RateQuery() { DisposeRateTable(); }
    RateQuery(const RateQuery&) = delete;
    RateQuery& operator=(const RateQuery&) = delete;

    // ---- Setters and state ----------------------------------------------------------------
    // Disposes of the rate table, clears the whole group, sets version 6 and size 1557.
    void Reset();
    // Disposes of the rate table, clears every O_ field but O_EXSVC_AVAILINPUTSERVICES and
    // every W_ field; the header and inputs stay.
    void ResetOutputs();
    void SetEffectiveDate(int32_t date) { M_RQD.H_EFFECTIVEDATE = date; }
    // Code texts, cut to 5 characters.
    void SetPriceType(std::string_view code) { M_RQD.H_PRICETYPE = cut(code); }
    void SetMailClass(std::string_view code) { M_RQD.I_MAILCLASS = cut(code); }
    void SetMailPiece(std::string_view code) { M_RQD.I_MAILPIECE = cut(code); }
    void SetMailPreparation(std::string_view code) { M_RQD.I_MAILPREPARATION = cut(code); }
    void SetMailSort(std::string_view code) { M_RQD.I_MAILSORT = cut(code); }
    void SetMailEntry(std::string_view code) { M_RQD.I_MAILENTRY = cut(code); }
    // 0..9 sets the zone and its zone code 2; any other value changes nothing.
    void SetZone(int16_t zone);
    void SetWeightPounds(double weight);
    void SetWeightOunces(double weight);
    void SetNoWeight();
    void SetDimensions(double length, double width, double height);
    // The masks are OR-ed into what the group holds.
    void SetIndicatorA(int32_t mask) { M_RQD.I_BINARYINDICATORSA |= mask; }
    void SetIndicatorB(int32_t mask) { M_RQD.I_BINARYINDICATORSB |= mask; }
    void SetExtraService(int32_t mask) { M_RQD.I_EXSVC_INPUTINDICATORS |= mask; }
    void SetDeclaredValue(double amount) { M_RQD.I_EXSVC_DECLAREDVALUE = amount; }
    void SetCodAmount(double amount) { M_RQD.I_EXSVC_CODAMOUNT = amount; }
    // An id of 1 to 6 characters (trailing blanks not counting) is stored; any other makes
    // the field blank, so that no agreement pricing happens.
    void SetNsaCustId(std::string_view id);

    // ---- Engine calls -----------------------------------------------------------------------
    // ResetOutputs, then TARIFF_COMPUTERATE. On success the diagnostic is blank and, when
    // neither status bit 1 nor 2 is set, the completion code becomes 2; on failure the
    // diagnostic is made readable (MakeErrorText). A weight in ounces that the piece's class
    // refuses (it is priced by the pound) is rated as that many sixteenths of a pound, and
    // GetWeightNote says so; the group then holds the weight in pounds.
    bool Compute(uint8_t mode = 0);
    // Rates again and builds the rows of the rate table that priced the piece into a new
    // queue; no queue survives a failure.
    bool MakeRateTable();
    void NewRateTable();
    void DisposeRateTable();
    bool ShowRateTable() const;
    bool PrintRateTable() const;
    static bool CheckRateCase(RATECASECHECK& check);
    // The queue the group names now, or null.
    const RateTable* rateTable() const { return table_.get(); }

    // ---- Getters and texts --------------------------------------------------------------
    // Input n (1 price type .. 14 weight) as text, clipped, at most 5 characters; blank for
    // any other n.
    std::string GetQueryParam(int n) const;
    std::string GetDebugMsg() const { return M_RQD.H_DEBUGMSG.str(); }
    // What the clerk can do about the last rating's failure, or why a piece that rated has no
    // price; empty when the rating priced the piece.
    std::string GetAdvice() const;
    // "8.00 oz rated as 0.5000 lb ..." after an ounce weight was rated in pounds, else empty.
    const std::string& GetWeightNote() const { return weightNote_; }
    std::string GetErrorDiagnostic() const { return M_RQD.H_ERRORDIAGNOSTIC.str(); }
    std::string GetDescription() const { return M_RQD.O_DESCRIPTION.str(); }
    std::string GetQueryString() const { return M_RQD.O_QUERYSTRINGFORM.str(); }
    std::string GetRateCaseUsed() const { return M_RQD.O_RATECASEUSED.str(); }
    int32_t GetRateCaseEffectiveDate() const { return M_RQD.O_RATECASEEFFECTIVEDATE; }
    std::string GetNsaContract() const { return M_RQD.O_APPLICABLENSAPRICINGCONTRACT.str(); }
    double GetEffectiveWeight() const { return M_RQD.O_EFFECTIVEWEIGHT; }
    double GetMinimumWeight() const { return M_RQD.O_MINIMUMWEIGHT; }
    double GetMaximumWeight() const { return M_RQD.O_MAXIMUMWEIGHT; }
    double GetCubicRange() const { return M_RQD.O_CUBICRANGE; }
    double GetEffectiveVolume() const { return M_RQD.O_DIM_EFFECTIVEVOLUME; }
    double GetPostage() const { return M_RQD.O_POSTAGE; }
    double GetPerPiecePostage() const { return M_RQD.O_PERPIECEPOSTAGE; }
    double GetPerPoundPostage() const { return M_RQD.O_PERPOUNDPOSTAGE; }
    double GetSurcharge() const { return M_RQD.O_SURCHARGEPOSTAGE; }
    double GetPerPieceRate() const { return M_RQD.O_PERPIECERATE; }
    double GetPerPoundRate() const { return M_RQD.O_PERPOUNDRATE; }
    bool IsStatus(int32_t mask) const { return (M_RQD.O_STATUSINDICATORSA & mask) != 0; }
    bool IsNsaTried() const { return IsStatus(status::kAgreementTried); }
    bool IsNsaApplied() const { return IsStatus(status::kAgreementApplied); }
    // The text of a coded parameter, and of an extras item code with this query's amounts.
    static std::string ParameterText(int code);
    static std::string ParameterText(int code, int32_t mailingDate);
    std::string ExtraServiceText(int code) const;
    // The extras list: each call gives the next item code and its fee; 0 (fee 0) after the
    // last entry.
    int FirstExtra(double& fee);
    int NextExtra(double& fee);
    // "Undefined", "None", "Ounces", "Pounds"; with the suffix a pound weight says
    // " (DimWeight)" or " (Balloon)" when the rating made it so.
    std::string WeightUnitText(bool withSuffix) const;

    // ---- Formatters -----------------------------------------------------------------------
    std::string FormatPostage() const;
    std::string FormatPerPiecePostage() const;
    std::string FormatPerPoundPostage() const;
    std::string FormatSurcharge() const;
    std::string FormatPerPieceRate() const;
    std::string FormatPerPoundRate() const;

    // The group itself, for the engine's work fields and for tests.
    const TYPRTQUERYDATA& group() const { return M_RQD; }
    TYPRTQUERYDATA& group() { return M_RQD; }

  private:
    static std::string_view cut(std::string_view code) { return code.substr(0, 5); }
    void MakeErrorText();
    bool computeOnce(uint8_t mode);

    TYPRTQUERYDATA M_RQD{};
    std::unique_ptr<RateTable> table_;
    std::string weightNote_;
};

}  // namespace qm::tariffdesk
