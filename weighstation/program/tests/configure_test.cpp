// The scale configuration: what its lists offer, the texts it shows, and the dialogs driven
// headless against the simulator: choosing model and port, saving and restoring each kind of
// scale, disconnecting, cancelling, and a slot without a free port.
#include "weighstation/program/configure.hpp"

#include <gtest/gtest.h>

#include "platform/profile/profile.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/serial/port_names.hpp"
#include "platform/window/headless.hpp"
#include "platform/window/user.hpp"
#include "testkit/files.hpp"
#include "testkit/temp_folder.hpp"
#include "weighstation/drivers/tests/driver_bench.hpp"
#include "weighstation/program/ask_windows.hpp"
#include "weighstation/program/configure_window.hpp"
#include "weighstation/program/display.hpp"

namespace sim = qm::scalesim;
namespace st = qm::station;
namespace win = qm::win;
using qm::scale::testing::Bench;

namespace {

// Checks the Configure Scale code at two levels: functions that build lists, messages and
// questions are called directly, and the dialogs are run without a screen from a queue of user
// steps. A test queues steps by window caption before it opens the dialog, and they are taken in
// that order while the dialog runs; message boxes go to a recorder, which can also hold the
// answers. The results are then read from the station, the recorder and the settings file. Where a
// port must answer, a simulated scale is set up before the station looks for ports.
const std::string kCaption = "   Configure Scale1";

// Reduces the rows to their class codes, so that the content and order of a whole list can be
// compared at once.
std::vector<st::ULONG> classes(const std::vector<st::ModelChoice>& rows) {
    std::vector<st::ULONG> out;
    for (const auto& r : rows) {
        out.push_back(r.SMQ_MODELCLASSCODE);
    }
    return out;
}

// The station, the window places and the get and put helpers work on one settings file. Values a
// station should restore must therefore be put before RestoreScales is called.
class Configure : public ::testing::Test {
  protected:
    std::string get(const char* key) {
        // The fallback is not an empty string, so a test that expects an empty value cannot be
        // satisfied by the fallback.
        return qm::profile::QMINI_GET({.section = "Scale1", .key = key, .file = ini_}, "<none>");
    }
    void put(const char* key, const std::string& value) {
        qm::profile::QMINI_PUT({.section = "Scale1", .key = key, .file = ini_}, value);
    }
    // Runs the dialog on the station with the steps given to the headless backend.
    void configure(st::Station& station) {
        // The call returns once the dialog has ended, so the steps must be queued before it. A
        // step left over means its window did not come up or the dialog ended too early.
        st::ConfigureScale(station, places_, 1);
        EXPECT_EQ(ui_.stepsLeft(), 0u);
        EXPECT_EQ(ui_.problems(), std::vector<std::string>{});
    }

    qm::testkit::TempEnv env_;
    std::string ini_ = env_.path("Steelyard.Ini");
    win::WindowSettings places_{ini_};
    qm::rt::HookRecorder hooks_;
    win::HeadlessUi ui_;
};

}  // namespace

TEST_F(Configure, TheModelListFollowsTheEditionLook) {
    st::Station s(ini_);
    // Class codes repeat because several models share a class, as 67 does on three rows. The
    // leading 0 is the row for no scale, which the shorter lists have too.
    EXPECT_EQ(
        classes(st::modelChoices(s, 0)),
        (std::vector<st::ULONG>{0, 67, 66, 67, 67, 65, 2049, 2050, 513, 513, 513, 513, 129, 129}));
    const auto varnholt = st::modelChoices(s, 2);
    ASSERT_EQ(varnholt.size(), 5u);
    EXPECT_EQ(varnholt[0].SMQ_MODELNAME, "  < No Scale Selected >");
    // The rows follow the list's own order, not that of the codes: 517 comes before 516.
    const st::ULONG codes[] = {514, 515, 517, 516};
    // Row 0 is the line for no scale, so model i is found at i + 1.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(varnholt[i + 1].SMQ_MODELASSUMEDCODE, codes[i]);
        EXPECT_EQ(varnholt[i + 1].SMQ_MODELNAME.substr(0, 10), " Varnholt ");
    }
    const auto ombrevale = st::modelChoices(s, 4);
    ASSERT_EQ(ombrevale.size(), 3u);
    // Both rows are offered under the same look, and the USB flag tells them apart.
    EXPECT_EQ(ombrevale[1].SMQ_ISUSBDEVICE, 0);
    EXPECT_EQ(ombrevale[2].SMQ_ISUSBDEVICE, 1);
    EXPECT_EQ(classes(st::modelChoices(s, 3)), (std::vector<st::ULONG>{0, 129, 129}));
}

