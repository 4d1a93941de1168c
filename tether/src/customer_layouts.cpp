/*
 * Describes the customer, version and details tables as field lists for the table library. The
 * customer layouts and the details group all come from layoutFields, whose arguments supply what
 * differs between them: the version fields, the changed widths and the size of the reserved space.
 * Each schema is a static inside its function, built on the first call and handed out by reference
 * until the program ends.
 */
#include "tether/src/customer_layouts.hpp"

#include <vector>

namespace qm::tether {
namespace {

using tps::blob;
using tps::byt;
using tps::Field;
using tps::lng;
using tps::str;

// The fields every layout has in this order, with the widths that changed between layouts.
struct Widths {
    int state;
    int phone;
    int postmasterPhone;
};

// The postmaster's telephone has a width of its own because layout 3 gives it 14 characters and
// the other numbers 20. The contacts then take 140 + 140 + 64 = 344 bytes, against 300 in the
// older layouts.
std::vector<Field> contacts(const Widths& w) {
    return {str("CONTACT", 40),
            str("PHONE", w.phone),
            str("EXTENSION", 10),
            str("FAX", w.phone),
            str("EMAILADDRESS", 50),
            str("PURCHASECONTACT", 40),
            str("PURCHASEPHONE", w.phone),
            str("PURCHASEEXTENSION", 10),
            str("PURCHASEFAX", w.phone),
            str("PURCHASEEMAILADDRESS", 50),
            str("POSTMASTERCONTACT", 40),
            str("POSTMASTERPHONE", w.postmasterPhone),
            str("POSTMASTEREXTENSION", 10)};
}

// withVersion: the layout starts with VERSIONNO and carries HAVENODUNSNO and BINARYFLAGS.
std::vector<Field> layoutFields(bool withVersion, const Widths& w, int reserved) {
    // Fields are pushed in the order they have in the stored record, so moving or resizing one
    // here no longer fits files already written.
    std::vector<Field> f;
    if (withVersion) {
        f.push_back(byt("VERSIONNO"));
    }
    for (Field x : {str("COMPANY", 40), str("ADD1", 40), str("ADD2", 40), str("CITY", 30),
                    str("STATE", w.state), str("ZIP", 14), byt("ISFOREIGNCOUNTRY"),
                    str("FOREIGNCOUNTRY", 20), byt("USPSFACILITY")}) {
        f.push_back(x);
    }
    if (withVersion) {
        f.push_back(byt("HAVENODUNSNO"));
    }
    f.push_back(str("DANDBNO", 9));
    if (withVersion) {
        f.push_back(lng("BINARYFLAGS"));
    }
    f.push_back(blob("RESERVED", reserved));
    for (Field x : contacts(w)) {
        f.push_back(x);
    }
    return f;
}

tps::TableSchema customerTable(std::string prefix, std::vector<Field> fields) {
    return {.name = "CustomerInfo",
            .prefix = std::move(prefix),
            .fields = std::move(fields),
            .key = {}};
}

}  // namespace

const tps::TableSchema& customerLayout() {
    static const tps::TableSchema s = [] {
        std::vector<Field> f =
            layoutFields(true, {.state = 20, .phone = 20, .postmasterPhone = 14}, 37);
        // The memo belongs to layout 3 alone; it is added here so that neither the older layouts
        // nor the details group receives it.
        f.push_back(tps::varblob("COMMENTS"));
        return customerTable("CUS", std::move(f));
    }();
    return s;
}

const tps::TableSchema& customerLayout2() {
    static const tps::TableSchema s = customerTable(
        "CU02", layoutFields(true, {.state = 2, .phone = 10, .postmasterPhone = 10}, 26));
    return s;
}

const tps::TableSchema& customerLayout1() {
    // Without the two version bytes and the four of BINARYFLAGS the record is 529 - 6 = 523 bytes.
    static const tps::TableSchema s = customerTable(
        "CU01", layoutFields(false, {.state = 2, .phone = 10, .postmasterPhone = 10}, 26));
    return s;
}

const tps::TableSchema& versionLayout() {
    static const tps::TableSchema s{
        .name = "CustInfoVersionCtrl",
        .prefix = "CIVC",
        .fields = {byt("VERSIONNUMBER"), str("DLLVERSIONMSG", 40), lng("DATESTAMP"),
                   lng("TIMESTAMP"), str("PROGRAMNAME", 100)},
        .key = {}};
    return s;
}

const tps::TableSchema& detailsLayout() {
    static const tps::TableSchema s = [] {
        std::vector<Field> f =
            layoutFields(true, {.state = 20, .phone = 20, .postmasterPhone = 14}, 0);
        // The group has no reserved space at all, so the size of 0 passed above never matters.
        std::erase_if(f, [](const Field& x) { return x.name == "RESERVED"; });
        // Second place, right after VERSIONNO, which layoutFields puts first when withVersion is
        // true. The group comes to 602 - 37 + 4 = 569 bytes.
        f.insert(f.begin() + 1, lng("GROUPSIZE"));
        return tps::TableSchema{.name = "GCI", .prefix = "GCI", .fields = std::move(f), .key = {}};
    }();
    return s;
}

}  // namespace qm::tether
