// Black-box tests of the pause under job control: stopped, continued, sent
// to the background and brought back, by a small stand-in for a shell that
// does what a person types at one.

#include "at_the_pause.h"
#include "expect.h"
#include "process.h"
#include "seed.h"
#include "temporary.h"
#include "terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <termios.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace expect;
using namespace at_the_pause;
using expect::operator<<;

// Job control at the pause, with the stand-in shell doing what a person
// types: Ctrl-Z, then fg, bg or kill.

// Ctrl-Z at the pause: the program stops by SIGTSTP, with the terminal's
// settings as it found them.
::testing::AssertionResult stopped_by_ctrl_z(term::Session& session)
{
    session.type("\x1a");
    term::Report report;
    if (!session.next_report(report, patience))
        return ::testing::AssertionFailure()
               << "Ctrl-Z did not stop it: " << visible(session.screen());
    if (!report.stopped() || WSTOPSIG(report.status) != SIGTSTP)
        return ::testing::AssertionFailure() << "Ctrl-Z: wait status " << report.status;
    if (!report.settings_kept)
        return ::testing::AssertionFailure() << "stopped with the terminal's settings changed";
    return ::testing::AssertionSuccess();
}

// Brings the program to its pause and stops it there with Ctrl-Z,
// checking that it gave the terminal back before it stopped.
::testing::AssertionResult stopped_at_the_pause(term::Session& session)
{
    const ::testing::AssertionResult waiting = waiting_at_the_pause(session);
    return waiting ? stopped_by_ctrl_z(session) : waiting;
}

// Brings the stopped program back with fg, and sees it say again that it
// waits and take the terminal again: the shell may have put its own
// settings back while the job was stopped.
::testing::AssertionResult taken_again_after_fg(term::Session& session)
{
    session.command("fg");
    if (!session.shows(pause_prompt, patience, session.reported_up_to()))
        return ::testing::AssertionFailure() << "no prompt after fg: " << visible(session.screen());
    if (!session.in_key_mode(patience))
        return ::testing::AssertionFailure() << "the terminal was not taken again";
    return ::testing::AssertionSuccess();
}

// As taken_again_after_fg, and then still waiting.
::testing::AssertionResult back_at_the_pause(term::Session& session)
{
    ::testing::AssertionResult taken = taken_again_after_fg(session);
    if (!taken)
        return taken;
    if (!session.still_running_after(300ms))
        return ::testing::AssertionFailure() << "the wait ended";
    return ::testing::AssertionSuccess();
}

TEST(JobControl, StoppedAndBroughtBackTheWaitGoesOn)
{
    NEEDS(Need::posix);
    term::Session session;
    ASSERT_TRUE(stopped_at_the_pause(session));
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(back_at_the_pause(session)) << "round " << round;
        if (round == 1) {
            ASSERT_TRUE(stopped_by_ctrl_z(session)) << "round " << round;
        }
    }
    session.type("x");
    EXPECT_TRUE(ended(session, 0));
}

TEST(JobControl, SigtermWhileStoppedEndsItWithTheTerminalAsFound)
{
    NEEDS(Need::posix);
    term::Session session;
    ASSERT_TRUE(stopped_at_the_pause(session));
    session.command("kill 15");
    term::Report report;
    ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
    EXPECT_TRUE(report.killed_by(SIGTERM)) << "wait status " << report.status;
    EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
}

TEST(JobControl, InTheBackgroundItStopsUntilBroughtBack)
{
    NEEDS(Need::posix);
    for (const char* then : {"kill 15", "fg"}) {
        SCOPED_TRACE(std::string("bg, then ") + then);
        term::Session session;
        ASSERT_TRUE(stopped_at_the_pause(session));
        session.command("bg");
        const std::size_t bg_at = session.reported_up_to();
        term::Report report;
        ASSERT_TRUE(session.next_report(report, patience)) << "it went on in the background";
        EXPECT_TRUE(report.stopped() &&
                    (WSTOPSIG(report.status) == SIGTTOU || WSTOPSIG(report.status) == SIGTTIN))
            << "wait status " << report.status;
        EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
        EXPECT_EQ(session.screen().find(pause_prompt, bg_at), std::string::npos)
            << "wrote from the background: " << visible(session.screen().substr(bg_at));

        session.command(then);
        if (std::string_view(then) == "fg") {
            ASSERT_TRUE(session.shows(pause_prompt, patience, session.reported_up_to()))
                << visible(session.screen());
            ASSERT_TRUE(session.in_key_mode(patience)) << "the terminal was not taken again";
            ASSERT_TRUE(session.still_running_after(300ms));
            session.type("x");
        }
        ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
        if (std::string_view(then) == "fg")
            EXPECT_TRUE(report.exited_with(exit_status::done)) << "wait status " << report.status;
        else
            EXPECT_TRUE(report.killed_by(SIGTERM)) << "wait status " << report.status;
        EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
    }
}

