#pragma once
// ZoneQuery: one zone computation for a program: set a date and two ZIP Codes, compute, read
// the results. It builds the query group for each computation itself; the library's calls
// reach it through a ZoneService (inside the library its own state, in a program the exported
// calls).
//
//   qm::sectorgrid::ExportedZoneCalls calls{&ZC_COMPUTEZONE, &ZC_GETSETID};
//   qm::sectorgrid::ZoneQuery q(calls);
//   q.SetEffectiveDate(date); q.SetFromZip("60601"); q.SetToZip("90210");
//   if (q.Compute()) { show(q.GetZone()); } else { show(q.GetFailureMsg()); }
//
// One object belongs to one thread. Inputs keep their values after Compute, so a caller may
// change one and compute again.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.hpp"
#include "sectorgrid/zone_groups.h"

namespace qm::sectorgrid {

// A cleared query group: numbers 0, texts blank, ready for its inputs.
TYPZCQUERY clearedZoneQuery();

class ZoneService {
  public:
    virtual ~ZoneService() = default;
    virtual uint8_t computeZone(TYPZCQUERY& query) = 0;
    virtual uint8_t getSetId(TYPSETID& setId) = 0;
};

// The library's exported calls, linked or found with dlsym.
class ExportedZoneCalls final : public ZoneService {
  public:
    using Compute = uint8_t (*)(TYPZCQUERY*);
    using GetSetId = uint8_t (*)(TYPSETID*);
    ExportedZoneCalls(Compute compute, GetSetId getSetId)
        : compute_(compute), getSetId_(getSetId) {}
    uint8_t computeZone(TYPZCQUERY& query) override { return compute_(&query); }
    uint8_t getSetId(TYPSETID& setId) override { return getSetId_(&setId); }

  private:
    Compute compute_;
    GetSetId getSetId_;
};

class ZoneQuery {
  public:
    explicit ZoneQuery(ZoneService& service);

    // Dates, flags, zone and indicator 0; both ZIP Codes "0" (a number 0 as text); names and
    // failure text blank.
    void Reset();
    // Also looks up the publication in force on the date (0 when none).
    void SetEffectiveDate(int32_t date);
    // A ZIP Code longer than five characters is kept whole and fails the computation as a bad
    // ZIP Code instead of being cut to another ZIP Code.
    void SetFromZip(std::string_view zip);
    void SetToZip(std::string_view zip);
    void SetUspsExceptionFlag(uint8_t flag);

    // Computes with today's date when the date is 0; every result field is overwritten.
    uint8_t Compute();

    int16_t GetZone() const { return MO_ZONE; }
    std::string GetExceptionIndicator() const;  // "0" to "5"
    std::string GetFromScfName() const { return std::string(MO_FROMSCFNAME.raw()); }
    std::string GetToScfName() const { return std::string(MO_TOSCFNAME.raw()); }
    uint8_t GetHaveLegalFromZip() const { return MO_BHAVELEGALFROMZIP; }
    uint8_t GetHaveLegalToZip() const { return MO_BHAVELEGALTOZIP; }
    std::string GetFailureMsg() const { return MO_FAILUREMSG.str(); }
    // The failure text followed by what is wrong and what to do, in plain words.
    std::string GetFailureExplained() const;

    int32_t MI_EFFECTIVEDATE = 0;
    rt::FixedText<5> MI_FROMZIP5;
    rt::FixedText<5> MI_TOZIP5;
    uint8_t MI_USPSEXCEPTIONFLAG = 0;
    uint8_t MO_ISSUCCESSFUL = 0;
    rt::FixedText<256> MO_FAILUREMSG;
    uint8_t MO_BHAVELEGALFROMZIP = 0;
    uint8_t MO_BHAVELEGALTOZIP = 0;
    int32_t MO_PUBLICATIONDATE = 0;
    int16_t MO_ZONE = 0;
    uint8_t MO_NDCDISCELIGIBLE = 0;
    uint8_t MO_HASEXCEPTION = 0;
    rt::FixedText<100> MO_FROMSCFNAME;
    rt::FixedText<100> MO_TOSCFNAME;

  private:
    void copyResults(const TYPZCQUERY& q);
    // A failure for a bad ZIP Code names the ZIP Code as the caller gave it.
    void nameWholeZip(const TYPZCQUERY& q, int32_t status);

    ZoneService* service_;
    std::string fromGiven_;
    std::string toGiven_;
};

}  // namespace qm::sectorgrid
