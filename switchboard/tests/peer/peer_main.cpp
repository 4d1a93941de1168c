// A program of the suite as the bridge meets it, for the process tests: it loads
// libSwitchboard.so with dlopen, has one main window (a window-model window linked to a
// handle of the headless window port) and does what the test writes to its standard input,
// one command per line, answering each with one line.
//
//   signon <code> <bits> <file name> <bring forward>   -> the sign-on's result
//   wait                   -> the next window event (the bridge's wake-up), or "timeout"
//   next                   -> BRIDGE_GETNEXTSIGNAL: "<code> <sender> <text>"
//   signal <code> <signal> / text <code> <text...> / running <code> / window / handle /
//   signoff / feedback / state / upload <slot> <title...> / download / first / nextscale /
//   lasterror / setmodule <name> <size> / modules / client (the scale-reading client's poll and
//   status) / crash

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "common/scale_client.hpp"
#include "platform/os/window_port.hpp"
#include "platform/window/window.hpp"
#include "switchboard/switchboard.h"

namespace {

// Set once in main before the Peer is built, and not closed while the program runs. Every call<>
// looks its name up here.
void* library = nullptr;

// F is a plain function type such as int32_t(GBS*, uint8_t). The compiler cannot compare it with
// the exported function, so it must match the declaration in switchboard.h; taking decltype of
// that declaration, as the scale bridge below does, keeps the two together.
template <class F>
F* call(const char* name) {
    return reinterpret_cast<F*>(::dlsym(library, name));
}

// The scale client's bridge over the loaded library's calls, typed by the bridge's header.
class LoadedScaleBridge : public qm::common::ScaleBridge {
  public:
    bool download() override {
        // The call fills all 100 bytes, so the buffer must be this large although its text is not
        // used; only the present flag decides the result.
        char out[100];
        uint8_t present = 0;
        call<decltype(BRIDGE_USER_DOWNLOADSCALEREADING)>("BRIDGE_USER_DOWNLOADSCALEREADING")(
            out, &present);
        return present != 0;
    }
    bool reading(qm::common::BYTE n, SCALEREADING& out) override {
        return call<decltype(BRIDGE_USER_GETSPECIFICSCALEREADING)>(
                   "BRIDGE_USER_GETSPECIFICSCALEREADING")(n, &out) != 0;
    }
    qm::common::BYTE firstScale() override {
        char name[40];
        double maximum = 0;
        return call<decltype(BRIDGE_USER_GETFIRSTAVAILABLESCALE)>(
            "BRIDGE_USER_GETFIRSTAVAILABLESCALE")(name, sizeof name, &maximum);
    }
    bool sendText(qm::common::LONG programCode, std::string_view text) override {
        // A string_view need not end in a NUL, so the text is copied into a string. That temporary
        // lives until the whole call expression is done, which keeps the pointer valid for the
        // call.
        return call<decltype(BRIDGE_SENDTEXTTOAPPLICATION)>("BRIDGE_SENDTEXTTOAPPLICATION")(
                   programCode, std::string(text).c_str()) != 0;
    }
    bool signal(qm::common::LONG programCode, qm::common::LONG code) override {
        return call<decltype(BRIDGE_SIGNALTOAPPLICATION)>("BRIDGE_SIGNALTOAPPLICATION")(programCode,
                                                                                        code) != 0;
    }
};

std::string binFolder() {
    // Without the variable the folder is relative to the directory the peer is started in.
    const char* bin = std::getenv("QM_TEST_BIN_DIR");
    return bin != nullptr ? bin : "../bin";
}

std::string rest(std::istringstream& in) {
    // After a number has been read, the remainder still begins with the separating blank: "text
    // 1005 two words" leaves " two words", which becomes "two words". Just one character is
    // dropped, so further leading blanks belong to the text; an empty remainder is returned as it
    // is, since substr(1) would throw on it.
    std::string s;
    std::getline(in, s);
    return s.empty() ? s : s.substr(1);
}

// One main window seen from two sides: handle_ is the window port's window, which the bridge posts
// to, and window_ is the window model's queue, from which the wait command takes events. The
// posted receiver joins them. It captures this, so a Peer must stay where it was built.
class Peer {
  public:
    Peer()
        : windows_(std::make_shared<qm::os::HeadlessWindows>()),
          client_(std::make_shared<LoadedScaleBridge>()) {
        // Must come before the handle is created and before any sign-on: the bridge posts through
        // the port it shares with this program, and the receiver below is registered on this one.
        qm::os::setWindowPort(windows_);
        handle_ = windows_->create({100, 100, 739, 579});
        // Messages the bridge posts to the handle become the window's events.
        windows_->setPostedReceiver(handle_, [this](const qm::os::HeadlessWindows::Posted& p) {
            // The message number is the event code unchanged, so the designated event 1024 of the
            // sign-on makes wait answer "1024".
            window_.post(static_cast<qm::win::EventCode>(p.message));
        });
    }

