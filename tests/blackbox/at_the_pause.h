#pragma once

// What the tests of the pause at a terminal share: how long they wait, the
// prompt, and checks of the program at its pause (pause_test.cpp,
// job_control_test.cpp).

#include "expect.h"
#include "needs.h"
#include "terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>

namespace at_the_pause {

using namespace std::chrono_literals;
using namespace expect;
using needs::Need;

// How long a test waits for what must come: many times what it takes, as a
// machine running many tests on few processors may be slow to get there.
constexpr auto patience = 30s;

inline const std::string pause_prompt = "Press any key to continue . . . ";

// The most bytes one key is, as the manual page says: past them a key ends.
constexpr int key_most_bytes = 32;

// What the screen shows after the last pause prompt, up to the stand-in's
// report of how the program ended: what the pause echoed and wrote last.
inline std::string after_the_last_prompt(const std::string& screen)
{
    const std::size_t after = screen.rfind(pause_prompt) + pause_prompt.size();
    return screen.substr(after, screen.rfind("@report") - after);
}

// Sees the program end, by `sig` or else with status 0, with the terminal
// as found and nothing of what was typed left over; after a key, nothing
// echoed but the line end.
inline ::testing::AssertionResult ended(term::Session& session, int sig)
{
    term::Report report;
    if (!session.next_report(report, patience))
        return ::testing::AssertionFailure() << "did not end: " << visible(session.screen());
    if (sig != 0 && !report.killed_by(sig))
        return ::testing::AssertionFailure()
               << "not ended by " << strsignal(sig) << ": wait status " << report.status;
    if (sig == 0 && !report.exited_with(exit_status::done))
        return ::testing::AssertionFailure() << "wait status " << report.status;
    if (!report.settings_kept)
        return ::testing::AssertionFailure() << "the terminal's settings were changed";
    if (report.leftover != 0)
        return ::testing::AssertionFailure() << "part of the key was left for the shell";
    const std::string last = after_the_last_prompt(session.screen());
    if (last != (sig != 0 ? "" : "\r\n"))
        return ::testing::AssertionFailure() << "after the prompt: " << visible(last);
    return ::testing::AssertionSuccess();
}

// Types `line`, a height of 3 and perhaps more of its line, which is not
// the key, and sees the program draw and then wait at its pause, the
// terminal taken: a key typed before that would be echoed, and held back
// in the terminal's line.
inline ::testing::AssertionResult waiting_at_the_pause(term::Session& session,
                                                       const std::string& line = "3\n")
{
    session.type(line);
    if (!session.shows(pause_prompt, patience))
        return ::testing::AssertionFailure() << "no pause: " << visible(session.screen());
    if (session.screen().find("  *\r\n ***\r\n*****\r\n" + pause_prompt) == std::string::npos)
        return ::testing::AssertionFailure() << "not the rows: " << visible(session.screen());
    if (!session.in_key_mode(patience))
        return ::testing::AssertionFailure() << "the terminal was not taken for a key";
    if (!session.still_running_after(300ms))
        return ::testing::AssertionFailure() << "did not wait for a key";
    return ::testing::AssertionSuccess();
}

} // namespace at_the_pause