// Each case gives one identification and reading code, and the text, colour and failed flag that
// must come back. In the first two cases only the many flag differs, and it alone adds the
// paragraph of advice. The unlisted identification 9 yields no text and no colour, yet still
// counts as failed.
TEST_F(Configure, ConnectionMessages) {
    SCALEREADING r{};
    const struct {
        uint8_t identification;
        uint8_t readingCode;
        bool many;
        std::string message;
        win::Colour colour;
        bool failed;
    } cases[] = {
        {0, 1, false,
         "Cannot read the scale. Cannot identify a scale model Kestrelon R461 at Comm Port 3.",
         st::colours::kRed, true},
        {0, 1, true,
         "Cannot read the scale. Cannot identify a scale model Kestrelon R461 at Comm Port "
         "3.\r\n\r\n"
         "If you're sure about the comm port, check the cable, make sure the scale's power is ON.",
         st::colours::kRed, true},
        {3, 2, true,
         "The device attached to Comm Port 3 is not a scale model Kestrelon R461.\r\n\r\n"
         "If you're sure about the comm port, try selecting a different baud rate or parity.",
         st::colours::kRed, true},
        {1, 7, false,
         "Scale model Kestrelon R461 at Comm Port 3 reports INITIAL ZERO ERROR!\r\n\r\nTake "
         "everything off the scale. Turn power OFF. Turn power ON again, then press the \"Try "
         "Reconnecting\" button below.",
         st::colours::kRed, true},
        {2, 4, true, "Scale model Kestrelon R461 successfully identified at Comm Port 3.",
         st::colours::kGreen, false},
        {9, 4, true, "", win::kNoColour, true},
    };
    for (const auto& c : cases) {
        r.SCALEIDENTIFICATION = c.identification;
        r.READINGCODE = c.readingCode;
        // The model name goes in with trailing spaces, and the expected texts have none, so the
        // padding must be trimmed before the name is put into a sentence.
        const st::ConnectResult got = st::connectResult(r, "Kestrelon R461   ", 3, c.many);
        EXPECT_EQ(got.message, c.message) << int(c.identification);
        EXPECT_EQ(got.colour, c.colour) << int(c.identification);
        EXPECT_EQ(got.failed, c.failed) << int(c.identification);
        // Among these cases only identification 2 leads on to the question about the exact model;
        // a failed connection must not ask it.
        EXPECT_EQ(got.askModel, !c.failed && c.identification != 9) << int(c.identification);
    }
}

TEST_F(Configure, ModelQuestionsAndLoadBounds) {
    // The class asked about and the code an entry stands for are separate numbers: class 68 offers
    // R461 under code 70. Class 66 has a single entry and can only be answered by typing.
    const auto q68 = st::modelQuestion(68);
    ASSERT_EQ(q68.entries.size(), 4u);
    EXPECT_EQ(q68.entries[1].MODQ_MODELNAME, "R461");
    EXPECT_EQ(q68.entries[1].MODQ_MODELASSUMEDCODE, 70u);
    EXPECT_TRUE(q68.lastOpensTyping);
    EXPECT_EQ(st::modelQuestion(69).entries.size(), 8u);
    EXPECT_FALSE(st::modelQuestion(513).lastOpensTyping);
    EXPECT_EQ(st::modelQuestion(129).entries[2].MODQ_MODELASSUMEDCODE, 130u);
    const auto other = st::modelQuestion(66);
    EXPECT_EQ(other.entries.size(), 1u);
    EXPECT_TRUE(other.typingOnly);

    EXPECT_EQ(st::maxWeightComplaint(300, 70, 250),
              "300 is too HIGH!\nPlease specify a weight that's\nno less than 70 Lbs,\nand no "
              "more than 250 Lbs.");
    // Should no complaint come back, value_or turns it into an empty text, so the comparison fails
    // instead of reading an empty optional.
    EXPECT_EQ(st::maxWeightComplaint(69, 70, 250).value_or("").substr(0, 15), "69 is too LOW!\n");
    // Both bounds belong to the range: 70 and 250 pass, while 69 and 300 are refused.
    EXPECT_FALSE(st::maxWeightComplaint(70, 70, 250));
    EXPECT_FALSE(st::maxWeightComplaint(250, 70, 250));
}

