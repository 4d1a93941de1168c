/*
 * Converts between the packed bytes of one row and typed values. The constructor works out each
 * field's byte offset once; getters and setters then find a field by index, check it with valid()
 * and branch on its type. Access by name goes through need(), whose -1 for an unknown name fails
 * that same check. Held-beside values bypass the packed buffer and live in held_ at the field's
 * own index. The detail functions write a value straight into a field's bytes, so they work
 * without a Record and do no index check.
 */
#include "platform/tps/record.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/hooks.hpp"

namespace qm::tps {

namespace {

bool isInteger(FieldType t) {
    return t == FieldType::Long || t == FieldType::Short || t == FieldType::Byte;
}

// Assembled by shifts, so neither the host's byte order nor the alignment of p matters. SHORT and
// LONG pass through a signed type of their own width to extend the sign, BYTE does not: FE FF as a
// SHORT is -2, FE as a BYTE is 254. Any other type would be read as four bytes, so callers test
// isInteger first.
std::int64_t readInt(const char* p, FieldType t) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    switch (t) {
        case FieldType::Byte:
            return u[0];
        case FieldType::Short:
            return static_cast<std::int16_t>(static_cast<std::uint16_t>(u[0] | (u[1] << 8)));
        default: {
            const std::uint32_t v =
                static_cast<std::uint32_t>(u[0]) | (static_cast<std::uint32_t>(u[1]) << 8) |
                (static_cast<std::uint32_t>(u[2]) << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
            return static_cast<std::int32_t>(v);
        }
    }
}

// Stores the low bytes: a value too wide for the field wraps around.
void writeInt(char* p, int width, std::int64_t v) {
    // Unsigned, so that the shifts below bring in zeros. 70000 is 0x11170; a SHORT keeps the bytes
    // 70 11 and reads back as 4464.
    auto u = static_cast<std::uint64_t>(v);
    if constexpr (std::endian::native == std::endian::little) {
        switch (width) {  // the widths of REAL, LONG and SHORT, stored as such
            case 8:
                std::memcpy(p, &u, 8);
                return;
            case 4:
                std::memcpy(p, &u, 4);
                return;
            case 2:
                std::memcpy(p, &u, 2);
                return;
            default:
                break;
        }
    }
    // Reached for a width of 1 on a little-endian host, and for every width elsewhere; low byte
    // first.
    for (int i = 0; i < width; ++i) {
        p[i] = static_cast<char>(u & 0xFF);
        u >>= 8;
    }
}

double readReal(const char* p) {
    std::uint64_t bits = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&bits, p, sizeof bits);
    } else {
        // From the last byte down, because the stored number has its highest byte at p[7].
        for (int i = 7; i >= 0; --i) {
            bits = (bits << 8) | static_cast<unsigned char>(p[i]);
        }
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void writeReal(char* p, double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    // The bit pattern goes through writeInt to get the same little-endian order as the integers;
    // no bit changes on the way.
    writeInt(p, 8, static_cast<std::int64_t>(bits));
}

// Truncates toward zero; out of range values are held at the ends, NaN is 0.
std::int64_t truncateReal(double d) {
    // Tested first: NaN fails both comparisons below and would reach the cast, which is undefined
    // for it.
    if (std::isnan(d)) {
        return 0;
    }
    constexpr double lo = static_cast<double>(std::numeric_limits<std::int64_t>::min());
    constexpr double hi = 9.2233720368547748e18;  // first double above the int64 range
    if (d <= lo) {
        return std::numeric_limits<std::int64_t>::min();
    }
    // The largest int64 has no exact double, so the test is against 2^63 itself, with >= because
    // that value no longer fits.
    if (d >= hi) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(std::trunc(d));
}

// Holds at the ends where writeInt wraps. A REAL of 3e9 read by getLong gives 2147483647, while
// the same 3e9 set into a LONG field is stored as -1294967296.
std::int32_t toInt32(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v < lo ? lo : v > hi ? hi : v);
}

// The leading number of a text; a text that does not start with one is 0.
double parseNumber(std::string_view s) {
    // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over here; it
    // stops at the first character that cannot continue the number. "  +12.5kg" gives 12.5, while
    // text out of double's range, such as "1e999", gives 0.
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') {
        ++b;
    }
    if (b < s.size() && s[b] == '+') {
        ++b;
    }
    double d = 0;
    const auto r = std::from_chars(s.data() + b, s.data() + s.size(), d);
    return r.ec == std::errc{} ? d : 0.0;
}

