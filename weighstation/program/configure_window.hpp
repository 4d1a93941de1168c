#pragma once
// The scale configuration dialog ("   Configure Scale1"): the user picks the model, the serial
// port, the baud rate and the parity and sees at once whether a scale answers. It binds slot 1
// (whatever slot it is opened for) to the chosen driver, connects it, writes the slot's
// settings when a model is applied and when it closes, asks for the exact model or the
// maximum load where the driver cannot tell them, and offers the driver's calibration.

#include <string>

#include "platform/runtime/queue.hpp"
#include "platform/window/manager.hpp"
#include "platform/window/placement.hpp"
#include "weighstation/program/configure.hpp"

namespace qm::station {

inline constexpr win::EventCode kTryConnect = 1037;

class ConfigureScaleWindow final : public win::WindowManager {
  public:
    ConfigureScaleWindow(Station& station, const win::WindowSettings& places);

    win::Level Init() override;
    win::Level Kill() override;
    win::Level TakeAccepted() override;
    win::Level TakeWindowEvent() override;

  private:
    struct Baud {
        std::string BRQ_BAUDRATESTRING;
        ULONG BRQ_BAUDRATENUMBER = 0;
    };
    struct LineOption {
        std::string PRQ_PARITYSTRING;
        BYTE PRQ_PARITYCODE = 0;
        BYTE PRQ_BYTESIZE = 0;
    };

    scale::cScaleDriver& driver() { return *binding_.CURRSCALE; }
    void build();
    void fillPorts();
    void modelAccepted();
    void disconnectAsked();
    void ApplyModelChoice();
    void ShowCurrentScale();
    void FillBaudList();
    void FillLineOptionList();
    void takeLineChoices();
    void TryConnect();
    void ShowConnectResult();
    void AskModel();
    void AskMaxWeight();
    void showUsbResult();
    void setMessage(const std::string& text, win::Colour colour);
    void selectModel(ULONG modelCode);
    bool listInReach(const char* list) const;

    Station& station_;
    const win::WindowSettings& places_;
    BYTE slot_ = 1;
    Binding binding_;
    rt::Queue<ModelChoice> models_;
    rt::Queue<PortChoice> ports_;
    rt::Queue<Baud> bauds_;
    rt::Queue<LineOption> lines_;
    BYTE port_ = 0;
    ULONG baud_ = 0;
    BYTE parity_ = 0;
    BYTE byteSize_ = 0;
    bool usb_ = false;
    bool noFreePort_ = false;
    bool confirmModel_ = false;
    // The port list's choice in hand is the one the model's choice (or the opening) chained
    // to, not one the user made there.
    bool portChained_ = false;
    // The next connection answers a choice the user made on the line (port, baud rate, parity,
    // retry): only then does a missing port take a box.
    bool userAsked_ = false;
    std::string portNote_;
};

// Runs the dialog for a slot; always 0.
BYTE ConfigureScale(Station& station, const win::WindowSettings& places, BYTE slot);

}  // namespace qm::station
