#include "sectorgrid/zone_query.hpp"

#include <cstring>

#include "platform/runtime/dates.hpp"
#include "sectorgrid/zone_status.hpp"

namespace qm::sectorgrid {

namespace {

constexpr size_t kZipWidth = 5;

// What the library is given for a ZIP Code: its five characters, or, when the ZIP Code was
// longer, a form that cannot pass as a ZIP Code, so that the library refuses it in its own
// order of checks.
rt::FixedText<kZipWidth> formOf(const rt::FixedText<kZipWidth>& field, std::string_view given) {
    rt::FixedText<kZipWidth> form = field;
    if (given.size() > kZipWidth) {
        form.data()[kZipWidth - 1] = '#';
    }
    return form;
}

}  // namespace

TYPZCQUERY clearedZoneQuery() {
    TYPZCQUERY q;
    std::memset(static_cast<void*>(&q), 0, sizeof q);
    q.FROMZIP5.clear();
    q.TOZIP5.clear();
    q.FAILUREMSG.clear();
    q.FROMSCFNAME.clear();
    q.TOSCFNAME.clear();
    return q;
}

ZoneQuery::ZoneQuery(ZoneService& service) : service_(&service) {
    Reset();
}

void ZoneQuery::Reset() {
    MI_EFFECTIVEDATE = 0;
    SetFromZip("0");
    SetToZip("0");
    MI_USPSEXCEPTIONFLAG = 0;
    MO_ISSUCCESSFUL = 0;
    MO_FAILUREMSG.clear();
    MO_BHAVELEGALFROMZIP = 0;
    MO_BHAVELEGALTOZIP = 0;
    MO_PUBLICATIONDATE = 0;
    MO_ZONE = 0;
    MO_NDCDISCELIGIBLE = 0;
    MO_HASEXCEPTION = 0;
    MO_FROMSCFNAME.clear();
    MO_TOSCFNAME.clear();
}

void ZoneQuery::SetEffectiveDate(int32_t date) {
    MI_EFFECTIVEDATE = date;
    TYPSETID s{};
    s.EFFECTIVEDATE = date;
    service_->getSetId(s);
    MO_PUBLICATIONDATE = s.PUBLICATIONDATE;
}

void ZoneQuery::SetFromZip(std::string_view zip) {
    MI_FROMZIP5 = zip;
    fromGiven_ = rt::clip(zip);
}

void ZoneQuery::SetToZip(std::string_view zip) {
    MI_TOZIP5 = zip;
    toGiven_ = rt::clip(zip);
}

void ZoneQuery::SetUspsExceptionFlag(uint8_t flag) {
    MI_USPSEXCEPTIONFLAG = flag;
}

uint8_t ZoneQuery::Compute() {
    TYPZCQUERY q = clearedZoneQuery();
    q.EFFECTIVEDATE = MI_EFFECTIVEDATE != 0 ? MI_EFFECTIVEDATE : rt::today();
    q.FROMZIP5 = formOf(MI_FROMZIP5, fromGiven_);
    q.TOZIP5 = formOf(MI_TOZIP5, toGiven_);
    q.USPSEXCEPTIONFLAG = MI_USPSEXCEPTIONFLAG;
    MO_ISSUCCESSFUL = service_->computeZone(q);
    copyResults(q);
    // A success leaves the failure text blank: there is no ZIP Code to name in it.
    if (MO_ISSUCCESSFUL == 0) {
        nameWholeZip(q, kBadFromZip);
        nameWholeZip(q, kBadToZip);
    }
    return MO_ISSUCCESSFUL;
}

void ZoneQuery::copyResults(const TYPZCQUERY& q) {
    MO_PUBLICATIONDATE = q.PUBLICATIONDATE;
    MO_BHAVELEGALFROMZIP = q.HAVELEGALFROMZIP;
    MO_BHAVELEGALTOZIP = q.HAVELEGALTOZIP;
    MO_ZONE = q.ZONE;
    MO_NDCDISCELIGIBLE = q.NDCDISCELIGIBLE;
    MO_HASEXCEPTION = q.HASEXCEPTIONINDICATOR;
    MO_FROMSCFNAME = q.FROMSCFNAME.raw();
    MO_TOSCFNAME = q.TOSCFNAME.raw();
    MO_FAILUREMSG = q.FAILUREMSG.raw();
}

void ZoneQuery::nameWholeZip(const TYPZCQUERY& q, int32_t status) {
    if (MO_FAILUREMSG == StatusText(status, q.FROMZIP5.raw(), q.TOZIP5.raw())) {
        MO_FAILUREMSG = StatusText(status, fromGiven_, toGiven_);
    }
}

std::string ZoneQuery::GetFailureExplained() const {
    return StatusExplained(MO_FAILUREMSG.str());
}

std::string ZoneQuery::GetExceptionIndicator() const {
    return std::to_string(MO_HASEXCEPTION);
}

}  // namespace qm::sectorgrid