TEST_F(Configure, TheMaxWeightQuestionHoldsItsBounds) {
    ui_.then(st::kMaxWeightCaption, [](win::Window& w) {
        // The field starts on the third argument, 100, not on either bound.
        EXPECT_EQ(w.value("?LOC:SPECIFIEDMAXWEIGHT").real(), 100);
        win::user::type(w, "?LOC:SPECIFIEDMAXWEIGHT", "300");
        win::user::click(w, "?OK");
    });
    ui_.then(st::kMaxWeightCaption, [](win::Window& w) {
        // After the refusal the same question is still open, and its field now holds the lower
        // bound, 70, even though 300 was too high.
        EXPECT_EQ(w.value("?LOC:SPECIFIEDMAXWEIGHT").real(), 70);
        win::user::type(w, "?LOC:SPECIFIEDMAXWEIGHT", "120");
        win::user::click(w, "?OK");
    });
    EXPECT_EQ(st::SpecifyMaxWeight(70, 250, 100, places_), 120);
    ASSERT_EQ(hooks_.messages().size(), 1u);
    EXPECT_EQ(hooks_.messages()[0].caption, "Bad Weight");
    EXPECT_EQ(hooks_.messages()[0].text.substr(0, 16), "300 is too HIGH!");
    ui_.then(st::kMaxWeightCaption, [](win::Window& w) { win::user::click(w, "?CANCEL"); });
    // Cancelling gives 0, which lies below the lower bound of 70 and so cannot be mistaken for an
    // accepted weight.
    EXPECT_EQ(st::SpecifyMaxWeight(70, 250, 100, places_), 0);
}

// What does not read as a weight is refused with the reader's words, the dialog stays open
// with the text to correct, and nothing is taken.
TEST_F(Configure, TheMaxWeightQuestionRefusesWhatDoesNotRead) {
    ui_.then(st::kMaxWeightCaption, [](win::Window& w) {
        win::user::type(w, "?LOC:SPECIFIEDMAXWEIGHT", "abc");
        win::user::click(w, "?OK");
    });
    ui_.then(st::kMaxWeightCaption, [](win::Window& w) {
        EXPECT_EQ(w.focus(), w.id("?LOC:SPECIFIEDMAXWEIGHT"));
        // Typing replaces the refused text; were it added to it, the answer could not be 150.
        win::user::type(w, "?LOC:SPECIFIEDMAXWEIGHT", "150");
        win::user::click(w, "?OK");
    });
    EXPECT_EQ(st::SpecifyMaxWeight(70, 250, 100, places_), 150);
    ASSERT_EQ(hooks_.messages().size(), 1u);
    // Only the typed text is looked for, so the rest of the reader's wording may change without
    // breaking the test.
    EXPECT_NE(hooks_.messages()[0].text.find("abc"), std::string::npos)
        << hooks_.messages()[0].text;
}

// The question opens with its one field in hand: what the user types goes into it, and Enter
// answers with it.
TEST_F(Configure, TheMaxWeightQuestionOpensWithTheWeightInHandAndEnterAnswersIt) {
    ui_.then(st::kMaxWeightCaption, [](win::Window& w) {
        EXPECT_EQ(w.focus(), w.id("?LOC:SPECIFIEDMAXWEIGHT"));
        // The text goes to whatever has the focus, not to a named field, as it would for a user
        // who starts typing at once.
        win::user::type(w, w.focus(), "150");
        win::user::press(w, {win::KeyCode::Enter, win::NoModifier});
    });
    EXPECT_EQ(st::SpecifyMaxWeight(70, 250, 100, places_), 150);
}

