#pragma once
// cSplitString: cuts a text into words at blanks, hands out words by number (from 1) and joins
// runs of words back together. Only the blank (code 32) separates words; tabs, commas and
// dashes are part of a word. One object belongs to one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.hpp"

namespace qm::common {

class cSplitString {
  public:
    // Word numbers, positions and lengths are 16-bit: at most this many characters of a text
    // are split (the rest is not looked at).
    static constexpr size_t kMaxText = 32767;

    cSplitString() = default;

    // Number of words held.
    int16_t NF() const;
    // Replaces the words by those of `source`; upper-cased when makeUpper is not 0.
    void Split(std::string_view source, int32_t makeUpper);
    // Appends the wordLen characters of `source` from 1-based position wordBeg as one word.
    // Characters outside the text are not there; when none is left, nothing is added.
    void AddWord(int16_t wordBeg, int16_t wordLen, std::string_view source, int32_t makeUpper);
    // Word number wordNo exactly as long as it is; empty when there is no such word.
    std::string GetWord(int16_t wordNo) const;
    // Writes words fromWord..toWord joined by single blanks into the `capacity` bytes at
    // `result`, blank-padded. A word that would bring the running count (each word's length
    // plus one) above the capacity is left out, with every later one. Out-of-range numbers or
    // fromWord > toWord leave the field all blanks.
    void Recombine(char* result, size_t capacity, int16_t fromWord, int16_t toWord) const;
    template <size_t N>
    void Recombine(rt::FixedText<N>& result, int16_t fromWord, int16_t toWord) const {
        Recombine(result.data(), N, fromWord, toWord);
    }
    // Releases every word.
    void FreeQueue();

  private:
    std::vector<std::string> words_;
};

}  // namespace qm::common
