#pragma once
// The two compressed file forms of the XML library, QMZ and QMX: a packed body (codec.hpp),
// a trailer that names the form and states the length, the body and trailer XOR-ed with a
// key stream, and for QMX an end tag left as it is.
//
//   QMZ: body | CR LF "QMZ_v01.01_" | length of body+trailer, 10 digits left-justified, blanks
//   QMX: body | CR LF "**QMX_v01.01_" | length of body+trailer, 12 digits, leading zeros | end tag
//
// The key stream is a format constant that keeps the form from being read as plain text; it
// protects nothing. Its constants, like the trailers, are fixed for good: forms written by
// one installation must read in another.
//
//   Bytes form = qm::compress::seal(qm::compress::kQmz, body);
//   std::optional<Bytes> body = qm::compress::open(qm::compress::kQmz, form);
//
// Every function is safe to call from any thread at once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/compress/codec.hpp"

namespace qm::compress {

// One step: state - 1; below `lower` it restarts; then OR and AND masks; the key byte is the
// low 8 bits of the state. Every pass starts from the seed, so a key byte depends only on its
// position and one pass both scrambles and unscrambles.
struct KeyStream {
    uint8_t seed;
    uint8_t lower;
    uint8_t restart;
    uint8_t orMask;
    uint8_t andMask;
};

class KeyGenerator {
  public:
    explicit KeyGenerator(const KeyStream& k) : k_(k), state_(k.seed) {}
    uint8_t next();

  private:
    KeyStream k_;
    int32_t state_;
};

struct FormLayout {
    std::string_view tag;  // CR LF and the form's name, first in the trailer
    size_t numberWidth;    // digits of the length field
    char numberFill;       // '0': leading zeros; ' ': left-justified, blank-padded
    KeyStream key;
    std::string_view endTag;  // after the trailer, not scrambled; empty for none

    size_t trailerSize() const { return tag.size() + numberWidth; }
    size_t overhead() const { return trailerSize() + endTag.size(); }
};

// QMZ: one bit set (0x80) and one bit cleared (0x10) in a one-byte counter. The set bit is the
// top one, so the counter sweeps a wide band before it restarts; with a low bit it would cycle
// through a handful of values.
inline constexpr FormLayout kQmz{"\r\nQMZ_v01.01_", 10, ' ', {0xE7, 0x8B, 0xFD, 0x80, 0xEF}, ""};
inline constexpr FormLayout kQmx{"\r\n**QMX_v01.01_",
                                 12,
                                 '0',
                                 {0xC5, 0x9B, 0xF7, 0x80, 0xFB},
                                 std::string_view("\x0D\x08\x02\x08\x13\x08\x27\x08", 8)};

// XORs the bytes with the layout's key stream from its first byte.
void scramblePass(const KeyStream& key, std::span<uint8_t> bytes);

// The body followed by the trailer (and end tag), scrambled. Empty when memory runs out.
std::optional<Bytes> seal(const FormLayout& form, std::span<const uint8_t> body);

// True when the form ends with the layout's end tag (always true for a layout without one).
bool hasEndTag(const FormLayout& form, std::span<const uint8_t> bytes);

// The body of a form: refused (empty) when the form is shorter than its trailer, lacks its end
// tag, or its unscrambled trailer holds another tag or a length other than its own.
std::optional<Bytes> open(const FormLayout& form, std::span<const uint8_t> bytes);

}  // namespace qm::compress