    // Carries out one command line and returns its answer without the line end. The arguments are
    // read from the same stream after the command word, and numbers left out stay 0 where they
    // start at 0.
    std::string run(const std::string& line) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        if (cmd == "signon") {
            int32_t code = 0, bits = 0, forward = 0;
            // Read as one word, so the file name cannot contain blanks. "signon 1005 97 PieceTally
            // 0" signs on with bits 1, 32 and 64 and the path /opt/quillmark/PieceTally.
            std::string name;
            in >> code >> bits >> name >> forward;
            GBS g{};
            g.VERSIONNO = 1;
            g.GROUPSIZE = 275;
            g.MYCOMPLETEEXEPATH = "/opt/quillmark/" + name;
            g.MYAPPLICATIONCODE = code;
            g.MYMAINWINDOWHANDLE = handle_;
            g.MYDESIGNATEDEVENT = 1024;
            g.MYBINARYINDICATORSA = bits;
            g.MYBINARYINDICATORSB = 0;
            return std::to_string(
                call<int32_t(GBS*, uint8_t)>("BRIDGE_SIGNON")(&g, static_cast<uint8_t>(forward)));
        }
        if (cmd == "wait") {
            return waitForEvent();
        }
        if (cmd == "next") {
            MSG1 m{};
            const int32_t code = call<int32_t(MSG1*)>("BRIDGE_GETNEXTSIGNAL")(&m);
            // The code answered is the call's result, not the group's SIGNALCODE; sender and text
            // come from the group.
            return std::to_string(code) + " " + std::to_string(m.SENDERBRIDGEHANDLE) + " " +
                   m.TEXTMESSAGE.str();
        }
        if (cmd == "signal") {
            int32_t code = 0, signal = 0;
            in >> code >> signal;
            return std::to_string(
                call<uint8_t(int32_t, int32_t)>("BRIDGE_SIGNALTOAPPLICATION")(code, signal));
        }
        if (cmd == "text") {
            int32_t code = 0;
            in >> code;
            const std::string text = rest(in);
            return std::to_string(call<uint8_t(int32_t, const char*)>(
                "BRIDGE_SENDTEXTTOAPPLICATION")(code, text.c_str()));
        }
        if (cmd == "running") {
            // Starts at -1, a value distinct from the 0 that stands for no such program: "1 0"
            // means the table was read and nobody is signed on with that code.
            int32_t code = 0, window = -1;
            in >> code;
            const uint8_t ok =
                call<uint8_t(int32_t, int32_t*)>("BRIDGE_ISAPPLICATIONRUNNING")(code, &window);
            return std::to_string(ok) + " " + std::to_string(window);
        }
        if (cmd == "window") {
            return std::to_string(handle_);
        }
        if (cmd == "handle") {
            return std::to_string(call<uint32_t()>("BRIDGE_MYBRIDGEHANDLE")());
        }
        if (cmd == "signoff") {
            return std::to_string(call<int32_t()>("BRIDGE_SIGNOFF")());
        }
        if (cmd == "lasterror") {
            return std::to_string(call<int32_t()>("BRIDGE_LASTERROR")());
        }
        if (cmd == "feedback") {
            auto f = std::make_unique<FDBK>();
            // Clears every byte of the group, whatever its text fields' constructors do. The cast
            // to void* tells the compiler that clearing a class type this way is meant.
            std::memset(static_cast<void*>(f.get()), 0, sizeof(FDBK));
            f->VERSIONNO = 2;
            f->GROUPSIZE = 11693;
            // Version, size and row count must all be set by the caller, or the snapshot is
            // refused and the answer would be "failed".
            f->GROUPMAXCOUNT = 40;
            if (call<uint8_t(FDBK*)>("BRIDGE_FEEDBACK")(f.get()) == 0) {
                return "failed";
            }
            // The number of programs and then their codes in row order, as in "2 1005 1010".
            std::string out = std::to_string(f->ACTUALCOUNT);
            for (int i = 0; i < f->ACTUALCOUNT; ++i) {
                out += " " + std::to_string(f->FEEDBACK[i].APPLICATIONCODE);
            }
            return out;
        }
        if (cmd == "state") {
            const auto r = windows_->rect(handle_);
            return std::string(windows_->isVisible(handle_) ? "visible" : "hidden") +
                   (windows_->isIconic(handle_) ? " iconic " : " normal ") +
                   std::to_string(r->left) + " " + std::to_string(r->top);
        }
        if (cmd == "minimise") {
            windows_->show(handle_, qm::os::show::kMinimize);
            return "ok";
        }
        if (cmd == "upload") {
            int slot = 0;
            in >> slot;
            return upload(slot, rest(in));
        }
        if (cmd == "download") {
            char out[100];
            // 9 is neither of the call's two answers, so it would show that the flag was left
            // untouched.
            uint8_t present = 9;
            call<void(char*, uint8_t*)>("BRIDGE_USER_DOWNLOADSCALEREADING")(out, &present);
            // Looks at slot 1 only: a scale uploaded to another slot answers 0 for the reading
            // even though a service is present.
            SCALEREADING r{};
            const uint8_t got =
                call<uint8_t(uint8_t, SCALEREADING*)>("BRIDGE_USER_GETSPECIFICSCALEREADING")(1, &r);
            return std::to_string(present) + " " + std::to_string(got) + " " +
                   r.POUNDSPARTREADING.str();
        }
        if (cmd == "first" || cmd == "nextscale") {
            // Larger than the 40 characters at which the first-scale call cuts its description, so
            // the cut can be told from the buffer's end. The text is blank-padded without a NUL
            // and is therefore read by length below.
            char d[60];
            double max = -1;
            // "nextscale" continues the scan that "first" restarts; the position is kept in the
            // library, not here. A maximum of 150 is answered as "150.000000".
            const uint8_t n = call<uint8_t(char*, int32_t, double*)>(
                cmd == "first" ? "BRIDGE_USER_GETFIRSTAVAILABLESCALE"
                               : "BRIDGE_USER_GETNEXTAVAILABLESCALE")(d, sizeof d, &max);
            return std::to_string(n) + " " + std::to_string(max) + " [" +
                   qm::rt::clip(std::string_view(d, sizeof d)) + "]";
        }
        if (cmd == "client") {
            // The scale-reading client as a shell's scale panel polls it.
            client_.PollScaleService();
            qm::common::BYTE firstSeen = 0;
            // A second poll follows only when the check succeeds and firstSeen is set; otherwise
            // the status below rests on the first poll alone.
            if (client_.CheckScaleService(firstSeen) != 0 && firstSeen != 0) {
                client_.PollScaleService();
            }
            qm::common::GSR g;
            client_.StatusText(g);
            return std::to_string(client_.M_STEELYARDISRUNNING) + " [" + g.DISPLAYVARIABLE.str() +
                   "] [" + g.STATUSMESSAGE.str() + "]";
        }
        if (cmd == "setmodule") {
            std::string name;
            int32_t size = 0;
            in >> name >> size;
            MIG m{};
            m.VERSIONNO = 1;
            // Taken from the command so that a test can also try a wrong size: 446 is accepted,
            // while 445 is refused with 0.
            m.GROUPSIZE = size;
            m.MODULEFILENAME = name;
            m.MODULEDESCRIPTION.clear();
            m.MODULEVERSION = "1.0";
            m.MODULEFILEPATH = "/not/this";
            return std::to_string(call<uint8_t(MIG*)>("BRIDGE_SETEXTERNALMODULEINFO")(&m));
        }
        if (cmd == "modules") {
            // The list in stored order, then the bridge's own record's path.
            std::string out;
            MIG m{};
            m.VERSIONNO = 1;
            m.GROUPSIZE = 446;
            // Both calls have the same signature, so one pointer starts at the first-record call
            // and moves to the next-record call after each round. The walk ends at the first 0,
            // which for an empty list is at once, giving an empty answer.
            for (auto walk = call<uint8_t(MIG*)>("BRIDGE_GETFIRSTEXTERNALMODULEINFO");
                 walk(&m) != 0; walk = call<uint8_t(MIG*)>("BRIDGE_GETNEXTEXTERNALMODULEINFO")) {
                out += m.MODULEFILENAME.str() + "=" + m.MODULEFILEPATH.str() + " ";
            }
            return out;
        }
        // _exit skips destructors and exit handlers, so the program ends without signing off, as a
        // killed one does. No answer line is written; the test sees the output end and exit status
        // 3.
        if (cmd == "crash") {
            ::_exit(3);
        }
        return "unknown " + cmd;
    }

