/*
 * Cuts a text at blanks into a list of words and gives them back singly or joined. Split empties
 * the list, finds each run of non-blanks and passes its 1-based position and length to AddWord,
 * which copies the word and upper-cases it on request. GetWord and Recombine read that list by
 * number.
 */
#include "common/split_string.hpp"

#include <algorithm>

#include "platform/runtime/text.hpp"

namespace qm::common {

int16_t cSplitString::NF() const {
    return static_cast<int16_t>(words_.size());
}

void cSplitString::Split(std::string_view source, int32_t makeUpper) {
    FreeQueue();
    // The cut at kMaxText keeps begin + 1 and each word's length within int16_t.
    const std::string_view text = source.substr(0, std::min(source.size(), kMaxText));
    size_t length = text.size();
    while (length > 0 && text[length - 1] == ' ') {
        --length;
    }
    size_t i = 0;
    while (i < length) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const size_t begin = i;
        while (i < length && text[i] != ' ') {
            ++i;
        }
        AddWord(static_cast<int16_t>(begin + 1), static_cast<int16_t>(i - begin), text, makeUpper);
    }
}

void cSplitString::AddWord(int16_t wordBeg, int16_t wordLen, std::string_view source,
                           int32_t makeUpper) {
    std::string word = rt::sub(source, wordBeg, wordLen);
    if (word.empty()) {
        return;
    }
    if (makeUpper != 0) {
        word = rt::upper(word);
    }
    word.shrink_to_fit();
    words_.push_back(std::move(word));
}

std::string cSplitString::GetWord(int16_t wordNo) const {
    // The sign is tested before the cast, which would turn a negative number into a huge one.
    if (wordNo < 1 || static_cast<size_t>(wordNo) > words_.size()) {
        return {};
    }
    return words_[static_cast<size_t>(wordNo) - 1];
}

void cSplitString::Recombine(char* result, size_t capacity, int16_t fromWord,
                             int16_t toWord) const {
    std::string joined;
    const int16_t count = NF();
    if (fromWord >= 1 && fromWord <= count && toWord >= 1 && toWord <= count &&
        fromWord <= toWord) {
        size_t charged = 0;
        for (int16_t j = fromWord; j <= toWord; ++j) {
            const std::string& word = words_[static_cast<size_t>(j) - 1];
            charged += word.size() + 1;
            // The blank is counted for the last word as well: with capacity 5, "ab" brings the sum
            // to 3 and "cd" to 6, so only "ab" is written although "ab cd" has 5 characters.
            if (charged > capacity) {
                break;
            }
            if (j == fromWord) {
                joined = word;
            } else {
                joined = rt::clip(joined) + " " + word;
            }
        }
    }
    rt::putPadded(result, capacity, joined);
}

void cSplitString::FreeQueue() {
    words_.clear();
    words_.shrink_to_fit();
}

}  // namespace qm::common