TEST_F(Configure, TheModelQuestionChoosesOrTakesATypedModel) {
    const std::string c = st::kModelCaption;
    ui_.then(c, [](win::Window& w) {
        EXPECT_TRUE(w.hidden("?LOC:SPECIFIEDMODEL"));
        // List rows count from 1, so row 2 is the entry that has index 1 in modelQuestion(68):
        // R461 with code 70.
        win::user::choose(w, "?LISTMODEL", 2);
        win::user::click(w, "?OK");
    });
    const st::SpecifiedModel chosen = st::SpecifyCorrectModel(68, places_);
    EXPECT_EQ(chosen.text, "R461");
    EXPECT_EQ(chosen.code, 70u);

    ui_.then(c, [](win::Window& w) { win::user::choose(w, "?LISTMODEL", "<Other>"); });
    // The typing field is looked at in a step of its own, after the window has acted on the choice
    // of "<Other>" and uncovered it.
    ui_.then(c, [](win::Window& w) {
        EXPECT_FALSE(w.hidden("?LOC:SPECIFIEDMODEL"));
        win::user::type(w, "?LOC:SPECIFIEDMODEL", "R480");
        win::user::click(w, "?OK");
    });
    const st::SpecifiedModel typed = st::SpecifyCorrectModel(68, places_);
    EXPECT_EQ(typed.text, "R480");
    // A typed model has no known code, so the code is 0 and the text alone carries the answer.
    EXPECT_EQ(typed.code, 0u);

    ui_.then(c, [](win::Window& w) {
        EXPECT_EQ(w.choice("?SHEET"), 2);  // nothing to choose for this code
        win::user::type(w, "?LOC:SPECIFIEDMODEL2", "R465X");
        win::user::click(w, "?OK");
    });
    EXPECT_EQ(st::SpecifyCorrectModel(66, places_).text, "R465X");

    ui_.then(c, [](win::Window& w) {
        win::user::choose(w, "?LISTMODEL", 2);
        win::user::click(w, "?CANCEL");
    });
    // Cancel drops the row already chosen. Since a typed model also has code 0, a caller has to
    // look at the empty text to tell that the question was cancelled.
    const st::SpecifiedModel cancelled = st::SpecifyCorrectModel(513, places_);
    EXPECT_EQ(cancelled.text, "");
    EXPECT_EQ(cancelled.code, 0u);
}

// Follows one port through its holders: free, held by another program, held by the slot's own
// driver, and gone while the slot still owns it. The station probes again after each change,
// before the list is built from what it found.
TEST_F(Configure, PortsHeldElsewhereAreNotOffered) {
    Bench bench(sim::Protocol::Ktp9);
    st::Station s(ini_);
    s.ProbeComPorts();
    st::PortList free = st::portChoices(s, 1);
    ASSERT_EQ(free.rows.size(), 2u);
    EXPECT_EQ(free.rows[1].CPQ_PORTNAME, "  COM1");
    // The selection counts from 1 and the first row is the line without a port, so 1 means that
    // COM1 is offered but not chosen.
    EXPECT_EQ(free.selected, 1);
    {
        // Held by another program: not offered, and nothing else is free.
        qm::serial::Port other;
        // This port object holds the device until the block ends. It has to be released there, or
        // the slot's driver could not open the same device below.
        ASSERT_EQ(other.open(bench.sim.portPath()), qm::serial::kOk);
        s.ProbeComPorts();
        const st::PortList none = st::portChoices(s, 1);
        ASSERT_EQ(none.rows.size(), 1u);
        EXPECT_EQ(none.rows[0].CPQ_PORTNAME, " None Free");
        EXPECT_TRUE(none.noneFree);
        EXPECT_EQ(st::noFreePortMessage(s),
                  "There is no available Comm Port.\r\nTry closing any other application "
                  "that's using the scale.");
    }
    // Held by this slot's own driver: offered and chosen.
    ASSERT_EQ(s.SetSlotScale(1, 67), 1);
    const st::GSS g = qm::scale::testing::slotSettings(1, 1, 9600, 0, 8);
    ASSERT_EQ(s.SaveScaleSettings(&g, sizeof g), 0);
    s.ProbeComPorts();
    const st::PortList own = st::portChoices(s, 1);
    ASSERT_EQ(own.rows.size(), 2u);
    EXPECT_EQ(own.selected, 2);
    // The first 34 characters are the opening sentence and its line break. The part after them
    // differs from the earlier message, because now a scale of this station holds a port.
    EXPECT_EQ(st::noFreePortMessage(s).substr(34, 40), "Try closing one of these other scales, o");
    // Its scale goes away: the port stays offered and chosen, and so do its line settings.
    const st::GSS even = qm::scale::testing::slotSettings(1, 1, 4800, 2, 7);
    // These settings differ from the 9600 and parity 0 saved above, so reading back 4800 and 2
    // shows that a lost device does not reset them.
    s.binding(1).CURRSCALE->AwaitLine(even);
    bench.sim.hangUp();
    s.ProbeComPorts();
    const st::PortList away = st::portChoices(s, 1);
    ASSERT_EQ(away.rows.size(), 2u);
    EXPECT_EQ(away.rows[1].CPQ_PORTNAME, "  COM1");
    EXPECT_EQ(away.selected, 2);
    EXPECT_EQ(s.binding(1).CURRSCALE->CurrentBaud(), 4800u);
    EXPECT_EQ(s.binding(1).CURRSCALE->CurrentParity(), 2);
}