TEST(JobControl, ContinuedInTheBackgroundItGivesTheTerminalBack)
{
    NEEDS(Need::posix);
    // SIGSTOP cannot be caught, so the job stops with the terminal taken.
    // Continued in the background, it must put the terminal back without
    // being stopped for trying, and then stop, as it would for using the
    // terminal from there, until it is brought back or ended.
    term::Session session;
    ASSERT_TRUE(waiting_at_the_pause(session));
    session.signal_foreground(SIGSTOP);
    term::Report report;
    ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
    ASSERT_TRUE(report.stopped()) << "wait status " << report.status;
    session.command("bg");
    ASSERT_TRUE(session.next_report(report, patience)) << "it went on in the background";
    EXPECT_TRUE(report.stopped() && WSTOPSIG(report.status) == SIGTTOU)
        << "wait status " << report.status;
    EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
    session.command("kill 15");
    ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
    EXPECT_TRUE(report.killed_by(SIGTERM)) << "wait status " << report.status;
    EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
}

// A shell's own settings for editing its command line, as bash has them
// while it waits for one: line mode and echo off, a byte at a time.
void line_editing(termios& t)
{
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

// Sees the program stopped by `stop`, with the terminal as found unless
// SIGSTOP left it taken; then, `in_background`, continued there, where it
// stops again without changing the terminal; then brought back to the
// foreground, where it says again that it waits, takes the terminal, and
// ends at a key.
::testing::AssertionResult comes_back_from(term::Session& session, int stop, bool in_background)
{
    term::Report report;
    if (!session.next_report(report, patience))
        return ::testing::AssertionFailure() << "it did not stop: " << visible(session.screen());
    if (!report.stopped())
        return ::testing::AssertionFailure() << "wait status " << report.status;
    if (stop == SIGTSTP && !report.settings_kept)
        return ::testing::AssertionFailure() << "stopped with the terminal changed";
    if (in_background) {
        const std::size_t bg_at = session.reported_up_to();
        session.command("bg");
        if (!session.next_report(report, patience))
            return ::testing::AssertionFailure()
                   << "it went on in the background: " << visible(session.screen().substr(bg_at));
        if (!report.stopped() ||
            (WSTOPSIG(report.status) != SIGTTOU && WSTOPSIG(report.status) != SIGTTIN))
            return ::testing::AssertionFailure()
                   << "in the background: wait status " << report.status;
        if (!report.settings_kept)
            return ::testing::AssertionFailure() << "it changed the terminal from the background";
    }
    ::testing::AssertionResult taken = taken_again_after_fg(session);
    if (!taken)
        return taken;
    session.type("x");
    return ended(session, 0);
}

// Stops at random moments around the pause prompt, by SIGTSTP or SIGSTOP,
// each continued in the foreground or in the background, under a stand-in
// that edits its command line in settings of its own meanwhile, as bash
// does.  The moments run from the height read to well into the wait, so
// that some stops land while it draws, some between the prompt and the
// wait, before the signals are held, and most in the wait.  Whenever it is
// brought back to the foreground the prompt shows again and the wait takes
// the terminal; in the background it stops again and does not change the
// terminal.  (It may write the prompt there, as any job may write: a stop
// can come after it saw itself in the foreground and before the write.)
// Bounded in rounds and in time; a failure names the seed that runs the
// same schedule again.
TEST(JobControl, StopsAroundThePromptAreAllSeen)
{
    NEEDS(Need::posix);
    const unsigned seed = seeded::seed();
    std::mt19937 random(seed);
    SCOPED_TRACE(seeded::again(seed));
    constexpr int most_rounds = 300;
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    for (int round = 0; round < most_rounds && std::chrono::steady_clock::now() < deadline;
         ++round) {
        const int stop = random() % 2 == 0 ? SIGTSTP : SIGSTOP;
        const bool in_background = random() % 2 == 0;
        const auto delay = std::chrono::microseconds(random() % 300);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + strsignal(stop) + " " +
                     std::to_string(delay.count()) + " us after the height was read, then " +
                     (in_background ? "bg and fg" : "fg"));
        term::Start start;
        start.editing = line_editing;
        term::Session session(start);
        ASSERT_TRUE(session.shows(prompt, patience)) << visible(session.screen());
        // From the moment the height is read: a job stopped before that
        // would leave it to the shell, to take as a command.  What is typed
        // reaches the terminal's queue a little later; its echo says it has.
        session.type("3\n");
        ASSERT_TRUE(session.shows(prompt + "3\r\n", patience)) << visible(session.screen());
        ASSERT_TRUE(session.typed_is_read(patience)) << visible(session.screen());
        for (const auto until = std::chrono::steady_clock::now() + delay;
             std::chrono::steady_clock::now() < until;) {}
        // Sent, not typed: Ctrl-Z sends the same SIGTSTP, but the terminal
        // then discards what is typed and not yet read, the height with it
        // if the stop comes before the read.
        session.signal_foreground(stop);
        EXPECT_TRUE(comes_back_from(session, stop, in_background));
        if (HasFailure())
            break;
    }
}

