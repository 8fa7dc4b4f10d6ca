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
