#pragma once
// The scale service's text commands: other programs send a text to program 20 whose first
// word, upper-cased, names the command; the client tables they change; the list of postal
// clients sent to every precision client after each change; the window title and the
// operating-mode line.
//
//   TextCommands cmds(station, view);
//   cmds.take("RequirePrecisionScale 1005");

#include <string>
#include <string_view>
#include <vector>

#include "weighstation/program/station.hpp"

namespace qm::station {

// What the commands do to the main window.
class CommandView {
  public:
    virtual ~CommandView() = default;
    virtual void popUp() = 0;         // un-hide, bring to the front, focus
    virtual void bringToFront() = 0;  // shown (also when hidden), in front, with the focus
    virtual void setTitle(const std::string& title) = 0;
    virtual void setModeLine(const std::string& text) = 0;
    // The slot's Zero button: the same routine whoever asks for it.
    virtual void zeroScale(BYTE slot) = 0;
};

// The title for an edition look (0 to 4).
std::string windowTitle(BYTE customization);
std::string modeLine(bool precisionMode);

// "RegisteredPostalAppList " and the postal list, split into texts that each fit the bridge's
// message: a list too long for one is cut between codes, never inside one.
std::vector<std::string> postalListTexts(const std::string& list);

class TextCommands {
  public:
    TextCommands(Station& station, CommandView& view) : station_(station), view_(view) {}

    // Carries out one received text.
    void take(std::string_view text);
    // Sends the postal list to every precision client.
    void sendPostalList();

  private:
    Station& station_;
    CommandView& view_;
};

}  // namespace qm::station
