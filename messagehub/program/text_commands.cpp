/*
 * Looks up a text's first word in a fixed table and calls the CommandTarget method paired with it.
 */
#include "messagehub/program/text_commands.hpp"

#include <algorithm>

#include "common/split_string.hpp"

namespace qm::hub {

namespace {

struct Command {
    const char* word;
    void (CommandTarget::*act)();
};

// The match is exact, so words here stay in capitals; a new command needs one row and a target
// method without parameters.
constexpr Command kCommands[] = {
    {"SETTOPMOST", &CommandTarget::bringToFront},
    {"STATSUPLOAD", &CommandTarget::statsUploadWaiting},
    {"FILEUPLOAD", &CommandTarget::fileUploadWaiting},
};

}  // namespace

bool TextCommands::take(std::string_view text) const {
    common::cSplitString words;
    words.Split(text, 1);
    const std::string first = words.GetWord(1);
    const auto it =
        std::ranges::find_if(kCommands, [&](const Command& c) { return first == c.word; });
    if (it == std::end(kCommands)) {
        return false;
    }
    (target_.*(it->act))();
    return true;
}

}  // namespace qm::hub
