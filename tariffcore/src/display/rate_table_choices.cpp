/*
 * Holds, as one constant array, the rules that turn a rate table designator into a title, a
 * builder name and, in two rows of 507, a table kind. tableChoices hands the array out, and
 * chooseTable takes the first row that holds for a query, so the order of the rows is part of the
 * logic. Within a designator the rows run from the newest rate case down, and inside one rate case
 * those for a single preparation stand before the one for any. A general row placed higher would
 * hide the rows below it. The order of the designators themselves does not matter.
 */
#include "tariffcore/src/display/rate_table_choices.hpp"

namespace qm::tariff::display {

namespace {

using C = TableChoice;

// Title of the 408 row for rate case 19 or later with preparation "402". The row for "403"
// follows, then one with neither title nor builder. A query of rate case 20 with preparation "404"
// passes the first two and stops at that bare row: it keeps the default title and gets no rows.
// Without the bare rows for 19 and 16 it would fall through to the last 408 row, which takes any
// rate case, and get the builder of the oldest tables. 409 is laid out the same way.
constexpr std::string_view kMarketingAuto = "Marketing Mail Flat Commercial - Automation";
// Shared by the three 303 rows, which differ only in rate case and builder. Rate case 30 takes
// "FCM$026$CommLtr"; 22 fails the test for 26 and takes "FCM$019$CommLtr"; 18 fails both and ends
// at "FCM$CommLtr". None of them sets titleFrom, so the title is the same throughout.
constexpr std::string_view kFirstClassLetters = "First Class Mail - Commercial Letters and Cards";
// The 515 rows change builder but not title. fromRateCase is inclusive, so rate case 19 already
// takes the "019" builder, 18 takes the "016" one and 15 the last row.
constexpr std::string_view kBpmPresortFlats = "Bound Printed Matter - CarRt/Presort Flats";
// In the 406 rows builder and title change at different rate cases: the builder at 16 and 26, the
// title at 19. Rate case 17 gets "Stdm$Flt$016$Comm$CarRt" under the older title, 20 gets the same
// builder under this one. titleFrom lets one row serve both sides of 19.
constexpr std::string_view kCarRtComm = "Marketing Mail Flat Commercial - Carrier Route";
// Can show only below rate case 19. The 406 row for 26 carries it without ever reaching it, and
// the last row, met only below 16, always ends up with it. Giving the same pair of titles to all
// three rows keeps the title rule independent of the row chosen.
constexpr std::string_view kCarRtCommOld = "STDM Flat Commercial - Carrier Route";
// The 407 counterpart of kCarRtComm, with the same limits of 16 and 26 for the builder and 19 for
// the title. The two spaces before the dash are part of the displayed text.
constexpr std::string_view kCarRtNProf = "Marketing Mail Flat NonProfit  - Carrier Route";
// Shown for 407 below rate case 19: 18 pairs it with "Stdm$Flt$016$NProf$CarRt", 15 with
// "Stdm$Flt$NProf$CarRt".
constexpr std::string_view kCarRtNProfOld = "STDM Flat NonProfit  - Carrier Route";

// clang-format off
constexpr TableChoice kChoices[] = {
    {.designator = 101, .title = "Priority Mail Express - Retail", .builder = "Expr$Retail"},
    {.designator = 102, .title = "Priority Mail Express - Commercial Base", .builder = "Expr$CommBase"},
    {.designator = 103, .title = "Priority Mail Express - Commercial Plus", .builder = "Expr$CommPlus"},
    {.designator = 201, .title = "Priority Mail - Retail", .builder = "Priority$Retail"},
    {.designator = 202, .title = "Priority Mail - Commercial Base", .builder = "Priority$CommBase"},
    {.designator = 203, .title = "Priority Mail - Commercial Plus", .builder = "Priority$CommPlus"},
    {.designator = 204, .title = "Priority Commercial Base - Regional Rate Boxes", .builder = "Priority$CommP$RegBox"},
    {.designator = 205, .title = "Priority Commercial Plus - Regional Rate Boxes", .builder = "Priority$CommP$RegBox"},
    {.designator = 206, .title = "Priority Commercial Plus - Cubic Pricing", .builder = "Priority$CommP$Cubic"},
    {.designator = 207, .title = "Priority Commercial Plus - PMOD", .builder = "Priority$CommP$PMOD"},
    {.designator = 208, .title = "Priority Commercial Plus - Critical Mail", .builder = "Priority$CommP$CritMail"},
    {.designator = 301, .title = "First Class Mail Retail - Letters", .builder = "FCM$RetlLetter"},
    {.designator = 302, .title = "First Class Package Serices (Retail)", .builder = "FCM$RetlFlatParcel",
     .titleFrom = 17, .olderTitle = "First Class Mail Retail - Flats and Parcels"},
    {.designator = 303, .fromRateCase = 26, .title = kFirstClassLetters, .builder = "FCM$026$CommLtr"},
    {.designator = 303, .fromRateCase = 19, .title = kFirstClassLetters, .builder = "FCM$019$CommLtr"},
    {.designator = 303, .title = kFirstClassLetters, .builder = "FCM$CommLtr"},
    {.designator = 304, .title = "First Class Mail - Commercial Flats", .builder = "FCM$CommFlats"},
    {.designator = 305, .title = "First Class Package Service - Commercial Base Parcels", .builder = "FCPS$CommBaseParcel"},
    {.designator = 306, .title = "First Class Package Service - Commercial Plus Parcels", .builder = "FCPS$CommPlusParcel"},
    {.designator = 307, .title = "First Class Package Service - Commercial", .builder = "FCPS$017$Commercial"},
    {.designator = 308, .title = "First Class Package Service - Commercial", .builder = "FCPS$022$Commercial"},
    {.designator = 309, .title = "First Class Parcel - Retail", .builder = "FCPS$022$Retail"},
    {.designator = 401, .title = "STDM - Residual Pieces", .builder = "Residual$SinglePc"},
    {.designator = 402, .fromRateCase = 19, .title = "Marketing Mail Letter Commercial - CarRt and Automation", .builder = "STDM$Ltr$019$Comm$CrAutom"},
    {.designator = 402, .title = "STDM Letter Commercial - CarRt and Automation", .builder = "STDM$Ltr$Comm$CrAutom"},
    {.designator = 403, .title = "Marketing Mail Letter Commercial - Nonautomation", .builder = "STDM$Ltr$Comm$NonAutom",
     .titleFrom = 19, .olderTitle = "STDM Letter Commercial - Nonautomation"},
    {.designator = 404, .fromRateCase = 19, .title = "Marketing Mail Letter Nonprofit - CarRt and Automation", .builder = "Stdm$Ltr$019$NProf$CrAutom"},
    {.designator = 404, .title = "STDM Letter Nonprofit - CarRt and Automation", .builder = "Stdm$Ltr$NProf$CrAutom"},
    {.designator = 405, .title = "Marketing Mail Letter Nonprofit - Nonautomation", .builder = "Stdm$Ltr$NProf$NonAutom",
     .titleFrom = 19, .olderTitle = "STDM Letter Nonprofit - Nonautomation"},
    {.designator = 406, .fromRateCase = 26, .title = kCarRtComm, .builder = "Stdm$Flt$026$Comm$CarRt", .titleFrom = 19, .olderTitle = kCarRtCommOld},
    {.designator = 406, .fromRateCase = 16, .title = kCarRtComm, .builder = "Stdm$Flt$016$Comm$CarRt", .titleFrom = 19, .olderTitle = kCarRtCommOld},
    {.designator = 406, .title = kCarRtComm, .builder = "Stdm$Flt$Comm$CarRt", .titleFrom = 19, .olderTitle = kCarRtCommOld},
    {.designator = 407, .fromRateCase = 26, .title = kCarRtNProf, .builder = "Stdm$Flt$026$NProf$CarRt", .titleFrom = 19, .olderTitle = kCarRtNProfOld},
    {.designator = 407, .fromRateCase = 16, .title = kCarRtNProf, .builder = "Stdm$Flt$016$NProf$CarRt", .titleFrom = 19, .olderTitle = kCarRtNProfOld},
    {.designator = 407, .title = kCarRtNProf, .builder = "Stdm$Flt$NProf$CarRt", .titleFrom = 19, .olderTitle = kCarRtNProfOld},
    {.designator = 408, .fromRateCase = 19, .preparation = "402", .title = kMarketingAuto, .builder = "Stdm$Flt$019$Comm$Regular automation"},
    {.designator = 408, .fromRateCase = 19, .preparation = "403", .title = "Marketing Mail Flat Commercial - Non-Automation", .builder = "Stdm$Flt$019$Comm$Regular non-automation"},
    {.designator = 408, .fromRateCase = 19},
    {.designator = 408, .fromRateCase = 16, .preparation = "402", .title = "STDM Flat Commercial - Automation", .builder = "Stdm$Flt$016$Comm$Regular automation"},
    {.designator = 408, .fromRateCase = 16, .preparation = "403", .title = "STDM Flat Commercial - Non-Automation", .builder = "Stdm$Flt$016$Comm$Regular non-automation"},
    {.designator = 408, .fromRateCase = 16},
    {.designator = 408, .title = "STDM Flat Commercial - Carrier Route", .builder = "Stdm$Flt$Comm$Regular"},
    {.designator = 409, .fromRateCase = 19, .preparation = "402", .title = "Marketing Mail Flat Non-Profit - Automation", .builder = "Stdm$Flt$019$NProf$Regular automation"},
    {.designator = 409, .fromRateCase = 19, .preparation = "403", .title = "Marketing Mail Flat Non-Profit - Non-Automation", .builder = "Stdm$Flt$019$NProf$Regular non-automation"},
    {.designator = 409, .fromRateCase = 19},
    {.designator = 409, .fromRateCase = 16, .preparation = "402", .title = "STDM Flat Non-Profit - Automation", .builder = "Stdm$Flt$016$NProf$Regular automation"},
    {.designator = 409, .fromRateCase = 16, .preparation = "403", .title = "STDM Flat Non-Profit - Non-Automation", .builder = "Stdm$Flt$016$NProf$Regular non-automation"},
    {.designator = 409, .fromRateCase = 16},
    {.designator = 409, .title = "STDM Flat Nonprofit - Carrier Route", .builder = "Stdm$Flt$NProf$Regular"},
    {.designator = 410, .title = "Marketing Mail Marketing Parcel - Commercial", .builder = "STDM$MktP$Comm",
     .titleFrom = 19, .olderTitle = "STDM Marketing Parcel - Commercial"},
    {.designator = 411, .title = "Marketing Mail Marketing Parcel - NonProfit", .builder = "STDM$MktP$NProf",
     .titleFrom = 19, .olderTitle = "STDM Marketing Parcel - NonProfit"},
    {.designator = 412, .title = "Marketing Mail Parcel - Nonprofit", .builder = "STDM$Prcl$NProf",
     .titleFrom = 19, .olderTitle = "STDM Parcel - Nonprofit"},
    {.designator = 501, .title = "Retail Gound", .builder = "StdPost$Retail", .titleFrom = 17, .olderTitle = "Standard Post"},
    {.designator = 502, .title = "Standard Post - Limited Overland Route", .builder = "StdPost$LOR"},
    {.designator = 503, .title = "Media Mail", .builder = "Media"},
    {.designator = 504, .title = "Library Mail", .builder = "Library"},
    {.designator = 505, .title = "Parcel Return Service - Destination Entry", .builder = "Parcel$ReturnService"},
    {.designator = 506, .title = "Parcel Return Service - Full Network", .builder = "Parcel$ReturnService$FullNet"},
    {.designator = 507, .preparation = "404", .title = "Parcel Select - Destination Entry - Machinable", .builder = "PrclSel$DestEntry", .kind = 395},
    {.designator = 507, .preparation = "405", .title = "Parcel Select - Destination Entry - Non-Machinable", .builder = "PrclSel$DestEntry", .kind = 396},
    {.designator = 507, .builder = "PrclSel$DestEntry"},
    {.designator = 508, .title = "Parcel Select - NDC Entry", .builder = "PrclSel$NdcPrst"},
    {.designator = 509, .title = "Parcel Select - ONDC Entry", .builder = "PrclSel$OndcPrst"},
    {.designator = 510, .title = "Parcel Select Ground", .builder = "PrclSel$NonPrst", .titleFrom = 17, .olderTitle = "Parcel Select - Non-Presort"},
    {.designator = 511, .title = "Parcel Select LightWeight - Machinable", .builder = "PrclSel$LiteMach"},
    {.designator = 512, .title = "Parcel Select LightWeight - Irregular", .builder = "PrclSel$LiteIrreg"},
    {.designator = 517, .title = "Parcel Select LightWeight", .builder = "PSLW$017$CommPrcl"},
    {.designator = 513, .title = "Bound Printed Matter - Nonpresort Flats", .builder = "BndPm$SingleFlat"},
    {.designator = 514, .title = "Bound Printed Matter - Nonpresort Parcels", .builder = "BndPm$SingleParcel"},
    {.designator = 515, .fromRateCase = 19, .title = kBpmPresortFlats, .builder = "BPM$Flat$019$PrstCarRt"},
    {.designator = 515, .fromRateCase = 16, .title = kBpmPresortFlats, .builder = "BPM$Flat$016$PrstCarRt"},
    {.designator = 515, .title = kBpmPresortFlats, .builder = "BPM$Flat$PrstCarRt"},
    {.designator = 516, .title = "Bound Printed Matter, CarRt/Presort Parcels", .builder = "BPM$Prcl$PrstCarRt"},
};
// clang-format on

}  // namespace

// Every designator ends with a row for any rate case and any preparation, so a query fails to find
// a choice only when its designator is not in the table. For 507 the preparations "404" and "405"
// share one builder and differ in title and kind, 395 or 396; another preparation reaches the
// third row, which has the same builder but no title and leaves the kind at 0 for the builder to
// set.
std::span<const TableChoice> tableChoices() {
    // The span takes its length from the array type, so a new row needs no count changed. Array
    // and texts have static storage, which keeps the span, pointers to its rows and the views in
    // them valid for the whole run.
    return kChoices;
}

}  // namespace qm::tariff::display
