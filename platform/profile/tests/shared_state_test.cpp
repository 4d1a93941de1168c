/*
 * Each test sets up one piece of runtime state in the program, then has a C function of the probe
 * library read it and compares the answer. They agree only if both sides use the same state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/runtime/command_line.hpp"
#include "platform/runtime/hook_recorder.hpp"
#include "platform/runtime/queue.hpp"

extern "C" {
uint32_t PROBE_ASK(const char* text);
int32_t PROBE_QUEUECOUNT(int32_t handle);
void PROBE_CALLEDBY(char* out, int32_t size);
}

// The probe library is a library of its own on the platform library; what the program sets up
// must reach it.
TEST(SharedState, ALibrarySeesTheProgramsHooks) {
    qm::rt::HookRecorder rec;
    rec.answerMessage(qm::rt::Button::No);
    EXPECT_EQ(PROBE_ASK("from the library"), static_cast<uint32_t>(qm::rt::Button::No));
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].text, "from the library");
}

TEST(SharedState, ALibraryFindsTheProgramsQueuesByHandle) {
    qm::rt::RegisteredQueue<int32_t> q;
    q.queue().add(1);
    q.queue().add(2);
    EXPECT_EQ(PROBE_QUEUECOUNT(q.handle()), 2);
    // The probe answers -1 for an unknown handle, which keeps it apart from an empty queue's 0.
    EXPECT_EQ(PROBE_QUEUECOUNT(q.handle() + 1000), -1);
}

TEST(SharedState, ALibrarySeesTheProgramsCommandLine) {
    // Kept to be put back before the check, so later tests find the program's own command line.
    const qm::rt::CommandLine own = qm::rt::programCommandLine();
    qm::rt::setProgramCommandLine(qm::rt::CommandLine::fromTail(" CalledBy=12"));
    char out[16] = {};
    PROBE_CALLEDBY(out, sizeof out);
    qm::rt::setProgramCommandLine(own);
    EXPECT_STREQ(out, "12");
}