// A stop at each of the program's system calls from its last row to the
// start of its wait for the key, by SIGTSTP and then fg, and by SIGSTOP
// and then bg and fg: the moments a stop at random lands on only now and
// then.  The calls are those of a first run, traced; each stop is sent as
// the program enters its call.  The stand-in edits its command line in
// settings of its own meanwhile, as bash does.  Of a run of the same call
// (the handlers of the held signals, one by one) the first and last are
// enough.
TEST(JobControl, StopsAtEveryCallAroundThePromptAreAllSeen)
{
    NEEDS(Need::posix, Need::strace, Need::native);
    std::vector<proc::TracedCall> moments;
    {
        const temporary::Directory scratch;
        const std::string trace = scratch / "calls.txt";
        term::Start start;
        start.wrapper = proc::traced(trace, "all", "", proc::Tracer::grandchild);
        term::Session session(start);
        ASSERT_TRUE(waiting_at_the_pause(session));
        session.type("x");
        ASSERT_TRUE(ended(session, 0));
        // Every call after the last row's write, up to the wait's.
        std::vector<proc::TracedCall> all;
        bool after_rows = false;
        for (proc::TracedCall& call : proc::calls_in(trace)) {
            const bool last_row = call.line.find("\"*****\\n\"") != std::string::npos;
            const bool wait = call.name.rfind("pselect6", 0) == 0;
            if (after_rows)
                all.push_back(std::move(call));
            after_rows = after_rows || last_row;
            if (wait)
                break;
        }
        for (std::size_t i = 0; i < all.size(); ++i)
            if (i == 0 || i + 1 == all.size() || all[i - 1].name != all[i].name ||
                all[i + 1].name != all[i].name)
                moments.push_back(all[i]);
    }
    ASSERT_GT(moments.size(), 5U) << "too few calls seen for the pause";
    ASSERT_EQ(moments.back().name.rfind("pselect6", 0), 0U) << "the wait was not seen";

    for (const proc::TracedCall& call : moments) {
        for (const int stop : {SIGTSTP, SIGSTOP}) {
            const bool in_background = stop == SIGSTOP;
            SCOPED_TRACE(std::string(strsignal(stop)) + " entering " + call.name + " call " +
                         std::to_string(call.nth) + ", then " +
                         (in_background ? "bg and fg" : "fg"));
            term::Start start;
            start.editing = line_editing;
            start.wrapper =
                proc::traced("/dev/null", "all",
                             call.name + ":signal=" + (stop == SIGSTOP ? "SIGSTOP" : "SIGTSTP") +
                                 ":when=" + std::to_string(call.nth),
                             proc::Tracer::grandchild);
            term::Session session(start);
            session.type("3\n");
            EXPECT_TRUE(comes_back_from(session, stop, in_background));
            if (HasFailure())
                return;
        }
    }
}

