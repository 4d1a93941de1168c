#pragma once
// The scale service's program-wide state: the driver objects that live for the whole run, the
// binding of each slot to one of them, the slots' settings and readings, the published scale
// area, the availability of COM1 to COM9, and the scale settings file (one section per slot).
// Only slot 1 is operated: every look-up of a binding answers slot 1's.
//
// It is also the drivers' link to the program: a driver reads only while a poll is in progress.
// The poll flag is atomic because the poll's read runs on a worker thread.
//
//   Station st(settingsFile);
//   st.ProbeComPorts();
//   st.RestoreScales();
//   st.readSlot(1);

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "common/program_codes.hpp"
#include "switchboard/switchboard.h"
#include "weighstation/drivers/ktp_drivers.hpp"
#include "weighstation/drivers/line_drivers.hpp"
#include "weighstation/drivers/no_scale.hpp"
#include "weighstation/drivers/r358_drivers.hpp"
#include "weighstation/drivers/scale_models.hpp"
#include "weighstation/drivers/usb_driver.hpp"

namespace qm::station {

using scale::BYTE;
using scale::GSS;
using scale::LONG;
using scale::ULONG;

inline constexpr int32_t kProgramCode = common::program_code::kWeighStation;
inline constexpr const char* kVersionText = "v2018-07-30";
inline constexpr const char* kSettingsFileName = "Steelyard.Ini";

// A slot's binding: the driver object and the model class code it was bound with.
struct Binding {
    scale::cScaleDriver* CURRSCALE = nullptr;
    ULONG SCALECODE = 0;
};

// Results of SaveScaleSettings besides the driver's own.
inline constexpr BYTE kBadGroup = 1;
inline constexpr BYTE kBadSlot = 2;
// The driver's result for a port that does not exist, is held or cannot be set up.
inline constexpr BYTE kPortMissing = 3;

// Port availability.
inline constexpr BYTE kPortAbsent = 0;
inline constexpr BYTE kPortInUse = 1;
inline constexpr BYTE kPortFree = 2;

class Station final : public scale::ServiceLink {
  public:
    explicit Station(std::string settingsFile);
    ~Station() override;
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // ---- The drivers' link ----
    bool PollInProgress() const override { return pollInProgress_.load(); }
    bool IsPrecisionMode() const override;
    std::string PostalClientList() const override;
    void setPollInProgress(bool on) { pollInProgress_.store(on); }

    // ---- Bindings ----
    BYTE SetSlotScale(BYTE slot, ULONG modelCode);
    BYTE SwitchToScale(BYTE slot, ULONG modelCode, Binding& pair);
    BYTE GetSlotScale(BYTE slot, Binding& out) const;
    scale::cScaleDriver& slotDriver() const { return *bindings_[1].CURRSCALE; }
    // Slot 1's driver object of a model class ("No Scale" for a code that is no class).
    scale::cScaleDriver& firstOfClass(ULONG classCode);
    const Binding& binding(BYTE slot) const { return bindings_.at(slot); }

    // ---- Settings ----
    BYTE SaveScaleSettings(const GSS* group, size_t size);
    void WriteScaleSettings(BYTE slot);
    void RestoreScales();
    void RestoreRS232Scale(const std::string& hookup, BYTE slot);
    void RestoreR358UsbScale(BYTE slot);
    const std::string& settingsFile() const { return settingsFile_; }
    const GSS& slotSpecs(BYTE slot) const { return specs_.at(slot - 1); }

    // ---- Ports ----
    static BYTE ProbeComPort(BYTE port);
    void ProbeComPorts();
    BYTE portState(BYTE port) const { return ports_.at(port - 1); }

    // ---- Readings and the published area ----
    SCALEREADING& reading(BYTE slot) { return readings_.at(slot - 1); }
    // Reads the slot's driver into the slot's reading (nothing when no poll is in progress).
    BYTE readSlot(BYTE slot);
    // Fills the area from the four readings (or clears it) and publishes it.
    void upload(bool clear, int32_t windowHandle);
    const SCA& area() const { return simc_; }

    // ---- Clients (text commands) ----
    static constexpr int kMaxClients = 30;
    struct ClientTable {
        std::array<LONG, kMaxClients> codes{};
        LONG count = 0;
        bool add(LONG code);
        void removeAll(LONG code);
        bool contains(LONG code) const;
    };
    // Changes the tables together, where the drivers' reads never see them half changed.
    template <class F>
    void changeClients(F&& change) {
        const std::lock_guard lock(clientsMutex_);
        change(postal_, precision_);
    }
    ClientTable postalClients() const {
        const std::lock_guard lock(clientsMutex_);
        return postal_;
    }
    ClientTable precisionClients() const {
        const std::lock_guard lock(clientsMutex_);
        return precision_;
    }
    BYTE customization = 0;

    // The message box of a failure (tests replace it through the runtime's message hook).
    static void complain(const std::string& text);

  private:
    template <class D>
    using Four = std::array<D, 4>;

    // The driver of a family for the slot index 0 to 3.
    scale::cScaleDriver* familyDriver(scale::DriverFamily family, size_t slotIndex);

    std::string settingsFile_;
    std::atomic<bool> pollInProgress_{true};
    mutable std::mutex clientsMutex_;
    ClientTable postal_;
    ClientTable precision_;

    scale::cNoScale noScale_;
    Four<scale::cKestrelonR358Driver> r358_;
    Four<scale::cKestrelonR465Driver> r465_;
    Four<scale::cKestrelonKTPDriver> ktp_;
    Four<scale::cOmbrevaleR358Driver> ombrevale_;
    scale::cOmbrevaleR358UsbDriver usb_;
    Four<scale::cVarnholtVQDriver> varnholt_;
    Four<scale::cGrisdaleDriver> grisdale_;

    std::array<Binding, 5> bindings_{};
    Four<GSS> specs_{};
    Four<SCALEREADING> readings_{};
    SCA simc_{};
    std::array<BYTE, 9> ports_{};
    scale::ServiceLink* previousLink_ = nullptr;
};

}  // namespace qm::station
