/*
 * Checks the scale simulator at three depths: the reply functions alone, byte for byte; a
 * Simulator object inside the test process, reached through a serial::Port opened on its portPath;
 * and the ScaleSim program, started with popen and steered through its standard input. Single
 * exchanges on a port go through ask, which writes one command and takes what one read brings.
 * Zeroing, scripting and holding change what later commands get, so the order of calls within a
 * test matters.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/serial/port.hpp"
#include "testkit/process.hpp"
#include "tools/scalesim/scale_sim.hpp"

namespace sim = qm::scalesim;
namespace serial = qm::serial;
using namespace std::chrono_literals;

namespace {

// What the simulator answers to one command within the time.
std::string ask(serial::Port& port, std::string_view command) {
    port.setTimeouts({20, 0, 300, 0, 0});
    port.write(command.data(), command.size());
    char buf[512];
    const auto n = port.read(buf, sizeof buf);
    // Silence gives an empty string, which some tests expect; a failed read gives "<error>", which
    // no test expects, so the two cannot be confused.
    return n ? std::string(buf, *n) : std::string("<error>");
}

}  // namespace

TEST(ScaleSim, RepliesOfEachProtocol) {
    const sim::ScaleState plain{.pounds = 1.25};
    const sim::ScaleState ounces{.pounds = 2.25, .poundsAndOunces = true};
    const sim::ScaleState over{.pounds = 80, .condition = sim::Condition::OverCapacity};
    const sim::ScaleState silent{.condition = sim::Condition::Silent};
    // The expected texts follow the weight: 2.25 pounds with ounces is 2LB 4.0OZ, as 0.25 * 16 =
    // 4. The first Varnholt literal is split because a hex escape takes in every hex digit after
    // it, and "\x021" would be one character.
    const struct {
        sim::Protocol protocol;
        sim::ScaleState state;
        const char* command;
        std::string reply;
    } cases[] = {
        {sim::Protocol::Ktp9, plain, "W\r", "\n  1.25LB\r\n00\r\x03"},
        {sim::Protocol::Ktp9, ounces, "H\r", "\n  2LB 4.0OZ\r\n00\r\x03"},
        {sim::Protocol::Ktp9, over, "S\r", "\n02\r\x03"},
        {sim::Protocol::Ktp9, plain, "A\r", "\n?\r\x03"},
        {sim::Protocol::R465, plain, "A\r", "\nR465 v2.1\nKG9T000465\r\x03"},
        {sim::Protocol::Ktp9, silent, "W\r", ""},
        {sim::Protocol::Grisdale, {.pounds = 12.34}, "\r", "  12.34 LB GR  \r\n\x04"},
        {sim::Protocol::Grisdale, over, "\r", "\x04"},
        {sim::Protocol::Varnholt,
         {.pounds = 1.234},
         "L\r",
         "\x02"
         "1.234\r"},
        {sim::Protocol::Varnholt, over, "L\r", "\x02?\x62\r"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sim::replyTo(c.protocol, c.state, c.command), c.reply) << c.command;
    }
    // The digits are pounds and tenths of ounces: 0.4625 * 16 = 7.4, so 2.4625 gives 02 and 074.
    // The length 10 is passed because the frame holds two zero bytes, where a string made from the
    // literal alone would end.
    EXPECT_EQ(sim::r358Frame({.pounds = 2.4625}), std::string("\x02\x30\0\0"
                                                              "02074\r",
                                                              10));
    EXPECT_EQ(sim::r358Frame({.condition = sim::Condition::Unstable})[1], 0x33);
}

TEST(ScaleSim, AnswersOnItsPortAndTakesScriptsAndZeroing) {
    sim::Simulator s(sim::Protocol::Ktp9, {.pounds = 3.5});
    ASSERT_TRUE(s.valid());
    serial::Port port;
    ASSERT_EQ(port.open(s.portPath()), serial::kOk);
    EXPECT_EQ(ask(port, "W\r"), "\n  3.50LB\r\n00\r\x03");
    s.script("scripted");
    EXPECT_EQ(ask(port, "W\r"), "scripted");
    // Zeroing is not answered, but it shows in the next weight, 0.00 with status 20 in place of
    // 00. These two results also prove that the script served one command only.
    EXPECT_EQ(ask(port, "Z\r"), "");
    EXPECT_EQ(ask(port, "W\r"), "\n  0.00LB\r\n20\r\x03");
    EXPECT_EQ(s.received(), "W\rW\rZ\rW\r");
}

TEST(ScaleSim, AStreamSendsFramesAndItsBacklogOnce) {
    sim::Simulator s(sim::Protocol::R358,
                     {.pounds = 1.25, .backlogFrames = 40, .frameIntervalMs = 10});
    serial::Port port;
    ASSERT_EQ(port.open(s.portPath()), serial::kOk);
    port.setTimeouts({5, 0, 300, 0, 0});
    std::string got;
    char buf[2048];
    // 40 backlog frames of 10 bytes make 400, so 410 bytes need at least one frame more. Reads may
    // cut frames anywhere, hence the gathering; the limit of 20 reads ends the loop if the stream
    // stalls.
    for (int i = 0; i < 20 && got.size() < 420; ++i) {
        if (const auto n = port.read(buf, sizeof buf)) {
            got.append(buf, *n);
        }
    }
    ASSERT_GE(got.size(), 410u);
    EXPECT_EQ(got.substr(0, 10), std::string("\x02\x30\0\0"
                                             "01040\r",
                                             10));
}

TEST(ScaleSim, TheProgramPrintsItsPortAndAnswersOnIt) {
    const std::string program = qm::testkit::binFile("ScaleSim");
    // Its input stays open while the test talks to it; closing it ends the program.
    int in[2];
    // The writing end must not reach the program: with a copy of it open there, closing it here
    // would bring no end of input, and pclose would wait for ever.
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ::fcntl(in[0], F_SETFD, 0);  // only the reading end goes to the program
    FILE* out = popen(
        ("exec " + program + " --model grisdale --weight 7.5 <&" + std::to_string(in[0])).c_str(),
        "r");
    ASSERT_NE(out, nullptr);
    ::close(in[0]);
    char path[256] = {};
    ASSERT_NE(fgets(path, sizeof path, out), nullptr);
    std::string port(path);
    port.erase(port.find_last_not_of("\n") + 1);
    serial::Port p;
    ASSERT_EQ(p.open(port), serial::kOk) << port;
    EXPECT_EQ(ask(p, "\r"), "   7.50 LB GR  \r\n\x04");
    ASSERT_EQ(::write(in[1], "condition overcapacity\n", 23), 23);
    // Nothing tells the test when the line has been taken, so it allows the program a moment
    // before asking again.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ask(p, "\r"), "\x04");
    ::close(in[1]);
    EXPECT_EQ(pclose(out), 0);
}

TEST(ScaleSim, HelpListsTheInputCommands) {
    FILE* out = popen((qm::testkit::binFile("ScaleSim") + " --help").c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buf[256];
    while (fgets(buf, sizeof buf, out) != nullptr) {
        text += buf;
    }
    EXPECT_EQ(pclose(out), 0);
    for (const char* command :
         {"weight POUNDS", "condition NAME", "ounces on|off", "split on|off", "backlog N",
          "send TEXT", "quit", "--model", "overcapacity", "negative", "garbage"}) {
        EXPECT_NE(text.find(command), std::string::npos) << command << "\n" << text;
    }
}

TEST(ScaleSim, AHeldAnswerWaitsForItsRelease) {
    sim::Simulator s(sim::Protocol::Ktp9, {.pounds = 3.5});
    serial::Port port;
    ASSERT_EQ(port.open(s.portPath()), serial::kOk);
    s.holdNext();
    EXPECT_FALSE(s.waitHeld(0ms));
    port.write("W\r", 2);
    ASSERT_TRUE(s.waitHeld(5s));
    // Held: the next command is not taken either until the first is answered.
    port.write("S\r", 2);
    port.setTimeouts({20, 0, 100, 0, 0});
    char buf[64];
    const auto none = port.read(buf, sizeof buf);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(*none, 0u);
    // The count covers answered commands, so it stays 0 while W is held and S waits behind it.
    EXPECT_EQ(s.commands(), 0);
    s.release();
    const std::string both = "\n  3.50LB\r\n00\r\x03\n00\r\x03";
    std::string got;
    port.setTimeouts({20, 0, 2000, 0, 0});
    for (int i = 0; i < 10 && got.size() < both.size(); ++i) {
        if (const auto n = port.read(buf, sizeof buf)) {
            got.append(buf, *n);
        }
    }
    EXPECT_EQ(got, both);
    EXPECT_EQ(s.commands(), 2);
    // The hold was for one command: S was answered without a second release.
    EXPECT_FALSE(s.waitHeld(0ms));
}