// Every way a job is stopped at the pause, then brought back with fg: under
// a shell that puts its own settings back while the job is stopped, as
// bash does, and under one that leaves them, as dash does.  A stop the
// program can catch gives the terminal back first; SIGSTOP cannot be
// caught, so the terminal stays taken while stopped.  Either way, once
// continued, the pause says again that it waits, takes the terminal again
// and waits for one key, unechoed, and gives the terminal back as found.
struct Stop {
    const char* keys; // typed to stop it, or else
    int sent;         // sent to the foreground
    bool leaves_stopped_settings;
    const char* what;
};

class StopsAtThePause : public ::testing::TestWithParam<Stop> {};

TEST_P(StopsAtThePause, TheWaitGoesOnAfterFg)
{
    NEEDS(Need::posix);
    const Stop& c = GetParam();
    const int sig = c.sent != 0 ? c.sent : SIGTSTP;
    term::Start start;
    start.leaves_stopped_settings = c.leaves_stopped_settings;
    term::Session session(start);
    ASSERT_TRUE(waiting_at_the_pause(session));
    if (c.sent != 0)
        session.signal_foreground(c.sent);
    else
        session.type(c.keys);
    term::Report report;
    ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
    ASSERT_TRUE(report.stopped() && WSTOPSIG(report.status) == sig)
        << "wait status " << report.status;
    if (sig != SIGSTOP) {
        EXPECT_TRUE(report.settings_kept) << "stopped with the terminal changed";
    }

    ASSERT_TRUE(back_at_the_pause(session));
    session.type("x");
    EXPECT_TRUE(ended(session, 0));
}

INSTANTIATE_TEST_SUITE_P(
    JobControl, StopsAtThePause,
    ::testing::Values(Stop{"\x1a", 0, true, "Ctrl-Z under a shell that leaves the settings"},
                      Stop{"", SIGTTOU, false, "SIGTTOU"}, Stop{"", SIGTTIN, false, "SIGTTIN"},
                      Stop{"", SIGSTOP, false, "SIGSTOP under a shell that puts its settings back"},
                      Stop{"", SIGSTOP, true, "SIGSTOP under a shell that leaves the settings"}),
    case_name<Stop>);

// A job in the background that reads the terminal, with SIGTTIN ignored so
// that the read does not stop it, finds the read refused (EIO): that is no
// end of the input, and is said, once the pause, brought to the
// foreground, is over.
TEST(JobControl, AReadRefusedInTheBackgroundIsSaid)
{
    NEEDS(Need::posix);
    term::Start start;
    start.background = true;
    start.ignored = SIGTTIN;
    term::Session session(start);
    term::Report report;
    ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
    ASSERT_TRUE(report.stopped() && WSTOPSIG(report.status) == SIGTTOU)
        << "wait status " << report.status << ": " << visible(session.screen());
    ASSERT_TRUE(report.settings_kept) << "the terminal's settings were changed";
    ASSERT_TRUE(taken_again_after_fg(session));
    session.type("x");
    ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
    EXPECT_TRUE(report.exited_with(exit_status::failed)) << "wait status " << report.status;
    EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
    EXPECT_EQ(session.screen().find('*'), std::string::npos) << visible(session.screen());
    EXPECT_EQ(after_the_last_prompt(session.screen()),
              "\r\ntriangle: cannot read the input: " + words_for(EIO) + "\r\n");
}

// A continue the program cannot hear, as it was started with SIGCONT
// ignored or blocked: stopped by Ctrl-Z at the pause and brought back by
// fg, it cannot tell that it was continued, and yet it says again that it
// waits, takes the terminal again, and ends at a key.
struct Unheard {
    int ignored;
    int blocked;
    const char* what;
};

class ContinueNotHeard : public ::testing::TestWithParam<Unheard> {};

TEST_P(ContinueNotHeard, TheWaitGoesOnAfterFg)
{
    NEEDS(Need::posix);
    const Unheard& c = GetParam();
    term::Start start;
    start.ignored = c.ignored;
    start.blocked = c.blocked;
    term::Session session(start);
    ASSERT_TRUE(stopped_at_the_pause(session));
    ASSERT_TRUE(back_at_the_pause(session));
    session.type("x");
    EXPECT_TRUE(ended(session, 0));
}

INSTANTIATE_TEST_SUITE_P(JobControl, ContinueNotHeard,
                         ::testing::Values(Unheard{SIGCONT, 0, "SIGCONT ignored at start"},
                                           Unheard{0, SIGCONT, "SIGCONT blocked at start"}),
                         case_name<Unheard>);

} // namespace
