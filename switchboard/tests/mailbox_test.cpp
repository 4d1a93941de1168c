/*
 * Checks the mailbox as a linked queue shared by several receivers: order per receiver, the limit
 * of 100 items, the cut of long texts and the finding of damage. The tests append and take through
 * the Mailbox's calls and use check() to confirm that the links still agree after the changes.
 */
#include "switchboard/src/mailbox.hpp"

#include <gtest/gtest.h>

using namespace qm::bridge;

namespace {

Mailbox fresh() {
    Mailbox m;
    m.initialise(80000, 100);
    return m;
}

}  // namespace

TEST(BridgeMailbox, TextsComeOutOldestFirstAndOthersStay) {
    Mailbox m = fresh();
    ASSERT_TRUE(m.check());
    const int32_t a = 0x1000, b = 0x2000;
    for (const char* t : {"one", "two", "three"}) {
        ASSERT_TRUE(m.append(a, 901, 7, t));
    }
    ASSERT_TRUE(m.append(b, 901, 8, "other 1"));
    ASSERT_TRUE(m.append(a, 901, 9, "four"));
    ASSERT_TRUE(m.append(b, 901, 8, "other 2"));
    std::vector<std::string> got;
    while (auto item = m.takeFirstFor(a)) {
        EXPECT_EQ(item->code, 901);
        got.push_back(item->text);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "three", "four"}));
    // Six texts went in and a's four came out, so b's two must remain although they were appended
    // between and after a's.
    EXPECT_EQ(+m.group().COUNTOFMESSAGES, 2);
    EXPECT_TRUE(m.check());
    EXPECT_EQ(m.takeFirstFor(b)->text, "other 1");
    EXPECT_TRUE(m.check());
}

TEST(BridgeMailbox, AFullMailboxRefusesAndEveryItemCanBeTaken) {
    Mailbox m = fresh();
    for (int i = 0; i < 100; ++i) {
        // Three receivers in turn: 0x1000 gets 34 items (0, 3, ... 99), the other two 33 each, so
        // the later takes remove items from the middle of the queue.
        ASSERT_TRUE(m.append(0x1000 + i % 3, 901, 1, std::to_string(i))) << i;
    }
    EXPECT_FALSE(m.append(0x1000, 901, 1, "full"));
    EXPECT_TRUE(m.check());
    int taken = 0;
    for (int w = 0; w < 3; ++w) {
        while (m.takeFirstFor(0x1000 + w)) {
            ++taken;
            ASSERT_TRUE(m.check());
        }
    }
    EXPECT_EQ(taken, 100);
    EXPECT_EQ(+m.group().LASTUSEDITEM, 1);
}

TEST(BridgeMailbox, LongTextsAreCutAndDamageIsFound) {
    Mailbox m = fresh();
    ASSERT_TRUE(m.append(1, 901, 1, std::string(150, 'x')));
    // 150 characters go in and 102 come out, the width of MSG1's TEXTMESSAGE.
    EXPECT_EQ(m.takeFirstFor(1)->text, std::string(102, 'x'));

    struct Damage {
        const char* what;
        void (*apply)(MSGQ&);
    };
    const Damage cases[] = {
        {"sentinel 2", [](MSGQ& q) { q.VALIDATIONSENTINEL2 = 0; }},
        {"count", [](MSGQ& q) { q.COUNTOFMESSAGES = 1; }},
        {"forward link", [](MSGQ& q) { q.THEMSGQ[4].FORWARDSINX = 9; }},
        {"backward link", [](MSGQ& q) { q.THEMSGQ[6].BACKWARDSINX = 2; }},
        {"entry index", [](MSGQ& q) { q.THEMSGQ[10].MYENTRYINDEX = 12; }},
        {"in use after free", [](MSGQ& q) { q.THEMSGQ[50].ITEMINUSE = 1; }},
        {"cycle",
         [](MSGQ& q) {
             // Links count entries from 1, so subscript 100 is entry 101 and subscript 1 is entry
             // 2. These two links agree with each other, and comparing neighbours alone would not
             // show the loop.
             q.THEMSGQ[100].FORWARDSINX = 2;
             q.THEMSGQ[1].BACKWARDSINX = 101;
         }},
    };
    for (const Damage& d : cases) {
        Mailbox broken = fresh();
        d.apply(broken.group());
        EXPECT_FALSE(broken.check()) << d.what;
    }
}