  private:
    std::string waitForEvent() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        qm::win::Event e{};
        // The queue is tried before the deadline is looked at, so an event already waiting is
        // returned at once. The steady clock keeps the three seconds independent of changes to the
        // system time.
        while (!window_.takeEvent(e)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return "timeout";
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return std::to_string(e.code);
    }

    std::string upload(int slot, const std::string& title) {
        // Every upload starts from an empty area, so a later one replaces the earlier scale
        // instead of adding to it.
        SCA a{};
        std::memset(static_cast<void*>(&a), 0, sizeof a);
        for (auto& r : a.SCALEREADINGS) {
            clearScaleReading(r);
        }
        a.GSRM_SPARE6.clear();
        // Slot 0 publishes a zero window, which readers take as no scale service. A slot above 4
        // publishes a running service without any scale.
        a.STEELYARDSHWND = slot == 0 ? 0 : handle_;
        if (slot >= 1 && slot <= 4) {
            // Slots count from 1 and the array from 0: slot 2 is SCALEREADINGS[1].
            SCALEREADING& r = a.SCALEREADINGS[slot - 1];
            r.SCALENO = static_cast<uint8_t>(slot);
            r.ISCONNECTEDSCALE = 1;
            r.SCALEMODELDESCR = "KN R358";
            r.SCALETITLE = title;
            r.READINGCODE = 4;
            r.WEIGHTFORMATCODE = 1;
            r.POUNDSPARTREADING = "2.35";
            r.CONVERTEDDECIMALPOUNDS = 2.35;
            r.MAXWEIGHT = 150.0;
            a.NUMBEROFCONNECTEDSCALES = 1;
        }
        call<void(const SCA*)>("BRIDGE_SERVER_UPLOADNEWSCALEINFO")(&a);
        return "ok";
    }

    std::shared_ptr<qm::os::HeadlessWindows> windows_;
    qm::os::WindowHandle handle_ = 0;
    qm::win::Window window_;
    qm::common::cScaleClient client_;
};

}  // namespace

int main() {
    // RTLD_NOW resolves the library's functions here, so an unresolved one is reported as "noload"
    // instead of ending a later command. RTLD_GLOBAL offers its symbols to libraries loaded
    // afterwards.
    library = ::dlopen((binFolder() + "/libSwitchboard.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) {
        std::cout << "noload " << ::dlerror() << std::endl;
        return 2;
    }
    Peer peer;
    // Tells the test that commands may follow. endl also flushes, here and after each answer;
    // otherwise the line could stay in the buffer while the test waits for it.
    std::cout << "ready" << std::endl;
    std::string line;
    // Ends when the test closes the input. This loop does not sign off by itself; a test that
    // wants it sends "signoff" first.
    while (std::getline(std::cin, line)) {
        std::cout << peer.run(line) << std::endl;
    }
    return 0;
}
