/*
 * Defines compile-time constants in four separate sets: two sets of service bits, one set of work
 * bits and one set of plain item numbers. The sets reuse names with different values, so a
 * constant has meaning only against the field of its own namespace: kCertified is 0x400 in input,
 * 0x2000 in svc and 41 in item. The three bit sets share the type int32_t, so the compiler does
 * not notice when one is tested against another's field. The combined masks are built from the
 * single bits, and a non-zero AND with one means that at least one of its services is set.
 */
#pragma once
// The one vocabulary of extra-service bits: what the caller asks for (I_EXSVC_INPUTINDICATORS,
// also the availability bits of O_EXSVC_AVAILINPUTSERVICES), the service combinations the rules
// request and the setup allows (W_EXSVC_REQUESTEDSERVICES, W_EXSVC_ALLOWEDSERVICES), the work
// bits of W_BINARYWORKINDICATORS, and the item codes the extras list carries.

#include <cstdint>

namespace qm::tariff::extras {

// I_EXSVC_INPUTINDICATORS, one bit per check box of the calculator.
namespace input {
inline constexpr int32_t kTrackingRetail = 0x1;
inline constexpr int32_t kTrackingElectronic = 0x2;
inline constexpr int32_t kSignConfRetail = 0x4;
inline constexpr int32_t kSignConfElectronic = 0x8;
// Up to 0x8 the input and svc bits agree; from here on they part. 0x10 is the paper return receipt
// in input but signature confirmation with restricted delivery in svc, so input bits cannot be
// copied across.
inline constexpr int32_t kReturnReceiptPaper = 0x10;
inline constexpr int32_t kReturnReceiptElectronic = 0x20;
inline constexpr int32_t kReturnReceiptMerchandise = 0x40;
inline constexpr int32_t kAdultSignature = 0x80;
// A bit of its own only here. In svc restricted delivery is part of a combination: the input pair
// kCertified | kRestrictedDelivery is 0x500, while the matching combination kCertifiedRd is
// 0x4000.
inline constexpr int32_t kRestrictedDelivery = 0x100;
inline constexpr int32_t kFragile = 0x200;
inline constexpr int32_t kCertified = 0x400;
inline constexpr int32_t kRegistered = 0x800;
inline constexpr int32_t kInsured = 0x1000;
inline constexpr int32_t kBulkInsurance = 0x2000;
inline constexpr int32_t kCod = 0x4000;
inline constexpr int32_t kNonstandardFee = 0x8000;
inline constexpr int32_t kTrackingPlus = 0x10000;
// Availability only: the declared-value and the COD-amount entries apply.
inline constexpr int32_t kDeclaredValue = 0x4000000;
// The same value as svc::kCod, with another meaning.
inline constexpr int32_t kCodAmount = 0x8000000;

inline constexpr int32_t kTracking = kTrackingRetail | kTrackingElectronic;
inline constexpr int32_t kSignConf = kSignConfRetail | kSignConfElectronic;
// Leaves out the merchandise return receipt, 0x40, which has to be tested separately; the mask of
// the same name in svc does likewise.
inline constexpr int32_t kReturnReceipt = kReturnReceiptPaper | kReturnReceiptElectronic;
inline constexpr int32_t kAnyInsurance = kInsured | kBulkInsurance;
}  // namespace input

// Service combinations (RD: with Restricted Delivery).
namespace svc {
inline constexpr int32_t kTrackingRetail = 0x1;
inline constexpr int32_t kTrackingElectronic = 0x2;
inline constexpr int32_t kSignConfRetail = 0x4;
inline constexpr int32_t kSignConfElectronic = 0x8;
inline constexpr int32_t kSignConfRetailRd = 0x10;
inline constexpr int32_t kSignConfElectronicRd = 0x20;
inline constexpr int32_t kReturnReceiptPaper = 0x40;
inline constexpr int32_t kReturnReceiptElectronic = 0x80;
inline constexpr int32_t kReturnReceiptMerchandise = 0x100;
inline constexpr int32_t kAdultSignature = 0x200;
inline constexpr int32_t kAdultSignatureRd = 0x400;
inline constexpr int32_t kFragile = 0x1000;
inline constexpr int32_t kCertified = 0x2000;
inline constexpr int32_t kCertifiedRd = 0x4000;
// One bit stands for both services together, so neither kCertified nor kAdultSignature matches it;
// use kCertifiedAll to catch it.
inline constexpr int32_t kCertifiedAdult = 0x8000;
inline constexpr int32_t kCertifiedAdultRd = 0x10000;
inline constexpr int32_t kRegistered = 0x20000;
inline constexpr int32_t kRegisteredRd = 0x40000;
inline constexpr int32_t kRegisteredValue = 0x80000;
inline constexpr int32_t kRegisteredValueRd = 0x100000;
inline constexpr int32_t kRegisteredCod = 0x200000;
inline constexpr int32_t kRegisteredCodRd = 0x400000;
inline constexpr int32_t kInsured = 0x800000;
inline constexpr int32_t kInsuredRd = 0x1000000;
inline constexpr int32_t kInsuredAdult = 0x2000000;
inline constexpr int32_t kInsuredAdultRd = 0x4000000;
inline constexpr int32_t kCod = 0x8000000;
inline constexpr int32_t kCodRd = 0x10000000;
inline constexpr int32_t kNonstandardFee = 0x20000000;
// Bit 30, the highest below the sign bit of int32_t. A further combination would need an unnamed
// lower bit such as 0x800, or a wider type.
inline constexpr int32_t kTrackingPlus = 0x40000000;

inline constexpr int32_t kTracking = kTrackingRetail | kTrackingElectronic;
inline constexpr int32_t kSignConfPlain = kSignConfRetail | kSignConfElectronic;
inline constexpr int32_t kSignConfRestricted = kSignConfRetailRd | kSignConfElectronicRd;
inline constexpr int32_t kSignConf = kSignConfPlain | kSignConfRestricted;
inline constexpr int32_t kReturnReceipt = kReturnReceiptPaper | kReturnReceiptElectronic;
// Adult signature on its own, 0x600. The certified and insured combinations with adult signature
// belong to kCertifiedAll and kInsuredAll.
inline constexpr int32_t kAdult = kAdultSignature | kAdultSignatureRd;
inline constexpr int32_t kCertifiedAll =
    kCertified | kCertifiedRd | kCertifiedAdult | kCertifiedAdultRd;
inline constexpr int32_t kRegisteredPlain = kRegistered | kRegisteredRd;
inline constexpr int32_t kRegisteredWithValue = kRegisteredValue | kRegisteredValueRd;
inline constexpr int32_t kRegisteredLead = kRegisteredPlain | kRegisteredWithValue;
inline constexpr int32_t kRegisteredCodAll = kRegisteredCod | kRegisteredCodRd;
// Built in layers: plain 0x60000 and with value 0x180000 make the lead mask 0x1E0000, and the COD
// pair 0x600000 completes it to 0x7E0000.
inline constexpr int32_t kRegisteredAll = kRegisteredLead | kRegisteredCodAll;
inline constexpr int32_t kInsuredPlain = kInsured | kInsuredRd;
inline constexpr int32_t kInsuredWithAdult = kInsuredAdult | kInsuredAdultRd;
inline constexpr int32_t kInsuredAll = kInsuredPlain | kInsuredWithAdult;
// Does not cover registered COD, which is in kRegisteredCodAll.
inline constexpr int32_t kCodAll = kCod | kCodRd;
}  // namespace svc

// W_BINARYWORKINDICATORS: what the extras of one rating have already priced or decided.
namespace work {
// Written in decimal, but still single bits: 32 is 0x20 and 1024 is 0x400. A new one must be a
// power of two.
inline constexpr int32_t kRestrictedPriced = 32;
inline constexpr int32_t kAdultSignaturePriced = 64;
inline constexpr int32_t kSignConfPriced = 128;
inline constexpr int32_t kTrackingCovered = 256;
inline constexpr int32_t kInsurancePriced = 512;
inline constexpr int32_t kBulkInsurance = 1024;
}  // namespace work

// Item codes of the extras list, shared with the calculators.
namespace item {
// Item codes are consecutive numbers, not bits, and must be compared for equality: 30 | 31 is
// simply 31.
inline constexpr int16_t kRegistered = 30;
inline constexpr int16_t kRegisteredValue = 31;
inline constexpr int16_t kRegisteredHandling = 32;
inline constexpr int16_t kRegisteredCod = 33;
inline constexpr int16_t kRestrictedDelivery = 34;
inline constexpr int16_t kInsurance50Included = 35;
inline constexpr int16_t kInsurance100Included = 36;
inline constexpr int16_t kReturnReceiptPaper = 37;
inline constexpr int16_t kReturnReceiptElectronic = 38;
inline constexpr int16_t kSignConfRetail = 39;
inline constexpr int16_t kSignConfElectronic = 40;
inline constexpr int16_t kCertified = 41;
inline constexpr int16_t kAdultSignature = 42;
inline constexpr int16_t kAdultSignatureRd = 43;
inline constexpr int16_t kInsurance = 44;
inline constexpr int16_t kBulkInsuranceDiscount = 45;
inline constexpr int16_t kReturnReceiptMerchandise = 46;
inline constexpr int16_t kFragile = 47;
inline constexpr int16_t kCod = 48;
inline constexpr int16_t kTrackingRetail = 49;
inline constexpr int16_t kTrackingElectronic = 50;
inline constexpr int16_t kFirstNonstandard = 51;
// The numbers 51 to 62 lie between the two starting codes, so a new single code cannot just
// continue after 50.
inline constexpr int16_t kFirstTrackingPlus = 63;
}  // namespace item

}  // namespace qm::tariff::extras