// A port the settings name but the list leaves out is explained, and an entry added to the
// settings while the program runs is read at the next Connect.
TEST_F(Configure, PortsLeftOutAreExplainedAndTheSettingsAreReadAtEachConnect) {
    Bench bench(sim::Protocol::Ktp9);
    qm::serial::PortNames names;
    // The two entries fail for different reasons, and each needs its own explanation: COM2 names
    // something that is not a serial device, COM3 a device that is not there.
    names.set(2, "/tmp/not-a-port");
    names.set(3, "/dev/ttyUSB250");
    const qm::serial::ScopedPortNames use(names);
    st::Station s(ini_);
    s.ProbeComPorts();
    const std::string text = st::unofferedPortsText(s, 1);
    EXPECT_NE(text.find("COM2=/tmp/not-a-port is not a serial device"), std::string::npos) << text;
    EXPECT_NE(text.find("COM3 is set to /dev/ttyUSB250, which is not there."), std::string::npos)
        << text;
    // The entry is written after the station was built and had probed, so COM4 can be offered only
    // if opening the dialog reads the settings again.
    qm::profile::QMINI_PUT({.section = "SerialPorts", .key = "COM4", .file = ini_},
                           bench.sim.portPath());
    ui_.then(kCaption, [&](win::Window& w) {
        bool offered = false;
        for (size_t row = 1; row <= w.rows("?LISTCOMMPORT"); ++row) {
            offered = offered || w.choiceText("?LISTCOMMPORT", row) == "  COM4";
        }
        EXPECT_TRUE(offered);
        EXPECT_NE(w.text("?LOC:ERRORMESSAGE").find("COM3 is set to /dev/ttyUSB250"),
                  std::string::npos)
            << w.text("?LOC:ERRORMESSAGE");
        win::user::click(w, "?CLOSE");
    });
    configure(s);
}

namespace {

// One kind of scale with what the dialog must make of it. The hookup text is the saved line: class
// code, model code, port, baud rate, parity and data bits, so "67 70 1 9600 2 7" is class 67,
// model 70 on COM1.
struct Kind {
    sim::Protocol protocol;
    st::ULONG classCode;
    st::ULONG modelCode;
    const char* hookup;
    bool asksMaxWeight;
};

// Returns the row counted from 1, as the window's lists count, or 0 when the model is not listed.
// Both codes are compared because the class alone would stop at the first of several models.
int modelRow(st::Station& s, st::ULONG classCode, st::ULONG modelCode) {
    const auto rows = st::modelChoices(s, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].SMQ_MODELCLASSCODE == classCode && rows[i].SMQ_MODELASSUMEDCODE == modelCode) {
            return static_cast<int>(i + 1);
        }
    }
    return 0;
}

}  // namespace