std::string formatInt(std::int64_t v) {
    return std::to_string(v);
}

std::string formatReal(double d) {
    // The shortest form that reads back as the same double needs at most 24 characters, so the
    // call cannot run out of room and its error code is not looked at.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

}  // namespace

Record::Record(TableSchema schema)
    : Record(std::make_shared<const TableSchema>(std::move(schema))) {}

Record::Record(std::shared_ptr<const TableSchema> schema) {
    auto layout = std::make_shared<Layout>();
    layout->schema = std::move(schema);
    const std::vector<Field>& fields = layout->schema->fields;
    layout->offsets.reserve(fields.size());
    int offset = 0;
    // Each offset is the sum of the widths before it: widths 4, 10 and 2 give offsets 0, 4 and 14
    // and a record of 16 bytes. A held-beside field has width 0 and so shares its offset with the
    // field after it.
    for (const Field& f : fields) {
        layout->offsets.push_back(offset);
        offset += f.width;
    }
    layout_ = std::move(layout);
    bytes_.assign(static_cast<size_t>(offset), '\0');
    held_.resize(fields.size());
    // Must come last: clear() reads layout_ and writes into bytes_ and held_, which need their
    // full size by then.
    clear();
}

bool Record::assign(std::string_view packed) {
    if (packed.size() != bytes_.size()) {
        return false;
    }
    // Only the packed bytes change; held-beside values stay those of the row before until they are
    // set or cleared.
    bytes_.assign(packed);
    return true;
}

void Record::clear() {
    for (int i = 0; i < fieldCount(); ++i) {
        const Field& f = field(i);
        std::memset(fieldData(i), f.type == FieldType::String ? ' ' : '\0',
                    static_cast<size_t>(f.width));
        held_[static_cast<size_t>(i)].clear();
    }
}

int Record::need(std::string_view name) const {
    const int i = index(name);
    if (i < 0) {
        // Only a look-up by name is reported; a bad index passed directly is ignored silently.
        rt::debugOut("qm::tps: table " + schema().name + " has no field " + std::string(name));
    }
    return i;
}

bool Record::valid(int field) const {
    return field >= 0 && field < fieldCount();
}

// No range check here or in fieldData: the index must already be valid. The view points into
// bytes_, so a later set of the field shows through it.
std::string_view Record::fieldBytes(int i) const {
    return {bytes_.data() + layout_->offsets[static_cast<size_t>(i)],
            static_cast<size_t>(field(i).width)};
}

char* Record::fieldData(int i) {
    return bytes_.data() + layout_->offsets[static_cast<size_t>(i)];
}

std::string Record::getString(int i) const {
    if (!valid(i)) {
        return {};
    }
    const FieldType t = field(i).type;
    if (t == FieldType::VarBlob) {
        return held_[static_cast<size_t>(i)];
    }
    if (isInteger(t)) {
        return formatInt(readInt(fieldBytes(i).data(), t));
    }
    if (t == FieldType::Real) {
        return formatReal(readReal(fieldBytes(i).data()));
    }
    return rt::clip(fieldBytes(i));
}

std::int32_t Record::getLong(int i) const {
    if (!valid(i)) {
        return 0;
    }
    const FieldType t = field(i).type;
    if (isInteger(t)) {
        // Nothing is lost: the widest integer field has four bytes.
        return static_cast<std::int32_t>(readInt(fieldBytes(i).data(), t));
    }
    // Text and REAL both go through double, so a STRING holding "12.9" gives 12.
    return toInt32(truncateReal(getReal(i)));
}

double Record::getReal(int i) const {
    if (!valid(i)) {
        return 0.0;
    }
    const FieldType t = field(i).type;
    if (t == FieldType::Real) {
        return readReal(fieldBytes(i).data());
    }
    if (isInteger(t)) {
        return static_cast<double>(readInt(fieldBytes(i).data(), t));
    }
    // Left are the text-like kinds, for which getString never calls back into getReal.
    return parseNumber(getString(i));
}

