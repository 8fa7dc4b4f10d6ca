// Black-box tests of the pause: the program's own at a terminal, with the
// keys a person types; and of the program at a terminal that is not the one
// it draws on.  The command processor's pause on Windows has a file of its
// own (pause_windows_test.cpp).

#include "at_the_pause.h"
#include "expect.h"
#include "process.h"
#include "temporary.h"
#include "terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

using namespace expect;
using namespace at_the_pause;
using expect::operator<<;

// Keys that end the wait.  Where a key is several bytes the whole of it is
// taken; how each kind of key ends is tested against the key reader itself
// (keys_test.cpp), and one such key here, on the whole way.
struct Press {
    const char* bytes;
    const char* what;
};

class PauseKeys : public ::testing::TestWithParam<Press> {};

TEST_P(PauseKeys, OneKeyEndsTheWait)
{
    NEEDS(Need::posix);
    const Press& c = GetParam();
    term::Session session;
    ASSERT_TRUE(waiting_at_the_pause(session, "3 and the rest\n"));
    session.type(c.bytes);
    EXPECT_TRUE(ended(session, 0));
}

INSTANTIATE_TEST_SUITE_P(Pause, PauseKeys,
                         ::testing::Values(Press{"x", "a letter"}, Press{"\r", "Enter"},
                                           Press{"\x1b", "a lone Escape"}, Press{"\x13", "Ctrl-S"},
                                           Press{"\x11", "Ctrl-Q"},
                                           Press{"\x1b\x1b[A", "Alt and an arrow key in rxvt"}),
                         case_name<Press>);

// A call of the pause that fails: where it says that the terminal has
// gone (EIO), nobody is left to tell, and the program ends as after a key;
// any other failure is said in one line, with status 1, and never taken for
// a terminal gone.  The call is found in a first run, traced, and made to
// fail in the next by strace.
enum class At {
    take_look, // the look at the settings as found, as the terminal is taken
    take_set,  // the change of them for a key
    key_read,  // the read of the key's first byte
    give_back, // the last change, which puts them back
};

struct CallFails {
    At at;
    const char* error; // as strace names it
    int words;         // the errno whose words end the line said, or 0: nothing said
    const char* said;  // that line, up to the words
    const char* what;
};

// Which call of its name the call at `at` is, in the calls of a first run.
int nth_call_at(At at, const std::vector<proc::TracedCall>& calls)
{
    const auto sets = [](const proc::TracedCall& call) {
        return call.name == "ioctl" && call.line.find("TCSETS") != std::string::npos;
    };
    const auto first_set = std::find_if(calls.begin(), calls.end(), sets);
    switch (at) {
    case At::take_look: {
        // The first after the pause's prompt: a C library's tcsetattr may
        // make a look of its own before it sets.
        const auto prompt_written = std::find_if(calls.begin(), calls.end(), [](const auto& call) {
            return call.name == "write" &&
                   call.line.find(", \"" + pause_prompt + "\"") != std::string::npos;
        });
        const auto look = std::find_if(prompt_written, calls.end(), [](const auto& call) {
            return call.name == "ioctl" && call.line.find("TCGETS") != std::string::npos;
        });
        return look != calls.end() ? look->nth : 0;
    }
    case At::take_set:
        return first_set != calls.end() ? first_set->nth : 0;
    case At::key_read:
        for (const proc::TracedCall& call : calls)
            if (call.name == "read" && call.line.find(", \"x\", 1)") != std::string::npos)
                return call.nth;
        return 0;
    case At::give_back:
        const auto last_set = std::find_if(calls.rbegin(), calls.rend(), sets);
        return last_set != calls.rend() ? last_set->nth : 0;
    }
    return 0;
}

class PauseCallFails : public ::testing::TestWithParam<CallFails> {};