TEST_F(Configure, AChosenScaleIsSavedAndRestoredForEachKind) {
    const Kind kinds[] = {
        // A new binding starts on the driver's first line option.
        {sim::Protocol::Ktp9, 67, 70, "67 70 1 9600 2 7", true},
        {sim::Protocol::R465, 66, 66, "66 66 1 9600 0 8", false},
        {sim::Protocol::Varnholt, 513, 515, "513 515 1 9600 2 7", false},
        {sim::Protocol::Grisdale, 129, 131, "129 131 1 9600 1 7", false},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.hookup);
        Bench bench(k.protocol);
        // Each kind has its own settings file, such as kind67.ini, so a hookup saved by one cannot
        // be restored for the next.
        const std::string ini = env_.path("kind" + std::to_string(k.classCode) + ".ini");
        const win::WindowSettings places(ini);
        {
            // This station lives only inside the block. The one built after it starts from the
            // settings file alone, which proves that what was saved is enough to restore the
            // scale.
            st::Station s(ini);
            const int row = modelRow(s, k.classCode, k.modelCode);
            ASSERT_NE(row, 0);
            ui_.then(kCaption, [&](win::Window& w) {
                EXPECT_TRUE(win::user::choose(w, "?LISTSCALEMODEL", row));
            });
            ui_.then(kCaption, [&](win::Window& w) {
                // The model is chosen and no port yet: the dialog says so itself.
                EXPECT_NE(w.text("?LOC:ERRORMESSAGE").find("Please select a Comm Port."),
                          std::string::npos)
                    << w.text("?LOC:ERRORMESSAGE");
                EXPECT_TRUE(win::user::choose(w, "?LISTCOMMPORT", "  COM1"));
            });
            // The weight question comes between the choice of port and the report of success, so
            // its step must be queued here, and only for the kind that asks it.
            if (k.asksMaxWeight) {
                ui_.then(st::kMaxWeightCaption, [](win::Window& w) {
                    win::user::type(w, "?LOC:SPECIFIEDMAXWEIGHT", "150");
                    win::user::click(w, "?OK");
                });
            }
            ui_.then(kCaption, [&](win::Window& w) {
                EXPECT_NE(
                    w.text("?LOC:ERRORMESSAGE").find("successfully identified at Comm Port 1."),
                    std::string::npos)
                    << w.text("?LOC:ERRORMESSAGE");
                EXPECT_EQ(w.fontColour("?LOC:ERRORMESSAGE"), st::colours::kGreen);
                EXPECT_TRUE(win::user::click(w, "?CLOSE"));
            });
            st::ConfigureScale(s, places, 1);
            EXPECT_EQ(ui_.stepsLeft(), 0u);
            EXPECT_EQ(s.binding(1).SCALECODE, k.classCode);
        }
        // No box stopped the user before he came to the port.
        for (const auto& m : hooks_.messages()) {
            EXPECT_NE(m.text, "Please select a Comm Port");
        }
        EXPECT_EQ(qm::profile::QMINI_GET({.section = "Scale1", .key = "Hookup", .file = ini}, ""),
                  k.hookup);
        st::Station restored(ini);
        restored.ProbeComPorts();
        restored.RestoreScales();
        EXPECT_EQ(restored.binding(1).SCALECODE, k.classCode);
        EXPECT_EQ(restored.slotDriver().GetAssumedCode(), k.modelCode);
        EXPECT_EQ(restored.slotDriver().CurrentPort(), 1);
        if (k.asksMaxWeight) {
            qm::scale::BYTE user = 0;
            // The typed 150 has to survive the trip through the file, with the flag set to 1
            // beside it.
            EXPECT_EQ(restored.slotDriver().GetMaxWeight(user), 150);
            EXPECT_EQ(user, 1);
        }
    }
    EXPECT_EQ(ui_.problems(), std::vector<std::string>{});
}

