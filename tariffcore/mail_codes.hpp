#pragma once
// The codes of the rate query group by name, the one home of each: the coded parameters
// (price types, mail classes, pieces, preparations, sort levels and entries, as the
// calculators send them; the field holds the code's digits), the weight units, the
// completion codes, the status and indicator bits and the table kinds. The engine, the calculators and
// their tests use these names instead of the bare numbers:
//
//   codeIs(q.I_MAILPIECE.raw(), piece::kParcel)
//   {.preparation = {prep::kMachinable}, .sort = {sort::kPresorted}, .column = "POSTAGE:..."}
//   if ((q.O_STATUSINDICATORSA & status::kNoPiecePrice) != 0) { show("N/A"); }

#include <array>
#include <cstdint>

namespace qm::tariff {

// H_COMPLETIONCODE: 1 on success, a negative code naming what was refused.
namespace result {
inline constexpr int32_t kSuccess = 1;
// Written by the calculators, not the engine: a success where every price exists (neither
// status bit 1 nor 2 set).
inline constexpr int32_t kSuccessAllPriced = 2;
inline constexpr int32_t kBadGroup = -1;
inline constexpr int32_t kNoRateCase = -2;
inline constexpr int32_t kBadWeight = -3;
inline constexpr int32_t kBadPriceType = -4;
inline constexpr int32_t kPriceTypeNotRated = -5;
inline constexpr int32_t kBadMailClass = -6;
inline constexpr int32_t kMailClassNotRated = -7;
inline constexpr int32_t kBadPiece = -8;
inline constexpr int32_t kPieceNotRated = -9;
inline constexpr int32_t kBadPreparation = -10;
inline constexpr int32_t kBadSort = -12;
inline constexpr int32_t kBadEntry = -14;
inline constexpr int32_t kBadZone = -16;
inline constexpr int32_t kDesignatorNotServed = -17;
inline constexpr int32_t kReadFailed = -18;
inline constexpr int32_t kBelowMinimumWeight = -19;
inline constexpr int32_t kAboveMaximumWeight = -20;
}  // namespace result

// Bits of O_STATUSINDICATORSA.
namespace status {
inline constexpr int32_t kNoPiecePrice = 1;  // the per-piece price does not exist
inline constexpr int32_t kNoPoundPrice = 2;  // the per-pound price does not exist
inline constexpr int32_t kDimensionalWeight = 4;
inline constexpr int32_t kBalloonWeight = 8;
inline constexpr int32_t kAgreementTried = 16;
inline constexpr int32_t kAgreementApplied = 32;
}  // namespace status

// Bits of I_BINARYINDICATORSA: what the caller says of the piece, one bit per option of the
// calculator.
namespace indicator_a {
inline constexpr int32_t kSundayDelivery = 2;
inline constexpr int32_t kDelivery1030 = 4;
inline constexpr int32_t kBalloon = 8;    // a parcel over 84 inches, rated at 20 pounds at least
inline constexpr int32_t kOversize = 16;  // a parcel over 108 inches
inline constexpr int32_t kPaidAtRetail = 32;  // a regional box paid at retail
inline constexpr int32_t kImpbNonCompliant = 64;
inline constexpr int32_t kFullService = 128;  // complies with Full-Service Intelligent Mail
inline constexpr int32_t kNonRectangular = 256;  // its volume counts at 0.785
inline constexpr int32_t kMetered = 512;
inline constexpr int32_t kStamped = 1024;
inline constexpr int32_t kIrregularSurcharge = 2048;
inline constexpr int32_t kDetachedLabel = 4096;  // a detached address label
inline constexpr int32_t kNonBarcoded = 8192;
inline constexpr int32_t kSpecialHandling = 16384;
inline constexpr int32_t kDetachedMarketingLabel = 32768;
inline constexpr int32_t kDirectContainer = 65536;
}  // namespace indicator_a

// Bits of I_BINARYINDICATORSB.
namespace indicator_b {
inline constexpr int32_t kGivenDimWeight = 2;  // IX_VOLUMETRICWEIGHT holds a dimensional weight
inline constexpr int32_t kGivenCubicTier = 4;  // IX_VOLUMETRICWEIGHT holds a cubic tier
inline constexpr int32_t kShowSplit = 0x10000000;  // show the split nonmachinable price
}  // namespace indicator_b

// Bits of the periodicals query's I_BINARYINDICATORSA (TYPPERIODQUERYDATA).
namespace period_indicator_a {
inline constexpr int32_t kScienceOfAgriculture = 1;
inline constexpr int32_t kAdvertising = 2;  // the advertising portion
inline constexpr int32_t kBarcoded = 4;
}  // namespace period_indicator_a

// I_WEIGHTCODE: the unit of I_WEIGHT.
namespace weight_code {
inline constexpr uint8_t kUndefined = 0;
inline constexpr uint8_t kNone = 1;
inline constexpr uint8_t kOunces = 2;
inline constexpr uint8_t kPounds = 3;
}  // namespace weight_code

// O_RATETBLQUEUETYPE: the kind of rate table, which names its layout. A caller sets
// kNoLayout on a new queue; the engine writes the kind of the rows it filled.
namespace table_kind {
inline constexpr int32_t kNoLayout = 380;
inline constexpr int32_t kFirst = 380;
inline constexpr int32_t kLast = 417;
}  // namespace table_kind

namespace price_type {
inline constexpr int kRetail = 101;
inline constexpr int kCommercial = 102;
inline constexpr int kCommercialBase = 103;
inline constexpr int kCommercialPlus = 104;
inline constexpr int kUnnamed105 = 105;
inline constexpr int kIncentive = 106;
inline constexpr int kGlobal = 107;
}  // namespace price_type

namespace mail_class {
inline constexpr int kFirstClassMail = 201;
inline constexpr int kFirstClassPackage = 202;
inline constexpr int kPriorityExpress = 203;
inline constexpr int kPriority = 204;
inline constexpr int kStandardRegular = 205;  // Marketing Mail in the newer rate cases
inline constexpr int kStandardNonprofit = 206;
inline constexpr int kMarketingRegular = 207;
inline constexpr int kMarketingNonprofit = 208;
inline constexpr int kMedia = 209;
inline constexpr int kLibrary = 210;
inline constexpr int kRetailGround = 211;  // Standard Post in the older rate cases
inline constexpr int kRetailGroundLor = 212;
inline constexpr int kParcelSelect = 213;
inline constexpr int kParcelSelectLightweight = 214;
inline constexpr int kBoundPrintedMatter = 215;
inline constexpr int kParcelReturn = 216;
// The classes of the periodicals entry; no family of the rate query serves them.
inline constexpr int kPeriodicalsPiecePound = 217;
inline constexpr int kPeriodicalsInCounty = 218;
inline constexpr int kPeriodicalsBundles = 219;
inline constexpr int kPeriodicalsContainers = 220;
inline constexpr int kGlobalExpressGuaranteed = 231;
inline constexpr int kExpressMailInternational = 232;
inline constexpr int kPriorityInternational = 233;
inline constexpr int kFirstClassInternational = 234;
inline constexpr int kFirstClassParcelInternational = 235;

// The domestic classes of the rate query, each served by a family, in code order.
inline constexpr std::array<int, 16> kRated = {kFirstClassMail,
                                               kFirstClassPackage,
                                               kPriorityExpress,
                                               kPriority,
                                               kStandardRegular,
                                               kStandardNonprofit,
                                               kMarketingRegular,
                                               kMarketingNonprofit,
                                               kMedia,
                                               kLibrary,
                                               kRetailGround,
                                               kRetailGroundLor,
                                               kParcelSelect,
                                               kParcelSelectLightweight,
                                               kBoundPrintedMatter,
                                               kParcelReturn};
}  // namespace mail_class

namespace piece {
inline constexpr int kLetter = 301;
inline constexpr int kCard = 302;
inline constexpr int kFlat = 303;
inline constexpr int kParcel = 304;
inline constexpr int kLargeEnvelope = 305;
inline constexpr int kFlatRateEnvelope = 306;
inline constexpr int kSmallFlatRateBox = 307;
inline constexpr int kMediumFlatRateBox = 308;
inline constexpr int kLargeFlatRateBox = 309;
inline constexpr int kLargeFlatRateBoxApoFpo = 310;
inline constexpr int kFlatRatePaddedEnvelope = 311;
inline constexpr int kFlatRateLegalEnvelope = 312;
inline constexpr int kRegionalBoxA = 313;
inline constexpr int kRegionalBoxB = 314;
inline constexpr int kRegionalBoxC = 315;
inline constexpr int kCubicEnvelope = 316;
inline constexpr int kCubicParcel = 317;
inline constexpr int kCriticalMailLetter = 318;
inline constexpr int kCriticalMailFlat = 319;
inline constexpr int kCriticalMailLetterSigned = 320;
inline constexpr int kCriticalMailFlatSigned = 321;
inline constexpr int kElectionMailLetter = 322;
inline constexpr int kPmodFullTrayBox = 323;
inline constexpr int kPmodHalfTrayBox = 324;
inline constexpr int kPmodEmmTrayBox = 325;
inline constexpr int kPmodFlatTubBox = 326;
inline constexpr int kPmodPallet = 327;
inline constexpr int kPmodFullGaylord = 328;
inline constexpr int kPmodHalfGaylord = 329;
inline constexpr int kSampleShowcase = 330;
inline constexpr int kSampleShowcaseBox1 = 331;
inline constexpr int kSampleShowcaseBox2 = 332;
inline constexpr int kSampleShowcaseBox3 = 333;
inline constexpr int kSampleShowcaseBox4 = 334;
inline constexpr int kSampleShowcaseBox5 = 335;
inline constexpr int kSampleShowcaseBox6 = 336;
inline constexpr int kKeysAndIds = 337;
inline constexpr int kMarketingParcel = 338;
inline constexpr int kCustomMarketMail = 339;
inline constexpr int kSimpleSamples = 340;  // the Simple Samples entry's own piece
inline constexpr int kResidualLetter = 341;
inline constexpr int kPeriodicalsBundle = 342;
inline constexpr int kPeriodicalsPallet = 344;
}  // namespace piece

namespace prep {
inline constexpr int kNone = 401;
inline constexpr int kAutomation = 402;
inline constexpr int kNonautomation = 403;
inline constexpr int kMachinable = 404;
inline constexpr int kNonmachinable = 405;
inline constexpr int kIrregular = 406;
inline constexpr int kPresorted = 407;
inline constexpr int kNonPresorted = 408;
inline constexpr int kCarrierRoute = 409;
inline constexpr int kFssPresort = 410;
inline constexpr int kFssCarrierRoute = 411;
}  // namespace prep

namespace sort {
inline constexpr int kCarrierRouteSaturation = 501;
inline constexpr int kCarrierRouteHighDensity = 502;
inline constexpr int kCarrierRouteBasic = 503;
inline constexpr int kCarrierRouteHighDensityPlus = 504;
inline constexpr int kCarrierRouteFiveDigit = 505;
inline constexpr int kSinglePiece = 506;
inline constexpr int kPresorted = 507;
inline constexpr int kBasic = 508;
inline constexpr int kFiveDigit = 509;
inline constexpr int kThreeDigit = 510;
inline constexpr int kAadc = 511;
inline constexpr int kMixedAadc = 512;
inline constexpr int kAdc = 513;
inline constexpr int kMixedAdc = 514;
inline constexpr int kNdc = 515;
inline constexpr int kMixedNdc = 516;
inline constexpr int kScf = 517;
inline constexpr int kThreeDigitScf = 518;
inline constexpr int kFirm = 519;
inline constexpr int kCarrierRoutePeriodicals = 520;
inline constexpr int kResidualSinglePiece = 521;
inline constexpr int kCarrierRouteEddm = 522;
inline constexpr int kCarrierRouteHighDensityPlusFssFacility = 523;
inline constexpr int kCarrierRouteHighDensityPlusFssScheme = 524;
inline constexpr int kCarrierRouteHighDensityFssFacility = 525;
inline constexpr int kCarrierRouteHighDensityFssScheme = 526;
inline constexpr int kCarrierRouteBasicFssFacility = 527;
inline constexpr int kCarrierRouteBasicFssScheme = 528;
inline constexpr int kFssFacility = 529;
inline constexpr int kFssScheme = 530;
inline constexpr int kFiveDigitFssPallet = 531;
inline constexpr int kFiveDigitFssOther = 532;
inline constexpr int kFiveDigitFssFacility = 533;
inline constexpr int kFiveDigitFssScheme = 534;
inline constexpr int kFssFacilityContainer = 535;
inline constexpr int kFssSchemeContainer = 536;
inline constexpr int kCarrierRouteBasicBundles = 537;
inline constexpr int kFss = 538;
inline constexpr int kCarrierRouteHighDensityBasicBundles = 539;
inline constexpr int kPlusOne = 540;
}  // namespace sort

namespace entry {
inline constexpr int kNone = 601;  // origin entry
inline constexpr int kDndc = 602;
inline constexpr int kDscf = 603;
inline constexpr int kDdu = 604;
inline constexpr int kOndc = 605;
inline constexpr int kOscf = 606;
inline constexpr int kRndc = 607;
inline constexpr int kRscf = 608;
inline constexpr int kRdu = 609;
inline constexpr int kDasf = 610;
inline constexpr int kDadc = 611;
inline constexpr int kDfss = 612;
inline constexpr int kOtherThanDdu = 613;
}  // namespace entry

}  // namespace qm::tariff
