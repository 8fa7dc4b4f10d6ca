// Black-box tests of the pause: the program's own at a terminal, with the
// keys a person types and the job control a shell does, and the command
// processor's on Windows.

#include "expect.h"
#include "process.h"

#include "terminal.h"
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// How long a test waits for what must come: many times what it takes, as a
// machine running many tests on few processors may be slow to get there.
constexpr auto patience = 30s;
using namespace expect;
using expect::operator<<;

// The pause on a terminal.

const std::string pause_prompt = "Press any key to continue . . . ";

// The pause at a terminal is the program's own on POSIX only.
template <class Base>
class AtATerminal : public Base {
protected:
    void SetUp() override
    {
        if (windows_target)
            GTEST_SKIP() << "not on Windows: the pause there is the command processor's";
    }
};

// What the screen shows after the last pause prompt, up to the stand-in's
// report of how the program ended: what the pause echoed and wrote last.
std::string after_the_last_prompt(const std::string& screen)
{
    const std::size_t after = screen.rfind(pause_prompt) + pause_prompt.size();
    return screen.substr(after, screen.rfind("@report") - after);
}

// Gives the program a height, with the rest of its line, which is not the
// key, and sees it draw and then wait at its pause.
::testing::AssertionResult drawn_and_waiting(term::Session& session)
{
    session.type("3 and the rest\n");
    if (!session.shows(pause_prompt, patience))
        return ::testing::AssertionFailure() << "no pause: " << visible(session.screen());
    if (session.screen().find("  *\r\n ***\r\n*****\r\n" + pause_prompt) == std::string::npos)
        return ::testing::AssertionFailure() << "not the rows: " << visible(session.screen());
    if (!session.still_running_after(300ms))
        return ::testing::AssertionFailure() << "did not wait for a key";
    return ::testing::AssertionSuccess();
}