// A box asks for the port only when the user chose on the line without one: not when the
// dialog opens on a scale without a port, nor at each model an arrow key walks past, where the
// dialog says what is missing itself; a choice of the port then connects without a box.
TEST_F(Configure, APortIsAskedForInABoxOnlyWhenTheUserChoseOnTheLineWithoutOne) {
    Bench bench(sim::Protocol::Varnholt);
    st::Station s(ini_);
    // Bound to the model, on no port yet.
    ASSERT_NE(s.SetSlotScale(1, 513), 0);
    s.slotDriver().SetModelCode(515);
    const int model = modelRow(s, 513, 515);
    ASSERT_NE(model, 0);
    // Counts the boxes recorded so far, afresh at each call. The box text has no full stop, while
    // the dialog's own line, which saysIt looks for, ends in one, so the two cannot be confused.
    const auto boxes = [&] {
        size_t n = 0;
        for (const auto& m : hooks_.messages()) {
            n += m.text == "Please select a Comm Port" ? 1 : 0;
        }
        return n;
    };
    const auto saysIt = [](win::Window& w) {
        return w.text("?LOC:ERRORMESSAGE").find("Please select a Comm Port.") != std::string::npos;
    };
    ui_.then(kCaption, [&](win::Window& w) {
        EXPECT_EQ(boxes(), 0u) << "a box at the opening";
        EXPECT_TRUE(saysIt(w)) << w.text("?LOC:ERRORMESSAGE");
        // Moving to the next row and back imitates the arrow keys. The row exists, because the
        // class 129 models follow those of class 513 in the full list.
        EXPECT_TRUE(win::user::choose(w, "?LISTSCALEMODEL", model + 1));
    });
    ui_.then(kCaption, [&](win::Window& w) {
        EXPECT_EQ(boxes(), 0u) << "a box at a model walked past";
        EXPECT_TRUE(saysIt(w)) << w.text("?LOC:ERRORMESSAGE");
        EXPECT_TRUE(win::user::choose(w, "?LISTSCALEMODEL", model));
    });
    ui_.then(kCaption, [&](win::Window& w) {
        EXPECT_EQ(boxes(), 0u);
        EXPECT_TRUE(win::user::choose(w, "?LISTPARITY", 2));
    });
    ui_.then(kCaption, [&](win::Window& w) {
        EXPECT_EQ(boxes(), 1u) << "no box for a parity chosen without a port";
        // Parity and port are chosen within one step. The count must still be 1 in the next step,
        // and the saved parity is 2, the value of the list's first row.
        EXPECT_TRUE(win::user::choose(w, "?LISTPARITY", 1));
        EXPECT_TRUE(win::user::choose(w, "?LISTCOMMPORT", "  COM1"));
    });
    ui_.then(kCaption, [&](win::Window& w) {
        EXPECT_EQ(boxes(), 1u);
        EXPECT_NE(w.text("?LOC:ERRORMESSAGE").find("successfully identified at Comm Port 1."),
                  std::string::npos)
            << w.text("?LOC:ERRORMESSAGE");
        EXPECT_TRUE(win::user::click(w, "?CLOSE"));
    });
    configure(s);
    EXPECT_EQ(get("Hookup"), "513 515 1 9600 2 7");
}

TEST_F(Configure, DisconnectingLeavesTheSlotWithoutAScale) {
    Bench bench(sim::Protocol::Ktp9);
    // The three values put here are the ones that must read back empty once the scale is
    // disconnected.
    put("Hookup", "67 70 1 9600 0 8");
    put("Title", "Front desk");
    put("MaxLoad", "150");
    st::Station s(ini_);
    s.RestoreScales();
    ASSERT_EQ(s.binding(1).SCALECODE, 67u);
    ui_.then(kCaption, [](win::Window& w) {
        // It opens on the connected scale, and connects it again.
        EXPECT_EQ(w.selectedRow("?LISTSCALEMODEL"), 2);
        EXPECT_EQ(w.selectedRow("?LISTCOMMPORT"), 2);
        EXPECT_EQ(w.text("?LOC:CURRSCALEDESCR"), "Kestrelon Model R461");
        EXPECT_EQ(w.fontColour("?LOC:ERRORMESSAGE"), st::colours::kGreen);
        // Asked first; No keeps everything.
        EXPECT_TRUE(win::user::click(w, "?BTNDISCONNECTSCALE"));
        EXPECT_EQ(w.selectedRow("?LISTSCALEMODEL"), 2);
        EXPECT_TRUE(win::user::click(w, "?BTNDISCONNECTSCALE"));
    });
    hooks_.answerMessage(qm::rt::Button::No);
    hooks_.answerMessage(qm::rt::Button::Yes);
    configure(s);
    EXPECT_EQ(s.binding(1).SCALECODE, 0u);
    EXPECT_EQ(get("Hookup"), "");
    EXPECT_EQ(get("Title"), "");
    EXPECT_EQ(get("MaxLoad"), "");
    ASSERT_EQ(hooks_.messages().size(), 2u);
    EXPECT_EQ(hooks_.messages()[0].caption, "Disconnect the Scale");
    // With No as the default button, pressing Enter without reading keeps the scale.
    EXPECT_EQ(hooks_.messages()[0].defaultButton, qm::rt::Button::No);
}

