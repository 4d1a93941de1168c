#pragma once
// cScaleClient: shows the live reading of one scale slot of the scale service (program 20)
// with a coloured display text and a status line, sends the scale service its few text
// commands, and converts weights between units. It reads the scale area that the scale
// service publishes through the inter-program bridge, as the shells and the weight
// calculators do on their 330 ms timers:
//
//   cScaleClient scale(bridge);                // one per program
//   scale.Init(iniPath, 1005, 0);
//   // each tick:
//   scale.PollScaleService();
//   BYTE firstSeen = 0;
//   if (scale.CheckScaleService(firstSeen) && firstSeen) scale.PollScaleService();
//   scale.ShowReading(window, {&display, displayControl, statusControl});
//
// The bridge is reached through ScaleBridge: in a program, libSwitchboard.so's calls
// (desktop::switchboardScaleBridge, kit/desktop), in tests a scripted one. One thread (the
// owning window's) uses an object.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/scale_reading.h"
#include "common/win_api.hpp"
#include "platform/runtime/fixed_text.hpp"
#include "platform/runtime/packed_group.hpp"

namespace qm::win {
class Window;
}

namespace qm::common {

QM_PACKED_BEGIN

// SCALEREADERRCODE of the reading as the window shows it.
namespace read_error {
inline constexpr BYTE kWeight = 0;
inline constexpr BYTE kUnderWeight = 1;
inline constexpr BYTE kOverWeight = 2;
inline constexpr BYTE kNoReading = 3;  // no usable reading
}  // namespace read_error

// The reading as the window shows it (111 bytes).
struct GSR {
    BYTE SCALEREADERRCODE;  // read_error
    rt::FixedText<30> DISPLAYVARIABLE;
    LONG DISPLAYVARTEXTCOLOR;
    LONG DISPLAYVARBACKGRDCOLOR;
    rt::FixedText<60> STATUSMESSAGE;
    LONG STATUSMSGTEXTCOLOR;
    double WEIGHTINPOUNDS;
};

// The first eight fields of a reading (102 bytes).
struct GSP {
    BYTE SCALENO;
    BYTE ISCONNECTEDSCALE;
    rt::FixedText<30> SCALEMODELDESCR;
    rt::FixedText<60> SCALETITLE;
    BYTE SCALEIDENTIFICATION;
    BYTE READINGCODE;
    LONG SCALEPROPERTIES;
    LONG SCALESTATUS;
};

// A weight to convert (34 bytes). Units: 1 decimal pounds, 2 pounds and ounces, 3 ounces,
// 4 grams, 5 kilograms.
struct GCW {
    BYTE TARGETUNITS;
    double CONVERTEDPOUNDSPART;
    double CONVERTEDOUNCESPART;
    BYTE ACTUALUNITS;
    double ACTUALPOUNDSPART;
    double ACTUALOUNCESPART;
};

QM_PACKED_END

QM_GROUP_SIZE(GSR, 111);
QM_GROUP_AT(GSR, DISPLAYVARIABLE, 1, 30);
QM_GROUP_AT(GSR, STATUSMESSAGE, 39, 60);
QM_GROUP_AT(GSR, WEIGHTINPOUNDS, 103, 8);
QM_GROUP_SIZE(GSP, 102);
QM_GROUP_AT(GSP, SCALETITLE, 32, 60);
QM_GROUP_AT(GSP, SCALESTATUS, 98, 4);
QM_GROUP_SIZE(GCW, 34);
QM_GROUP_AT(GCW, CONVERTEDOUNCESPART, 9, 8);
QM_GROUP_AT(GCW, ACTUALUNITS, 17, 1);
QM_GROUP_AT(GCW, ACTUALOUNCESPART, 26, 8);

// Where ShowReading puts a reading: the window's display text and the two controls.
struct DSR {
    std::string* DISPLAYVARIABLEREF = nullptr;
    LONG DISPLAYCONTROLNO = 0;
    LONG STATUSMSGCONTROLNO = 0;
};

// The bridge calls the client makes, all addressed to the scale service.
class ScaleBridge {
  public:
    virtual ~ScaleBridge() = default;
    // Copies the shared area into the program's copy: whether a scale service publishes.
    virtual bool download() = 0;
    // Slot n's reading of the program's copy; false (reading cleared) for an empty slot.
    virtual bool reading(BYTE n, SCALEREADING& out) = 0;
    // The first slot holding a scale, 0 when none.
    virtual BYTE firstScale() = 0;
    // Both true when the program took it: false while it has not signed on (still starting).
    virtual bool sendText(LONG programCode, std::string_view text) = 0;
    virtual bool signal(LONG programCode, LONG signal) = 0;
};

class cScaleClient {
  public:
    static constexpr LONG kScaleService = 20;

