// In-process tests of how the pause keeps and compares a terminal's settings
// (src/posix/settings.cpp): only what the terminal has counts, never the
// bytes of a termios that a C library may leave as the memory held them.

#include "settings.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Settings whose every byte is `fill`, with the same flags and named
// control characters as every other made here.
termios filled(unsigned char fill)
{
    termios settings;
    std::memset(&settings, fill, sizeof settings);
    settings.c_iflag = ICRNL | IXON;
    settings.c_oflag = OPOST | ONLCR;
    settings.c_cflag = CS8 | CREAD;
    settings.c_lflag = ICANON | ECHO | ISIG;
    for (const int at : {VEOF, VEOL, VERASE, VINTR, VKILL, VMIN, VQUIT, VSTART, VSTOP, VSUSP, VTIME,
                         VEOL2, VWERASE, VREPRINT, VLNEXT, VDISCARD, VSWTC})
        settings.c_cc[at] = static_cast<cc_t>(at + 1);
    return settings;
}

TEST(KeptSettings, BytesNoTerminalHasAreNotCompared)
{
    // The control characters past those named, the speeds, the padding.
    EXPECT_TRUE(same_settings(filled(0xa5), filled(0x5a)));
}

struct Change {
    void (*make)(termios&);
    const char* what;
};

TEST(KeptSettings, EachSettingATerminalHasIsCompared)
{
    const Change changes[] = {
        {[](termios& t) { t.c_iflag &= ~static_cast<tcflag_t>(IXON); }, "flow control"},
        {[](termios& t) { t.c_oflag &= ~static_cast<tcflag_t>(ONLCR); }, "the line end"},
        {[](termios& t) { t.c_cflag |= PARENB; }, "parity"},
        {[](termios& t) { t.c_lflag &= ~static_cast<tcflag_t>(ECHO); }, "echo"},
        {[](termios& t) { t.c_cc[VERASE] = 0x08; }, "the erase key"},
        {[](termios& t) { t.c_cc[VMIN] = 0; }, "the least bytes a read waits for"},
        {[](termios& t) { t.c_cc[VLNEXT] = 0; }, "the literal-next key"},
        {[](termios& t) { t.c_cc[VDISCARD] = 0; }, "the discard key"},
    };
    for (const Change& change : changes) {
        termios changed = filled(0);
        change.make(changed);
        EXPECT_FALSE(same_settings(filled(0), changed)) << change.what;
    }
}

// What a terminal that took a change only in part may hold: each setting
// as asked or as found, as where its owner locked some of them; anything
// else is someone else's settings, a shell's set while we were stopped.
TEST(KeptSettings, TakenInPartIsEachSettingAsAskedOrAsFound)
{
    const termios found = filled(0);
    termios asked = found;
    asked.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    asked.c_iflag &= ~static_cast<tcflag_t>(IXON);
    asked.c_cc[VMIN] = 1;
    struct Holding {
        void (*make)(termios&); // from what was asked
        bool in_part;
        const char* what;
    };
    const Holding holdings[] = {
        {[](termios&) {}, true, "all that was asked"},
        {[](termios& t) { t.c_lflag |= ECHO; }, true, "echo kept as found"},
        {[](termios& t) { t.c_lflag |= ICANON | ECHO; }, true, "line mode and echo kept"},
        {[](termios& t) { t.c_iflag |= IXON; }, true, "flow control kept"},
        {[](termios& t) { t.c_cc[VMIN] = static_cast<cc_t>(VMIN + 1); }, true,
         "the least bytes kept"},
        {[](termios& t) { t.c_iflag &= ~static_cast<tcflag_t>(ICRNL); }, false,
         "a flag neither asked nor found"},
        {[](termios& t) { t.c_oflag = 0; }, false, "output flags neither asked nor found"},
        {[](termios& t) { t.c_cc[VMIN] = 0; }, false, "a control character neither"},
        {[](termios& t) { t.c_cc[VLNEXT] = 0; }, false, "the literal-next key turned off"},
    };
    for (const Holding& holding : holdings) {
        termios now = asked;
        holding.make(now);
        EXPECT_EQ(taken_in_part(now, found, asked), holding.in_part) << holding.what;
    }
    // Whatever a lock keeps, it keeps as it was.
    EXPECT_TRUE(taken_in_part(found, found, asked)) << "nothing taken";
}

TEST(KeptSettings, WhatIsReadDependsOnlyOnTheTerminal)
{
    int controller = -1;
    int terminal = -1;
    ASSERT_EQ(openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
    termios once;
    termios again;
    std::memset(&once, 0xa5, sizeof once);
    std::memset(&again, 0x5a, sizeof again);
    EXPECT_TRUE(read_settings(terminal, once));
    EXPECT_TRUE(read_settings(terminal, again));
    // Every byte, the padding too.
    const auto bytes = [](const termios& t) {
        return std::string(reinterpret_cast<const char*>(&t), sizeof t);
    };
    EXPECT_EQ(bytes(once), bytes(again)) << "what was in the memory before the read is still there";
    close(terminal);
    close(controller);

    termios none;
    EXPECT_FALSE(read_settings(controller, none)) << "a closed descriptor";
}

} // namespace