TEST_F(Configure, CancellingTheModelQuestionLeavesTheSettingsAsTheyWere) {
    Bench bench(sim::Protocol::Varnholt);
    // Class and model code are both 513, so the exact model is still undecided and opening the
    // dialog leads straight to the model question.
    put("Hookup", "513 513 1 9600 0 8");
    put("Title", "Back room");
    // These keys are put in empty beforehand, so they already stand in the file when it is
    // compared as a whole.
    put("MaxLoad", "");
    put("CorrectModel", "");
    st::Station s(ini_);
    s.RestoreScales();
    ASSERT_EQ(s.binding(1).SCALECODE, 513u);
    // Taken after RestoreScales, so that only what the dialog writes can make a difference.
    const std::string before = qm::testkit::readFile(ini_);
    // This is the only step queued: cancelling the question ends the configuration too, with no
    // step left for the main dialog.
    ui_.then(st::kModelCaption, [](win::Window& w) { win::user::click(w, "?CANCEL"); });
    configure(s);
    ASSERT_EQ(hooks_.messages().size(), 1u);
    EXPECT_EQ(hooks_.messages()[0].text, "You must select a scale model code");
    EXPECT_EQ(hooks_.messages()[0].caption, "No Selection");
    EXPECT_EQ(s.binding(1).SCALECODE, 513u);
    EXPECT_EQ(s.slotDriver().GetAssumedCode(), 513u);
    EXPECT_EQ(qm::testkit::readFile(ini_), before);
}

TEST_F(Configure, WithoutAFreePortTheSlotIsLeftWithoutAScale) {
    qm::serial::PortNames nowhere;
    nowhere.set(1, "/dev/pts/999999");
    const qm::serial::ScopedPortNames names(nowhere);
    st::Station s(ini_);
    const int ktp = modelRow(s, 67, 70);
    ui_.then(kCaption, [&](win::Window& w) {
        // The port list is disabled with its single row, yet a model can still be chosen, and that
        // choice brings up the explanation.
        EXPECT_EQ(w.cell("?LISTCOMMPORT", 1, 1), " None Free");
        EXPECT_TRUE(w.disabled("?LISTCOMMPORT"));
        EXPECT_TRUE(win::user::choose(w, "?LISTSCALEMODEL", ktp));
    });
    ui_.then(kCaption, [](win::Window& w) {
        // The port the settings name is said to be missing under it.
        EXPECT_EQ(w.text("?LOC:ERRORMESSAGE"),
                  "There is no available Comm Port.\r\nTry closing any other application "
                  "that's using the scale.\r\n\r\nCOM1 is set to /dev/pts/999999, which is not "
                  "there.");
        EXPECT_EQ(w.fontColour("?LOC:ERRORMESSAGE"), st::colours::kRed);
        EXPECT_TRUE(win::user::click(w, "?CLOSE"));
    });
    configure(s);
    // Closing without a port leaves the slot unbound although a model was chosen. The reason was
    // shown in the dialog itself, so no message box is expected.
    EXPECT_EQ(s.binding(1).SCALECODE, 0u);
    EXPECT_TRUE(hooks_.messages().empty());
}
