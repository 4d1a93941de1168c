#pragma once
// The texts other programs send MessageHub through the bridge: the first word, case ignored,
// names the command; the other words and unknown commands are ignored.
//
//   TextCommands commands(view);
//   commands.take("SetTopmost");   // view.bringToFront()

#include <string_view>

namespace qm::hub {

// What the commands act on.
class CommandTarget {
  public:
    // Foreground and focus; a hidden frame stays hidden.
    virtual void bringToFront() = 0;
    // A statistics file was written: the upload folder is to be listed.
    virtual void statsUploadWaiting() = 0;
    virtual void fileUploadWaiting() = 0;

  protected:
    ~CommandTarget() = default;
};

class TextCommands {
  public:
    explicit TextCommands(CommandTarget& target) : target_(target) {}
    // False when the first word names no command.
    bool take(std::string_view text) const;

  private:
    CommandTarget& target_;
};

}  // namespace qm::hub