std::string Record::getBytes(int i) const {
    if (!valid(i)) {
        return {};
    }
    if (field(i).type == FieldType::VarBlob) {
        return held_[static_cast<size_t>(i)];
    }
    return std::string(fieldBytes(i));
}

// Both arguments are callables so that only the needed conversion runs: the text form is built
// just for a held-beside field, and put never sees one.
template <class Held, class Put>
void Record::setField(int i, const Held& held, const Put& put) {
    if (!valid(i)) {
        return;
    }
    if (field(i).type == FieldType::VarBlob) {
        held_[static_cast<size_t>(i)] = held();
        return;
    }
    put(field(i), fieldData(i));
}

void Record::setString(int i, std::string_view v) {
    setField(
        i, [v] { return std::string(v); },
        [v](const Field& f, char* at) { detail::putString(f, at, v); });
}

void Record::setLong(int i, std::int32_t v) {
    setField(
        i, [v] { return formatInt(v); },
        [v](const Field& f, char* at) { detail::putLong(f, at, v); });
}

void Record::setReal(int i, double v) {
    setField(
        i, [v] { return formatReal(v); },
        [v](const Field& f, char* at) { detail::putReal(f, at, v); });
}

namespace detail {

void putString(const Field& f, char* at, std::string_view v) {
    switch (f.type) {
        case FieldType::String:
        case FieldType::Blob:
            rt::putPadded(at, static_cast<size_t>(f.width), v);
            return;
        case FieldType::VarBlob:
            return;
        case FieldType::Real:
            writeReal(at, parseNumber(v));
            return;
        default:
            // Text reaches an integer field by way of double: the fraction is dropped, the value
            // held to the int64 range, and then its low bytes are stored.
            writeInt(at, f.width, truncateReal(parseNumber(v)));
            return;
    }
}

void putLong(const Field& f, char* at, std::int32_t v) {
    if (isInteger(f.type)) {
        writeInt(at, f.width, v);
    } else if (f.type == FieldType::Real) {
        writeReal(at, v);
    } else {
        // Integer and REAL fields are already dealt with, so putString takes the text as it is and
        // does not parse it back.
        putString(f, at, formatInt(v));
    }
}

void putReal(const Field& f, char* at, double v) {
    if (f.type == FieldType::Real) {
        writeReal(at, v);
    } else if (isInteger(f.type)) {
        writeInt(at, f.width, truncateReal(v));
    } else {
        putString(f, at, formatReal(v));
    }
}

}  // namespace detail

void Record::setBytes(int i, std::string_view v) {
    if (!valid(i)) {
        return;
    }
    const Field& f = field(i);
    if (f.type == FieldType::VarBlob) {
        held_[static_cast<size_t>(i)] = std::string(v);
        return;
    }
    if (f.type == FieldType::String) {
        rt::putPadded(fieldData(i), static_cast<size_t>(f.width), v);
        return;
    }
    // Raw bytes, not a conversion: "1" set into a LONG stores 31 00 00 00, which reads back as 49.
    // The rest of the field is zeroed so that nothing of a longer old value remains.
    const size_t n = std::min(v.size(), static_cast<size_t>(f.width));
    std::memcpy(fieldData(i), v.data(), n);
    std::memset(fieldData(i) + n, '\0', static_cast<size_t>(f.width) - n);
}

// The source's type picks the getter, so the value leaves other without loss, and the setter then
// converts it to this field's type. Fields without a namesake keep their value. Group and
// held-beside sources are copied as raw bytes, even into a numeric field.
void Record::assignFieldsFrom(const Record& other) {
    for (int i = 0; i < fieldCount(); ++i) {
        const int j = other.index(field(i).name);
        if (j < 0) {
            continue;
        }
        const FieldType from = other.field(j).type;
        if (from == FieldType::Real) {
            setReal(i, other.getReal(j));
        } else if (isInteger(from)) {
            setLong(i, other.getLong(j));
        } else if (from == FieldType::String) {
            setString(i, other.getString(j));
        } else {
            setBytes(i, other.getBytes(j));
        }
    }
}

}  // namespace qm::tps