TEST_P(PauseCallFails, IsSaidUnlessTheTerminalHasGone)
{
    NEEDS(Need::posix, Need::strace, Need::native);
    const CallFails& c = GetParam();
    const std::string name = c.at == At::key_read ? "read" : "ioctl";
    const bool taken = c.at == At::key_read || c.at == At::give_back;
    const temporary::Directory scratch;
    const std::string trace = scratch / "calls.txt";
    int nth = 0;
    {
        term::Start start;
        start.wrapper = proc::traced(trace, name + ",write");
        term::Session session(start);
        ASSERT_TRUE(waiting_at_the_pause(session));
        session.type("x");
        ASSERT_TRUE(ended(session, 0));
        nth = nth_call_at(c.at, proc::calls_in(trace));
    }
    ASSERT_GT(nth, 0) << "the call was not seen";

    term::Start start;
    start.wrapper = proc::traced("/dev/null", name,
                                 name + ":error=" + c.error + ":when=" + std::to_string(nth));
    term::Session session(start);
    session.type("3\n");
    if (taken) {
        ASSERT_TRUE(session.shows(pause_prompt, patience)) << visible(session.screen());
        ASSERT_TRUE(session.in_key_mode(patience)) << "the terminal was not taken for a key";
        session.type("x");
    }
    term::Report report;
    ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
    EXPECT_TRUE(report.exited_with(c.words != 0 ? exit_status::failed : exit_status::done))
        << "wait status " << report.status;
    const std::string said =
        c.words == 0 ? "" : std::string(c.said) + ": " + words_for(c.words) + "\r\n";
    EXPECT_EQ(after_the_last_prompt(session.screen()), "\r\n" + said);
    // Where strace made it fail, the terminal itself is still there, and
    // nothing can give it back.
    if (c.at != At::give_back) {
        EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pause, PauseCallFails,
    ::testing::Values(CallFails{At::take_look, "EPERM", EPERM,
                                "triangle: cannot set the terminal to read a key",
                                "the settings not read"},
                      CallFails{At::take_set, "EIO", 0, "", "the terminal gone as it is taken"},
                      CallFails{At::key_read, "EINVAL", EINVAL, "triangle: cannot read a key",
                                "the key not read"},
                      CallFails{At::key_read, "EIO", 0, "", "the terminal gone at the key"},
                      CallFails{At::give_back, "EPERM", EPERM,
                                "triangle: cannot give the terminal back its settings",
                                "not given back"},
                      CallFails{At::give_back, "EIO", 0, "", "the terminal gone at the give back"}),
    case_name<CallFails>);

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

class PauseSettings : public ::testing::TestWithParam<Settings> {};

TEST_P(PauseSettings, AreGivenBackAsFound)
{
    NEEDS(Need::posix);
    const Settings& c = GetParam();
    term::Start start;
    start.settings = c.change;
    term::Session session(start);
    ASSERT_TRUE(waiting_at_the_pause(session, "3 and the rest\n"));
    session.type(c.bytes);
    EXPECT_TRUE(ended(session, 0));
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

class PauseSignals : public ::testing::TestWithParam<Ending> {};

TEST_P(PauseSignals, EndTheProgramByThatSignal)
{
    NEEDS(Need::posix);
    const Ending& c = GetParam();
    // An emulator says on the terminal that the program dumped core.
    if (c.sig == SIGQUIT || c.sig == SIGSEGV)
        NEEDS(Need::native);
    term::Start start;
    // AddressSanitizer, where the program is built with it, keeps a handler
    // of its own for SIGSEGV, which is the action the pause gives back.
    if (c.sig == SIGSEGV)
        start.wrapper = {"env", "ASAN_OPTIONS=handle_segv=0"};
    term::Session session(start);
    ASSERT_TRUE(waiting_at_the_pause(session, "3 and the rest\n"));
    if (c.typed != nullptr)
        session.type(c.typed);
    else
        session.signal_foreground(c.sig);
    EXPECT_TRUE(ended(session, c.sig));
}

INSTANTIATE_TEST_SUITE_P(
    Pause, PauseSignals,
    ::testing::Values(Ending{"\x03", SIGINT, "Ctrl-C"}, Ending{"\x1c", SIGQUIT, "Ctrl-backslash"},
                      Ending{nullptr, SIGTERM, "SIGTERM"}, Ending{nullptr, SIGHUP, "SIGHUP"},
                      Ending{nullptr, SIGUSR1, "SIGUSR1"}, Ending{nullptr, SIGALRM, "SIGALRM"},
                      Ending{nullptr, SIGSEGV, "SIGSEGV sent by kill"},
                      Ending{nullptr, SIGRTMAX, "the last real-time signal"}),
    case_name<Ending>);

// A signal the program was started with ignored stays so: its key does
// nothing, and the wait goes on until a key ends it.
struct Ignored {
    int sig;
    const char* key; // the key that would send it
    const char* what;
};

class PauseIgnoredSignals : public ::testing::TestWithParam<Ignored> {};

TEST_P(PauseIgnoredSignals, StayIgnored)
{
    NEEDS(Need::posix);
    const Ignored& c = GetParam();
    term::Start start;
    start.ignored = c.sig;
    term::Session session(start);
    ASSERT_TRUE(waiting_at_the_pause(session, "3 and the rest\n"));
    session.type(c.key);
    ASSERT_TRUE(session.still_running_after(300ms)) << "the wait ended";
    session.type("x");
    EXPECT_TRUE(ended(session, 0));
}

INSTANTIATE_TEST_SUITE_P(Pause, PauseIgnoredSignals,
                         ::testing::Values(Ignored{SIGINT, "\x03", "Ctrl-C ignored at start"},
                                           Ignored{SIGQUIT, "\x1c",
                                                   "Ctrl-backslash ignored at start"},
                                           Ignored{SIGTSTP, "\x1a", "Ctrl-Z ignored at start"}),
                         case_name<Ignored>);

// A terminal handed over non-blocking: the height typed late is waited
// for, and read, and then the pause waits for its key, which the height's
// line is not.
TEST(TerminalInput, NonBlockingWaitsForTheHeightThenTheKey)
{
    NEEDS(Need::posix);
    term::Start start;
    start.nonblocking_input = true;
    term::Session session(start);
    ASSERT_TRUE(session.shows(prompt, patience)) << visible(session.screen());
    ASSERT_TRUE(session.still_running_after(500ms)) << visible(session.screen());
    EXPECT_EQ(session.screen().find(pause_prompt), std::string::npos)
        << "went on without a height: " << visible(session.screen());
    ASSERT_TRUE(waiting_at_the_pause(session));
    session.type("x");
    EXPECT_TRUE(ended(session, 0));
}

// Where the program may open no descriptor, as in a sandbox, its keys come
// from standard input, and a key of several bytes is still taken whole:
// nothing of it is left for the shell; a lone Escape is still told by the
// time after it, not waited on for more.
class KeysFromStandardInput : public ::testing::TestWithParam<Press> {};

TEST_P(KeysFromStandardInput, EndTheWaitAsEver)
{
    NEEDS(Need::posix, Need::no_descriptors);
    const Press& c = GetParam();
    term::Start start;
    start.wrapper = proc::with_no_descriptors();
    term::Session session(start);
    ASSERT_TRUE(waiting_at_the_pause(session));
    session.type(c.bytes);
    EXPECT_TRUE(ended(session, 0));
}

INSTANTIATE_TEST_SUITE_P(Pause, KeysFromStandardInput,
                         ::testing::Values(Press{"\x1b[A", "an arrow key"},
                                           Press{"\x1b", "a lone Escape"}),
                         case_name<Press>);

// With some 2,000 descriptors open, as a parent may hand them down, the
// terminal opened again for the keys lies past what select watches:
// standard input serves instead, and the pause sleeps in its wait (it
// never spins) until a key ends it.
TEST(TerminalInput, WithThousandsOfDescriptorsOpenThePauseSleepsUntilAKey)
{
    NEEDS(Need::posix, Need::bash);
    term::Start start;
    start.wrapper = {"bash", "-c",
                     "ulimit -n 4096 && for ((fd = 3; fd < 2100; ++fd)); do "
                     "eval \"exec $fd</dev/null\"; done && exec \"$@\"",
                     "bash"};
    term::Session session(start);
    ASSERT_TRUE(waiting_at_the_pause(session));
    for (int look = 0; look < 20; ++look) {
        ASSERT_TRUE(session.asleep_within(0ms)) << "not asleep in its wait, look " << look;
        std::this_thread::sleep_for(5ms);
    }
    session.type("x");
    EXPECT_TRUE(ended(session, 0));
}

// A terminal that sends Escape, '[' and then a parameter byte every 30 ms,
// a sequence it never ends or a stream stuck: the pause takes a key's worth
// of it, bounded in bytes and in time from its first byte, so that Ctrl-C
// typed during the stream acts at once, and with nothing typed the pause
// ends while the stream still comes.  Either way the terminal is as found.
struct Stream {
    const char* then; // typed once the stream has begun
    int sig;          // what ends the program, or 0
    const char* what;
};

class KeyWithoutAnEnd : public ::testing::TestWithParam<Stream> {};

TEST_P(KeyWithoutAnEnd, IsCutShort)
{
    NEEDS(Need::posix);
    const Stream& c = GetParam();
    for (int attempt = 1; attempt <= 5; ++attempt) {
        term::Session session;
        ASSERT_TRUE(waiting_at_the_pause(session));
        session.type("\x1b[");
        const auto until = std::chrono::steady_clock::now() + patience;
        int sent = 0;
        bool typed_then = false;
        while (session.program_is_there() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(30ms); // the stream's pace, not a wait for the program
            // Ctrl-C flushes what is unread: typed just before a byte, it
            // takes none of the stream with it.
            if (++sent == 3 && session.program_is_there()) {
                session.type(c.then);
                typed_then = true;
            }
            session.type("1");
        }
        ASSERT_FALSE(session.program_is_there())
            << "still reading one key after " << sent << " bytes";
        // Held up so long that the key ended before Ctrl-C came: that try
        // says nothing.
        if (c.sig != 0 && !typed_then)
            continue;
        term::Report report;
        ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
        EXPECT_TRUE(c.sig != 0 ? report.killed_by(c.sig) : report.exited_with(exit_status::done))
            << "wait status " << report.status;
        EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
        // Ended by its time, some ten bytes into the stream, not by its
        // bytes: what it took is what was typed but what is left unread,
        // and the one byte, at most, typed after it had ended.
        if (c.sig == 0) {
            EXPECT_LT(2 + sent - report.leftover, key_most_bytes)
                << "the key ran on to its most bytes: " << sent << " typed, " << report.leftover
                << " left";
        }
        return;
    }
    ADD_FAILURE() << "in five tries the key never went on until Ctrl-C: the machine is too busy";
}

INSTANTIATE_TEST_SUITE_P(Pause, KeyWithoutAnEnd,
                         ::testing::Values(Stream{"\x03", SIGINT, "Ctrl-C during the stream"},
                                           Stream{"", 0, "nothing else typed"}),
                         case_name<Stream>);

// A burst that looks like one key that never ends, Escape, '[' and 100
// parameter bytes at once: the key takes its most bytes and no more, and
// the rest is left for whoever reads next.  A try where the machine held
// the program up past the key's time, which then ends it sooner and leaves
// more, says nothing.
TEST(TerminalInput, ABurstIsTakenUpToTheMostBytesOfAKey)
{
    NEEDS(Need::posix);
    const std::string burst = "\x1b[" + std::string(100, '1');
    const int beyond = static_cast<int>(burst.size()) - key_most_bytes;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        term::Session session;
        ASSERT_TRUE(waiting_at_the_pause(session));
        session.type(burst);
        term::Report report;
        ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
        EXPECT_TRUE(report.exited_with(exit_status::done)) << "wait status " << report.status;
        EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
        ASSERT_GE(report.leftover, beyond) << "the key took more than its most bytes";
        if (report.leftover == beyond)
            return;
    }
    ADD_FAILURE() << "in five tries the key's time ran out before its bytes: the machine is too "
                     "busy for this test";
}

// The terminal that /dev/tty names may not be standard input's: a mount
// namespace can put another terminal, or a file, there.  The pause then
// reads its key from standard input, the terminal whose settings it
// changes, and waits for it there.
struct Elsewhere {
    bool another_terminal; // else a file
    const char* what;
};

class DevTtyElsewhere : public ::testing::TestWithParam<Elsewhere> {};

TEST_P(DevTtyElsewhere, TheKeyIsStandardInputs)
{
    NEEDS(Need::posix, Need::mount_namespace);
    const Elsewhere& c = GetParam();
    const temporary::Directory scratch;
    std::string there = scratch / "not-a-terminal";
    std::ofstream(there) << "x";
    int other = -1;
    int other_side = -1;
    if (c.another_terminal) {
        ASSERT_EQ(openpty(&other, &other_side, nullptr, nullptr, nullptr), 0)
            << std::strerror(errno);
        there = ptsname(other);
    }
    term::Start start;
    start.wrapper = {"unshare", "-m", "sh", "-c", "mount --bind \"$0\" /dev/tty && exec \"$@\"",
                     there};
    term::Session session(start);
    ASSERT_TRUE(waiting_at_the_pause(session));
    session.type("x");
    EXPECT_TRUE(ended(session, 0));
    if (c.another_terminal) {
        close(other_side);
        close(other);
    }
}

INSTANTIATE_TEST_SUITE_P(Pause, DevTtyElsewhere,
                         ::testing::Values(Elsewhere{true, "another terminal"},
                                           Elsewhere{false, "a file"}),
                         case_name<Elsewhere>);

// Where the pause cannot do its work, as where a sandbox's filter refuses
// the terminal its settings or the wait for a key, it says so in one line,
// with status 1, rather than end as if a key had come; and the terminal is
// as found.  The words after the colon are the C library's.
struct Refused {
    const char* error;
    const char* calls; // as refuse_calls names them
    const char* said;  // the message, up to the C library's words
    const char* what;
};

class PauseRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(PauseRefused, IsSaid)
{
    NEEDS(Need::posix, Need::refusing_calls);
    const Refused& c = GetParam();
    term::Start start;
    start.wrapper = proc::refusing(c.error, c.calls);
    term::Session session(start);
    session.type("3\n");
    term::Report report;
    ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
    EXPECT_TRUE(report.exited_with(exit_status::failed)) << "wait status " << report.status;
    EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
    const std::string said = after_the_last_prompt(session.screen());
    EXPECT_EQ(said.rfind(std::string("\r\n") + c.said + ": ", 0), 0U) << visible(said);
    EXPECT_EQ(said.find("\r\n", 2), said.size() - 2) << "not one line: " << visible(said);
}

INSTANTIATE_TEST_SUITE_P(
    Pause, PauseRefused,
    ::testing::Values(
        Refused{"EPERM", "tcsetattr", "triangle: cannot set the terminal to read a key",
                "the settings refused"},
        Refused{"ENOSYS", "select", "triangle: cannot wait for a key", "no wait at all"},
        Refused{"ENOMEM", "select", "triangle: cannot wait for a key", "no memory to wait"}),
    case_name<Refused>);

// A key whose bytes arrive some milliseconds apart, as over ssh, a serial
// line or a slow terminal they may: an arrow key's Escape first, and the
// rest of it 10 ms later, well inside what the pause waits for the rest of
// a key.  The program is still waiting when the rest comes, takes it, and
// leaves nothing of it for the shell.  Where the test itself was held up
// so long that the rest came late, that try says nothing, and another is
// made.
TEST(TerminalInput, AKeyWhoseBytesComeApartIsTakenWhole)
{
    NEEDS(Need::posix);
    constexpr auto apart = 10ms;    // a slow line's spread
    constexpr auto too_late = 30ms; // the pause waits 50 ms for the rest
    for (int attempt = 1; attempt <= 5; ++attempt) {
        term::Session session;
        ASSERT_TRUE(waiting_at_the_pause(session));
        session.type("\x1b");
        const auto escape_typed = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(apart);
        ASSERT_TRUE(session.program_is_there()) << "the Escape alone ended the wait";
        session.type("[A");
        if (std::chrono::steady_clock::now() - escape_typed > too_late)
            continue;
        EXPECT_TRUE(ended(session, 0));
        return;
    }
    ADD_FAILURE() << "in five tries the rest of the key never came within " << too_late.count()
                  << " ms of its Escape: the machine is too busy for this test";
}

// A key, or the rest of one, that another reader of the terminal takes
// between the pause's wait for it and its read, as a job beside the
// program or a script reading the terminal may: the read finds nothing
// and waits no longer.  A key gone sends the pause back to its wait, where
// Ctrl-C is heard and ends the program at once; the rest of a key gone
// leaves the key what came of it.  Either way the terminal is as found.
// The read is found in a first run and held up by strace in the next, long
// enough for the test, as the other reader, to take the bytes first.  What
// the test took the program could not have read: a try in which the test
// was too slow for that says nothing, and another is made.
struct Taken {
    const char* typed;
    const char* taken; // what the other reader takes: the read held up reads it first
    const char* then;  // typed after that
    int sig;           // what ends the program then, or 0
    const char* what;
};

class TakenByAnotherReader : public ::testing::TestWithParam<Taken> {};

TEST_P(TakenByAnotherReader, LeavesThePauseHeard)
{
    NEEDS(Need::posix, Need::strace, Need::native);
    const Taken& c = GetParam();
    const temporary::Directory scratch;
    const std::string trace = scratch / "calls.txt";
    const std::string first_read = std::string(", \"") + std::string(c.taken, 1) + "\", 1)";
    int held_read = 0;
    {
        term::Start start;
        start.wrapper = proc::traced(trace, "read");
        term::Session session(start);
        ASSERT_TRUE(waiting_at_the_pause(session));
        session.type(c.typed);
        ASSERT_TRUE(ended(session, 0));
        const auto reads_the_key = [&](const proc::TracedCall& call) {
            return call.line.find(first_read) != std::string::npos;
        };
        held_read = proc::find_call(trace, reads_the_key).nth;
    }
    ASSERT_GT(held_read, 0) << "its read was not seen";

    constexpr auto held_up = 3s; // many times what the test takes to take the bytes
    for (int attempt = 1; attempt <= 3; ++attempt) {
        term::Start start;
        start.wrapper = proc::traced(
            "/dev/null", "read",
            "read:delay_enter=" + std::to_string(std::chrono::microseconds(held_up).count()) +
                ":when=" + std::to_string(held_read),
            proc::Tracer::grandchild);
        term::Session session(start);
        ASSERT_TRUE(waiting_at_the_pause(session));
        session.type(c.typed);
        if (session.take_typed_while_held(std::strlen(c.taken), held_up) != c.taken)
            continue;
        // The held read has found nothing, and the pause waits again.
        if (c.sig != 0) {
            ASSERT_TRUE(session.asleep_within(held_up + patience))
                << "the pause did not wait again once its key was taken: "
                << visible(session.screen());
        }
        session.type(c.then);
        EXPECT_TRUE(ended(session, c.sig));
        return;
    }
    ADD_FAILURE() << "in three tries the test never took the bytes before the "
                  << "program: the machine is too busy for this test";
}

INSTANTIATE_TEST_SUITE_P(
    Pause, TakenByAnotherReader,
    ::testing::Values(Taken{"x", "x", "\x03", SIGINT, "a key taken, then Ctrl-C"},
                      Taken{"\x1b[A", "[A", "", 0, "the rest of an arrow key taken"}),
    case_name<Taken>);

// A terminal whose owner has locked some of its settings on (echo, or the
// extended characters) keeps them so, and says it took the pause's
// settings all the same: the rest of them, line mode among them, is still
// given back exactly as found, whether or not the program can hear that it
// was continued (SIGCONT ignored or blocked at start, whoever did it).
struct Locked {
    tcflag_t modes;
    int ignored;
    int blocked;
    const char* what;
};

class LockedSettings : public ::testing::TestWithParam<Locked> {};

TEST_P(LockedSettings, StayAndTheRestIsGivenBack)
{
    NEEDS(Need::posix, Need::root);
    const Locked& c = GetParam();
    term::Start start;
    start.locked_modes = c.modes;
    start.ignored = c.ignored;
    start.blocked = c.blocked;
    term::Session session(start);
    ASSERT_TRUE(waiting_at_the_pause(session));
    session.type("x");
    term::Report report;
    ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
    EXPECT_TRUE(report.exited_with(exit_status::done)) << "wait status " << report.status;
    EXPECT_TRUE(report.settings_kept) << "the terminal was left as the pause set it";
}

INSTANTIATE_TEST_SUITE_P(
    Pause, LockedSettings,
    ::testing::Values(Locked{ECHO, 0, 0, "echo"}, Locked{IEXTEN, 0, 0, "extended characters"},
                      Locked{ECHO, SIGCONT, 0, "echo, SIGCONT ignored at start"},
                      Locked{IEXTEN, SIGCONT, 0, "extended characters, SIGCONT ignored at start"},
                      Locked{ECHO, 0, SIGCONT, "echo, SIGCONT blocked at start"}),
    case_name<Locked>);

// A terminal that hangs up during the wait, with SIGHUP ignored (as under
// nohup), leaves nobody to tell: the pause's line end is lost with it, and
// that is no failure.  The program is the session's leader on a terminal
// of its own here, so that nothing else there has to outlive the hang-up
// to see how it ended.
TEST(TerminalSettings, HangUpAtThePauseIsNoFailure)
{
    NEEDS(Need::posix);
    int err[2] = {-1, -1};
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0) << std::strerror(errno);
    const std::vector<std::string> command = proc::program_command();
    std::vector<char*> argv = proc::argv_of(command);
    int master = -1;
    const pid_t program = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(program, 0) << std::strerror(errno);
    if (program == 0) {
        dup2(err[1], STDERR_FILENO);
        std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGHUP, SIG_IGN);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(err[1]);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const auto time_left = [&] {
        return static_cast<int>(
            std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now())
                                       .count()));
    };
    // Reads `fd` into `text` until it holds `wanted`, or `fd` ends.
    const auto read_until = [&](int fd, std::string& text, const std::string& wanted) {
        char some[4096];
        pollfd ready{fd, POLLIN, 0};
        while ((wanted.empty() || text.find(wanted) == std::string::npos) &&
               poll(&ready, 1, time_left()) > 0) {
            const ssize_t n = read(fd, some, sizeof some);
            if (n <= 0)
                return;
            text.append(some, static_cast<std::size_t>(n));
        }
    };
    std::string screen;
    read_until(master, screen, prompt);
    ASSERT_EQ(write(master, "3\n", 2), 2);
    read_until(master, screen, pause_prompt);
    ASSERT_NE(screen.find(pause_prompt), std::string::npos) << visible(screen);
    // Hung up during the wait itself, not before it.
    while (!term::taken_for_keys(master) && time_left() > 0)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(term::taken_for_keys(master)) << "the terminal was not taken for a key";
    close(master);

    std::string said;
    read_until(err[0], said, "");
    close(err[0]);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(program, &status, WNOHANG)) == 0 && time_left() > 0)
        std::this_thread::sleep_for(10ms);
    if (ended == 0) {
        kill(program, SIGKILL);
        waitpid(program, &status, 0);
        FAIL() << "it went on after the terminal hung up";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == exit_status::done)
        << "wait status " << status;
    EXPECT_EQ(said, "");
}