// Sees the program end, by `sig` or else with status 0, with the terminal
// as found and nothing of what was typed left over; after a key, nothing
// echoed but the line end.
::testing::AssertionResult ended(term::Session& session, int sig)
{
    term::Report report;
    if (!session.next_report(report, patience))
        return ::testing::AssertionFailure() << "did not end: " << visible(session.screen());
    if (sig != 0 && !report.killed_by(sig))
        return ::testing::AssertionFailure()
               << "not ended by " << strsignal(sig) << ": wait status " << report.status;
    if (sig == 0 && !report.exited_with(0))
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

// Keys that end the wait.  Where a key is several bytes the whole of it is
// taken; how each kind of key ends is tested against the key reader itself
// (keys_test.cpp), and one such key here, on the whole way.
struct Press {
    const char* bytes;
    const char* what;
};

class PauseKeys : public AtATerminal<::testing::TestWithParam<Press>> {};

TEST_P(PauseKeys, OneKeyEndsTheWait)
{
    const Press& c = GetParam();
    term::Session session;
    ASSERT_TRUE(drawn_and_waiting(session)) << c.what;
    session.type(c.bytes);
    EXPECT_TRUE(ended(session, 0)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Pause, PauseKeys,
                         ::testing::Values(Press{"x", "a letter"}, Press{"\r", "Enter"},
                                           Press{"\x1b", "a lone Escape"}, Press{"\x13", "Ctrl-S"},
                                           Press{"\x11", "Ctrl-Q"},
                                           Press{"\x1b\x1b[A", "Alt and an arrow key in rxvt"}),
                         case_name<Press>);

// Settings a terminal may have when the program starts, which it must give
// back as they were, and which must not keep a key from arriving whole.
void echo_off(termios& t)
{
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
}
void erase_is_ctrl_h(termios& t)
{
    t.c_cc[VERASE] = 0x08;
}
void strips_eighth_bit(termios& t)
{
    t.c_iflag |= ISTRIP;
}
void ignores_return(termios& t)
{
    t.c_iflag |= IGNCR;
}

struct Settings {
    void (*change)(termios&);
    const char* bytes;
    const char* what;
};

class PauseSettings : public AtATerminal<::testing::TestWithParam<Settings>> {};

TEST_P(PauseSettings, AreGivenBackAsFound)
{
    const Settings& c = GetParam();
    term::Start start;
    start.settings = c.change;
    term::Session session(start);
    ASSERT_TRUE(drawn_and_waiting(session)) << c.what;
    session.type(c.bytes);
    EXPECT_TRUE(ended(session, 0)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Pause, PauseSettings,
    ::testing::Values(Settings{echo_off, "x", "echo off"},
                      Settings{erase_is_ctrl_h, "x", "Ctrl-H as the erase key"},
                      Settings{strips_eighth_bit, "\xc3\xa9",
                               "the eighth bit stripped, and a letter beyond ASCII"},
                      Settings{ignores_return, "\r", "carriage returns ignored, and Enter"}),
    case_name<Settings>);

// A signal during the wait ends the program by that signal, once the
// terminal is as found: typed as its key, or sent by someone.
struct Ending {
    const char* typed; // nullptr: sent to the terminal's foreground
    int sig;
    const char* what;
};

class PauseSignals : public AtATerminal<::testing::TestWithParam<Ending>> {};

TEST_P(PauseSignals, EndTheProgramByThatSignal)
{
    const Ending& c = GetParam();
    term::Session session;
    ASSERT_TRUE(drawn_and_waiting(session)) << c.what;
    if (c.typed != nullptr)
        session.type(c.typed);
    else
        session.signal_foreground(c.sig);
    EXPECT_TRUE(ended(session, c.sig)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Pause, PauseSignals,
    ::testing::Values(Ending{"\x03", SIGINT, "Ctrl-C"}, Ending{"\x1c", SIGQUIT, "Ctrl-backslash"},
                      Ending{nullptr, SIGTERM, "SIGTERM"}, Ending{nullptr, SIGHUP, "SIGHUP"},
                      Ending{nullptr, SIGUSR1, "SIGUSR1"}, Ending{nullptr, SIGALRM, "SIGALRM"}),
    case_name<Ending>);

// A signal the program was started with ignored stays so: its key does
// nothing, and the wait goes on until a key ends it.
struct Ignored {
    int sig;
    const char* key; // the key that would send it
    const char* what;
};

class PauseIgnoredSignals : public AtATerminal<::testing::TestWithParam<Ignored>> {};

TEST_P(PauseIgnoredSignals, StayIgnored)
{
    const Ignored& c = GetParam();
    term::Start start;
    start.ignored = c.sig;
    term::Session session(start);
    ASSERT_TRUE(drawn_and_waiting(session)) << c.what;
    session.type(c.key);
    ASSERT_TRUE(session.still_running_after(300ms)) << c.what << ": the wait ended";
    session.type("x");
    EXPECT_TRUE(ended(session, 0)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Pause, PauseIgnoredSignals,
                         ::testing::Values(Ignored{SIGINT, "\x03", "Ctrl-C ignored at start"},
                                           Ignored{SIGQUIT, "\x1c",
                                                   "Ctrl-backslash ignored at start"},
                                           Ignored{SIGTSTP, "\x1a", "Ctrl-Z ignored at start"}),
                         case_name<Ignored>);

// Job control at the pause, with the stand-in shell doing what a person
// types: Ctrl-Z, then fg, bg or kill.

class JobControl : public AtATerminal<::testing::Test> {};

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

// Gives the program on the terminal a height and sees it wait at its pause.
::testing::AssertionResult waiting_at_the_pause(term::Session& session)
{
    session.type("3\n");
    if (!session.shows(pause_prompt, patience))
        return ::testing::AssertionFailure() << "no pause: " << visible(session.screen());
    if (!session.still_running_after(300ms))
        return ::testing::AssertionFailure() << "did not wait for a key";
    return ::testing::AssertionSuccess();
}

// Brings the program to its pause and stops it there with Ctrl-Z,
// checking that it gave the terminal back before it stopped.
::testing::AssertionResult stopped_at_the_pause(term::Session& session)
{
    const ::testing::AssertionResult waiting = waiting_at_the_pause(session);
    return waiting ? stopped_by_ctrl_z(session) : waiting;
}

TEST_F(JobControl, StoppedAndBroughtBackTheWaitGoesOn)
{
    term::Session session;
    ASSERT_TRUE(stopped_at_the_pause(session));
    for (int round = 1; round <= 2; ++round) {
        session.command("fg");
        // The shell puts its own settings back while the job is stopped:
        // the pause must take the terminal again, and say it waits.
        ASSERT_TRUE(session.shows(pause_prompt, patience, session.reported_up_to()))
            << "round " << round << ": no prompt after fg: " << visible(session.screen());
        ASSERT_TRUE(session.still_running_after(300ms)) << "round " << round;
        if (round == 1) {
            ASSERT_TRUE(stopped_by_ctrl_z(session)) << "round " << round;
        }
    }
    session.type("x");
    term::Report report;
    ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
    EXPECT_TRUE(report.exited_with(0)) << "wait status " << report.status;
    EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
    EXPECT_EQ(report.leftover, 0);
    EXPECT_EQ(after_the_last_prompt(session.screen()), "\r\n") << "echoed";
}

TEST_F(JobControl, SigtermWhileStoppedEndsItWithTheTerminalAsFound)
{
    term::Session session;
    ASSERT_TRUE(stopped_at_the_pause(session));
    session.command("kill 15");
    term::Report report;
    ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
    EXPECT_TRUE(report.killed_by(SIGTERM)) << "wait status " << report.status;
    EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
}

TEST_F(JobControl, InTheBackgroundItStopsUntilBroughtBack)
{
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
            ASSERT_TRUE(session.still_running_after(300ms));
            session.type("x");
        }
        ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
        if (std::string_view(then) == "fg")
            EXPECT_TRUE(report.exited_with(0)) << "wait status " << report.status;
        else
            EXPECT_TRUE(report.killed_by(SIGTERM)) << "wait status " << report.status;
        EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
    }
}

TEST_F(JobControl, ContinuedInTheBackgroundItGivesTheTerminalBack)
{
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

// Stops at random moments around the pause prompt, by SIGTSTP or SIGSTOP,
// each continued in the foreground or in the background, under a stand-in
// that edits its command line in settings of its own meanwhile, as bash
// does.  The moments run from the height read to well into the wait, so
// that some stops land while it draws, some between the prompt and the
// wait, before the signals are held, and most in the wait.  Whenever it is brought back to the
// foreground the prompt shows again and the wait takes the terminal; in
// the background it stops again and does not change the terminal.  (It
// may write the prompt there, as any job may write: a stop can come after
// it saw itself in the foreground and before the write.)  Bounded in
// rounds and in time.
TEST_F(JobControl, StopsAroundThePromptAreAllSeen)
{
    std::random_device entropy;
    const unsigned seed = entropy();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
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
        term::Report report;
        ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
        ASSERT_TRUE(report.stopped()) << "wait status " << report.status;
        if (stop == SIGTSTP) {
            EXPECT_TRUE(report.settings_kept) << "stopped with the terminal changed";
        }

        if (in_background) {
            const std::size_t bg_at = session.reported_up_to();
            session.command("bg");
            ASSERT_TRUE(session.next_report(report, patience))
                << "it went on in the background: " << visible(session.screen().substr(bg_at));
            EXPECT_TRUE(report.stopped() &&
                        (WSTOPSIG(report.status) == SIGTTOU || WSTOPSIG(report.status) == SIGTTIN))
                << "wait status " << report.status;
            EXPECT_TRUE(report.settings_kept) << "it changed the terminal from the background";
        }

        session.command("fg");
        ASSERT_TRUE(session.shows(pause_prompt, patience, session.reported_up_to()))
            << "no prompt after fg: " << visible(session.screen());
        ASSERT_TRUE(session.in_key_mode(patience)) << "the terminal was not taken again";
        session.type("x");
        ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
        EXPECT_TRUE(report.exited_with(0)) << "wait status " << report.status;
        EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
        EXPECT_EQ(report.leftover, 0) << "the key was left for the shell";
        if (HasFailure())
            break;
    }
}

// A terminal handed over non-blocking: the height typed late is waited
// for, and read, and then the pause waits for its key, which the height's
// line is not.
TEST_F(JobControl, NonBlockingTerminalWaitsForTheHeightThenTheKey)
{
    term::Start start;
    start.nonblocking_input = true;
    term::Session session(start);
    ASSERT_TRUE(session.shows(prompt, patience)) << visible(session.screen());
    ASSERT_TRUE(session.still_running_after(500ms)) << visible(session.screen());
    EXPECT_EQ(session.screen().find(pause_prompt), std::string::npos)
        << "went on without a height: " << visible(session.screen());
    ASSERT_TRUE(waiting_at_the_pause(session));
    EXPECT_NE(session.screen().find("  *\r\n ***\r\n*****\r\n" + pause_prompt), std::string::npos)
        << visible(session.screen());
    session.type("x");
    term::Report report;
    ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
    EXPECT_TRUE(report.exited_with(0)) << "wait status " << report.status;
    EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
    EXPECT_EQ(report.leftover, 0);
    EXPECT_EQ(after_the_last_prompt(session.screen()), "\r\n") << "echoed";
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

class StopsAtThePause : public AtATerminal<::testing::TestWithParam<Stop>> {};

TEST_P(StopsAtThePause, TheWaitGoesOnAfterFg)
{
    const Stop& c = GetParam();
    const int sig = c.sent != 0 ? c.sent : SIGTSTP;
    term::Start start;
    start.leaves_stopped_settings = c.leaves_stopped_settings;
    term::Session session(start);
    ASSERT_TRUE(waiting_at_the_pause(session)) << c.what;
    if (c.sent != 0)
        session.signal_foreground(c.sent);
    else
        session.type(c.keys);
    term::Report report;
    ASSERT_TRUE(session.next_report(report, patience))
        << c.what << ": " << visible(session.screen());
    ASSERT_TRUE(report.stopped() && WSTOPSIG(report.status) == sig)
        << c.what << ": wait status " << report.status;
    if (sig != SIGSTOP) {
        EXPECT_TRUE(report.settings_kept) << c.what << ": stopped with the terminal changed";
    }

    session.command("fg");
    ASSERT_TRUE(session.shows(pause_prompt, patience, session.reported_up_to()))
        << c.what << ": no prompt after fg: " << visible(session.screen());
    ASSERT_TRUE(session.in_key_mode(patience)) << c.what << ": the terminal was not taken again";
    ASSERT_TRUE(session.still_running_after(300ms)) << c.what << ": the wait ended";
    session.type("x");
    ASSERT_TRUE(session.next_report(report, patience))
        << c.what << ": " << visible(session.screen());
    EXPECT_TRUE(report.exited_with(0)) << c.what << ": wait status " << report.status;
    EXPECT_TRUE(report.settings_kept) << c.what << ": the terminal's settings were changed";
    EXPECT_EQ(report.leftover, 0) << c.what << ": the key was left for the shell";
    EXPECT_EQ(after_the_last_prompt(session.screen()), "\r\n") << c.what << ": echoed";
}

INSTANTIATE_TEST_SUITE_P(
    Triangle, StopsAtThePause,
    ::testing::Values(Stop{"\x1a", 0, true, "Ctrl-Z under a shell that leaves the settings"},
                      Stop{"", SIGTTOU, false, "SIGTTOU"}, Stop{"", SIGTTIN, false, "SIGTTIN"},
                      Stop{"", SIGSTOP, false, "SIGSTOP under a shell that puts its settings back"},
                      Stop{"", SIGSTOP, true, "SIGSTOP under a shell that leaves the settings"}),
    case_name<Stop>);

// The screen as a person sees it: without the escape sequences that hide
// the cursor or erase a line's end, and with line ends as plain "\n".  The
// console of wine draws a run of blanks by moving the cursor forward over
// them, so that move is seen as the blanks it passes.
std::string seen_on(std::string_view screen)
{
    std::string seen;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        const char c = screen[i];
        if (c == '\x1b' && i + 1 < screen.size() && screen[i + 1] == '[') {
            const std::size_t from = i += 2;
            while (i < screen.size() && !(screen[i] >= 0x40 && screen[i] <= 0x7e))
                ++i;
            if (i < screen.size() && screen[i] == 'C') {
                const std::string count(screen.substr(from, i - from));
                seen.append(count.empty() ? 1 : std::stoul(count), ' ');
            }
        } else if (c == '\x1b' && i + 1 < screen.size() && screen[i + 1] == ']') {
            while (i < screen.size() && screen[i] != '\a')
                ++i;
        } else if (c != '\r') {
            seen += c;
        }
    }
    return seen;
}

// The Windows program at a console: the rows show exactly, then the words
// of PAUSE, which waits for a key.  At 4097 the last rows are longer than
// the most the program hands a console in one write, so they go in several
// writes; the console is wider than they are, so that none wraps, and they
// show on the screen as they are.  The console of wine draws slowly: the
// larger drawing takes it a minute or two.
struct Console {
    int height;
    unsigned short columns;
    std::chrono::seconds limit;
    const char* what;
};

class CommandProcessorPause : public ::testing::TestWithParam<Console> {};

TEST_P(CommandProcessorPause, AtAConsole)
{
    if (!windows_target)
        GTEST_SKIP() << "Windows only: elsewhere the pause is the program's own";
    const Console& c = GetParam();
    // wine starts slowly; nothing here measures it.
    constexpr auto wine_limit = 60s;
    const std::string drawing = with_posix_line_ends(rows(c.height));
    term::Start start;
    start.columns = c.columns;
    term::Session session(start);
    // The console reads keys as they come, so Enter is what a terminal
    // sends for it, a carriage return, typed once the console has taken the
    // terminal.
    ASSERT_TRUE(session.shows(prompt, wine_limit)) << visible(session.screen());
    ASSERT_TRUE(session.in_key_mode(wine_limit)) << "the console kept line mode";
    session.type(std::to_string(c.height) + "\r");

    // The words of PAUSE, whatever they are, follow the rows; and then it
    // waits for a key, well after it has said so.  Only the end of the
    // screen is looked at while it draws.
    const auto words_shown = [&] {
        const std::string_view screen = session.screen();
        const std::string tail =
            seen_on(screen.substr(screen.size() > 100000 ? screen.size() - 100000 : 0));
        const std::size_t last_star = tail.rfind('*');
        return last_star != std::string::npos &&
               tail.find_first_not_of(" \n", last_star + 1) != std::string::npos;
    };
    const auto deadline = std::chrono::steady_clock::now() + c.limit;
    while (!words_shown() && std::chrono::steady_clock::now() < deadline)
        ASSERT_TRUE(session.still_running_after(100ms))
            << visible(session.screen().substr(0, 2000));
    ASSERT_TRUE(words_shown()) << "nothing after the rows: "
                               << visible(session.screen().substr(0, 2000));
    ASSERT_TRUE(session.still_running_after(2s)) << "did not wait for a key";

    // On the screen: the prompt, the height typed, its line end, the rows.
    const std::string seen = seen_on(session.screen());
    const std::string typed = prompt + std::to_string(c.height) + "\n";
    const std::size_t typed_at = seen.find(typed);
    ASSERT_NE(typed_at, std::string::npos) << visible(seen.substr(0, 2000));
    const std::string shown = prompt + seen.substr(typed_at + typed.size());
    EXPECT_EQ(shown.compare(0, prompt.size() + drawing.size(), prompt + drawing), 0)
        << "the rows are not on the screen as drawn: " << first_difference(shown, drawing);
    session.type("x");
    term::Report report;
    ASSERT_TRUE(session.next_report(report, wine_limit))
        << visible(session.screen().substr(0, 2000));
    EXPECT_TRUE(report.exited_with(0)) << "wait status " << report.status;
    EXPECT_EQ(seen_on(session.screen()).find('*', typed_at + typed.size() + drawing.size()),
              std::string::npos)
        << "more than the rows was drawn";
}

INSTANTIATE_TEST_SUITE_P(Triangle, CommandProcessorPause,
                         ::testing::Values(Console{3, 0, 60s, "height 3"},
                                           Console{4097, 8200, 400s,
                                                   "rows longer than one console write"}),
                         case_name<Console>);

// With the drawing gone elsewhere than the terminal there is nothing on the
// screen to read: the program ends after the drawing, writes nothing after
// the rows, and leaves the terminal and what is typed at it alone.
class OutputElsewhere : public AtATerminal<::testing::Test> {};

// Gives the program a height of 3 and sees it end by itself, with status 0,
// the terminal's settings as found and no pause prompt on the screen.
::testing::AssertionResult ends_without_pausing(term::Session& session, term::Report& report)
{
    session.type("3\n");
    if (!session.next_report(report, patience))
        return ::testing::AssertionFailure() << "it waited: " << visible(session.screen());
    if (!report.exited_with(0))
        return ::testing::AssertionFailure() << "wait status " << report.status;
    if (!report.settings_kept)
        return ::testing::AssertionFailure() << "the terminal's settings were changed";
    if (session.screen().find(pause_prompt) != std::string::npos)
        return ::testing::AssertionFailure() << "it paused: " << visible(session.screen());
    return ::testing::AssertionSuccess();
}

TEST_F(OutputElsewhere, NoPause)
{
    for (const bool through_pipe : {false, true}) {
        SCOPED_TRACE(through_pipe ? "standard output a pipe" : "standard output a file");
        const std::string file =
            ::testing::TempDir() + "triangle-out-" + std::to_string(getpid()) + ".txt";
        term::Start start;
        start.out_file = file.c_str();
        start.through_pipe = through_pipe;
        term::Session session(start);
        term::Report report;
        ASSERT_TRUE(ends_without_pausing(session, report));
        EXPECT_EQ(report.leftover, 0);
        std::ifstream written(file, std::ios::binary);
        const std::string out{std::istreambuf_iterator<char>(written), {}};
        EXPECT_EQ(out, prompt + rows(3)) << visible(out);
        std::remove(file.c_str());
    }
}

// The rows to a pipe whose reader has gone: with SIGPIPE at its default the
// write ends the program, and with SIGPIPE ignored it is a write error like
// any other; either way there is no pause, and the terminal is as found.
TEST_F(OutputElsewhere, ReaderGone)
{
    for (const int ignored : {0, SIGPIPE}) {
        SCOPED_TRACE(ignored != 0 ? "SIGPIPE ignored" : "SIGPIPE at its default");
        term::Start start;
        start.reader_gone = true;
        start.ignored = ignored;
        term::Session session(start);
        ASSERT_TRUE(session.shows("@reader-gone", patience)) << visible(session.screen());
        session.type("3\n");
        term::Report report;
        ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
        if (ignored != 0) {
            EXPECT_TRUE(report.exited_with(1)) << "wait status " << report.status;
            EXPECT_NE(session.screen().find("\r\ntriangle: write error: " +
                                            std::string(std::strerror(EPIPE)) + "\r\n@report"),
                      std::string::npos)
                << visible(session.screen());
        } else {
            EXPECT_TRUE(report.killed_by(SIGPIPE)) << "wait status " << report.status;
        }
        EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
        EXPECT_EQ(session.screen().find(pause_prompt), std::string::npos)
            << visible(session.screen());
    }
}

// In a session of its own (setsid) the terminal is not the program's
// controlling terminal: no key there can interrupt it, so it must not wait
// for one, nor take the terminal from the shell that still reads it.
TEST_F(OutputElsewhere, NoPauseWithoutAControllingTerminal)
{
    term::Start start;
    start.own_session = true;
    term::Session session(start);
    term::Report report;
    ASSERT_TRUE(ends_without_pausing(session, report));
    EXPECT_NE(session.screen().find("  *\r\n ***\r\n*****\r\n@report"), std::string::npos)
        << visible(session.screen());
}

} // namespace