    explicit cScaleClient(std::shared_ptr<ScaleBridge> bridge);

    void Init(std::string_view settingsFile, LONG programCode, BYTE customization);

    // Refreshes the program's copy of the scale area; adopts the first scale when the program
    // asked for that at start. Always an empty text.
    std::string PollScaleService();
    // Whether the last poll found the scale service; the first time it does, the selection is
    // reset to scale 1 and firstSeen says so.
    BYTE CheckScaleService(BYTE& firstSeen);
    void RefreshReading();
    // Fills the group from a fresh reading: 0 for an unconnected scale, else 1.
    BYTE StatusText(GSR& group);
    // StatusText into the window: the text into the display variable, colours onto the
    // display control, the status line onto the status control.
    BYTE ShowReading(win::Window& window, const DSR& request);
    // The second half of ShowReading, for a caller that also needs the group StatusText
    // filled: the reading is taken and formatted once. The status line is shown whole, also
    // where it is longer than the group's field (a device's path).
    void showStatus(win::Window& window, const DSR& request, const GSR& group) const;
    static std::string FormatWeight(std::string_view mainPart, std::string_view ouncesPart,
                                    BYTE unit);
    // The words for a scale that went away (scale::isAway): "Scale not answering on
    // /dev/ttyUSB0." Every window that shows a weight says it so.
    static std::string AwayText(const SCALEREADING& r);

    void ZeroScale();
    // A request to show the service's window, or a scale mode, that the service was not there
    // to take (a program's sign-on starts it, and a slow start outlasts the user's first
    // click) is sent again at the first poll that finds the service publishing.
    void SetCustomization(BYTE code);
    // The show request of a caller that has just started the service itself.
    void showWhenRunning(BYTE code) { heldShow_ = code; }
    void RequirePrecisionScale();
    void UnRequirePrecisionScale();

    BYTE PrimaryScaleNumber() const { return M_PRIMARYSCALENUMBER; }
    BYTE CurrentScaleNumber() const { return M_PRIMARYSCALENUMBER; }
    BYTE HasAlternateScale() const { return M_ALTERNATESCALENUMBER != 0 ? 1 : 0; }
    void UsePrimaryScale();
    void UseAlternateScale() { UsePrimaryScale(); }
    void ResetSelection();
    void SaveSelection() const;

    BYTE CanZeroScale() const;
    std::string ScaleTitle() const;
    // The scale's title into the window's title line, which stands only while there is a
    // title: an empty line would leave an empty band in the scale panel.
    void showTitle(win::Window& window, std::string_view titleLabel) const;
    std::string ModelText() const;
    void GetScaleProperties(GSP& group) const;
    static void ConvertUnits(GCW& group);

    BYTE M_STEELYARDISRUNNING = 0;
    LONG M_MYAPPCODENO = 0;
    BYTE M_CUSTOMIZATIONCODE = 0;
    std::string M_PRIVATEINIPATH;  // empty: the selection is never saved
    BYTE M_STEELYARDWASRECOGNIZED = 0;
    BYTE M_USEALTERNALESCALE = 0;
    BYTE M_THEFREEZEISON = 0;
    BYTE M_PRIMARYSCALENUMBER = 1;
    BYTE M_ALTERNATESCALENUMBER = 0;
    BYTE M_HAVENOPRIMSCLNUMATSTARTUP = 0;
    BYTE M_DEBUGON = 0;
    SCALEREADING M_GRP_WEIGHTREADING{};

  private:
    bool send(std::string_view text);
    void askMode(std::string text);
    void sendHeld();

    // What the service has yet to take: the customization of a show request, the text of
    // the scale mode asked for last.
    std::optional<BYTE> heldShow_;
    std::string heldMode_;

    // The last status line StatusText made, uncut.
    std::string statusLine_;

    std::shared_ptr<ScaleBridge> bridge_;
};

}  // namespace qm::common