// With the drawing gone elsewhere than the terminal there is nothing on the
// screen to read: the program ends after the drawing, writes nothing after
// the rows, and leaves the terminal and what is typed at it alone.
// Gives the program a height of 3 and sees it end by itself, with status 0,
// the terminal's settings as found and no pause prompt on the screen.
::testing::AssertionResult ends_without_pausing(term::Session& session, term::Report& report)
{
    session.type("3\n");
    if (!session.next_report(report, patience))
        return ::testing::AssertionFailure() << "it waited: " << visible(session.screen());
    if (!report.exited_with(exit_status::done))
        return ::testing::AssertionFailure() << "wait status " << report.status;
    if (!report.settings_kept)
        return ::testing::AssertionFailure() << "the terminal's settings were changed";
    if (session.screen().find(pause_prompt) != std::string::npos)
        return ::testing::AssertionFailure() << "it paused: " << visible(session.screen());
    return ::testing::AssertionSuccess();
}

TEST(OutputElsewhere, NoPause)
{
    NEEDS(Need::posix);
    for (const bool through_pipe : {false, true}) {
        SCOPED_TRACE(through_pipe ? "standard output a pipe" : "standard output a file");
        const temporary::Directory scratch;
        const std::string file = scratch / "out.txt";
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
    }
}

// The rows to a pipe whose reader has gone: with SIGPIPE at its default the
// write ends the program, and with SIGPIPE ignored it is a write error like
// any other; either way there is no pause, and the terminal is as found.
TEST(OutputElsewhere, ReaderGone)
{
    NEEDS(Need::posix);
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
            EXPECT_TRUE(report.exited_with(exit_status::failed)) << "wait status " << report.status;
            EXPECT_NE(session.screen().find("\r\ntriangle: write error: " + words_for(EPIPE) +
                                            "\r\n@report"),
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

// With the drawing on another terminal, whoever sees it there is not the
// one who would be asked for a key: no pause, on either terminal.
TEST(OutputElsewhere, NoPauseOnAnotherTerminal)
{
    NEEDS(Need::posix);
    int other = -1;
    int other_side = -1;
    ASSERT_EQ(openpty(&other, &other_side, nullptr, nullptr, nullptr), 0) << std::strerror(errno);
    const std::string path = ttyname(other_side);
    term::Start start;
    start.out_file = path.c_str();
    term::Session session(start);
    term::Report report;
    ASSERT_TRUE(ends_without_pausing(session, report));
    close(other_side);
    std::string shown;
    char some[4096];
    for (ssize_t n = 0; (n = read(other, some, sizeof some)) > 0;)
        shown.append(some, static_cast<std::size_t>(n));
    close(other);
    EXPECT_NE(shown.find(prompt + "  *\r\n ***\r\n*****\r\n"), std::string::npos) << visible(shown);
    EXPECT_EQ(shown.find(pause_prompt), std::string::npos) << visible(shown);
}

// The drawing on the very terminal it reads, by another name, as in
// `triangle > /dev/tty`: whoever sees it is at the keys, and it pauses.
TEST(OutputElsewhere, ExceptOnTheSameTerminalByAnotherName)
{
    NEEDS(Need::posix);
    term::Start start;
    start.out_file = "/dev/tty";
    term::Session session(start);
    ASSERT_TRUE(waiting_at_the_pause(session));
    session.type("x");
    EXPECT_TRUE(ended(session, 0));
}

// The drawing's terminal opened for reading alone, as a parent that opened
// the terminal to read from may hand it over: neither the prompt nor the
// pause's words can be written, so nobody is asked for a height or a key.
// The program says why at once, with status 1, and leaves the terminal as
// found.
TEST(OutputElsewhere, NoWaitWhereTheWordsCannotBeWritten)
{
    NEEDS(Need::posix);
    term::Start start;
    start.out_file = "/dev/tty";
    start.out_read_only = true;
    term::Session session(start);
    term::Report report;
    ASSERT_TRUE(session.next_report(report, patience))
        << "it waited: " << visible(session.screen());
    EXPECT_TRUE(report.exited_with(exit_status::failed)) << "wait status " << report.status;
    EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
    EXPECT_EQ(session.screen().substr(session.screen().find('\n') + 1),
              "triangle: write error: " + words_for(EBADF) + "\r\n" +
                  session.screen().substr(session.screen().find("@report")))
        << visible(session.screen());
}

// Standard input the terminal opened for writing alone, as `nohup` leaves
// it: the height cannot be read, which is said.  The key of the pause is
// read from /dev/tty, where that is there, or else not waited for at all,
// as no key could end the wait: the program ends at once.
struct WriteOnly {
    bool dev_tty; // else the file system has none, as an empty root has not
    const char* what;
};

class InputForWritingAlone : public ::testing::TestWithParam<WriteOnly> {};

TEST_P(InputForWritingAlone, IsSaidAndWaitsOnlyWhereAKeyCanBeRead)
{
    NEEDS(Need::posix);
    const WriteOnly& c = GetParam();
    term::Start start;
    if (c.dev_tty) {
        start.wrapper = {"sh", "-c", "exec \"$@\" 0>/dev/tty", "sh"};
    } else {
        NEEDS(Need::mount_namespace);
        start.wrapper = {"unshare",
                         "-m",
                         "sh",
                         "-c",
                         "exec 0>/dev/tty && mount -t tmpfs none /dev && exec \"$@\"",
                         "sh"};
    }
    term::Session session(start);
    const std::string said = "triangle: cannot read the input: " + words_for(EBADF) + "\r\n";
    term::Report report;
    if (c.dev_tty) {
        ASSERT_TRUE(session.shows(pause_prompt, patience)) << visible(session.screen());
        ASSERT_TRUE(session.in_key_mode(patience)) << "the terminal was not taken for a key";
        session.type("x");
        ASSERT_TRUE(session.next_report(report, patience)) << visible(session.screen());
        EXPECT_EQ(after_the_last_prompt(session.screen()), "\r\n" + said);
    } else {
        ASSERT_TRUE(session.next_report(report, patience))
            << "it waited: " << visible(session.screen());
        EXPECT_NE(session.screen().find(prompt + said + "@report"), std::string::npos)
            << visible(session.screen());
    }
    EXPECT_TRUE(report.exited_with(exit_status::failed)) << "wait status " << report.status;
    EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
}

INSTANTIATE_TEST_SUITE_P(Pause, InputForWritingAlone,
                         ::testing::Values(WriteOnly{true, "the keys from dev tty"},
                                           WriteOnly{false, "no dev tty"}),
                         case_name<WriteOnly>);

// In a session of its own (setsid) the terminal is not the program's
// controlling terminal: no key there can interrupt it, so it must not wait
// for one, nor take the terminal from the shell that still reads it.
TEST(OutputElsewhere, NoPauseWithoutAControllingTerminal)
{
    NEEDS(Need::posix);
    term::Start start;
    start.own_session = true;
    term::Session session(start);
    term::Report report;
    ASSERT_TRUE(ends_without_pausing(session, report));
    EXPECT_NE(session.screen().find("  *\r\n ***\r\n*****\r\n@report"), std::string::npos)
        << visible(session.screen());
}

} // namespace
