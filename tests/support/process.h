#pragma once

// Runs the program under test as a separate process, the way a shell would,
// and collects what it wrote and how it ended.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace proc {

// Where the program's standard output goes.
enum class Sink {
    pipe,      // a pipe read by the test
    records,   // a socket that keeps every write apart, one record each
    datagrams, // a datagram socket, read by the test: each write one datagram
    socket,    // a stream socket read by the test: not a pipe
    dev_full,  // /dev/full: every write fails with ENOSPC
    closed,    // no descriptor 1 at all
    terminal,  // a pseudo-terminal read by the test, its output passed as it is
};

// Standard input.
struct Input {
    enum class Kind {
        pipe,       // a pipe the test writes `text` into, and then ends
        file,       // a file holding `text`, which the program can seek
        descriptor, // `descriptor`, one of the test's own, which it keeps
        closed,     // no descriptor 0 at all
    };
    Kind kind = Kind::pipe;
    std::string text;

    // A pipe: when `text` is written.
    enum class When {
        at_start,
        after_output, // once output has come, as after a prompt
        once_waiting, // once output has come and the program sleeps, waiting for it
    };
    When when = When::at_start;
    bool nonblocking = false; // made so, as a parent may hand it over
    // Then, once `more_after` has passed since the start, `more`, the pipe
    // held open until then; Result::ended_before_more_input says whether
    // the program was still there for it.
    std::string more;
    std::chrono::milliseconds more_after{0};
    // Or the pipe held open after `text`, with nothing more to come, for as
    // long as the program runs.
    bool left_open = false;

    // A file: where `text` starts in it, with a hole before, and the
    // program's offset when it starts; Result::input_offset says where the
    // program left it.
    long long starts_at = 0;

    int descriptor = -1;
};

// Where the program's standard output goes, and as what it is handed over.
struct Output {
    Sink sink = Sink::pipe;
    bool nonblocking = false; // a pipe made non-blocking, as a parent may hand it over
    // A pipe or a terminal made non-blocking and filled up before the
    // program starts, and read only once the program waits for room: its
    // first write finds none.  What filled it is not counted as output.
    bool full_at_start = false;
    bool reader_gone_at_start = false; // a pipe
    // Records or datagrams: the program's end given a send buffer this
    // small (SO_SNDBUF), which also bounds the largest message it takes (0:
    // as a new socket's).
    int send_buffer = 0;
    int pipe_size = 0; // a pipe made this many bytes large (0: as a new one is)
};

// How the test reads standard output, and what it keeps of it.
struct Reader {
    // Streams it here instead of keeping it; returning false closes the
    // reading end, as a reader that has had enough would.
    std::function<bool(std::string_view)> consume;
    // A pipe left unread until it holds at least this many bytes, as by a
    // reader that comes to it late (0: read from the start).
    std::size_t once_holding = 0;
    // A pipe read only once the program has ended, as by a parent that
    // collects the output afterwards: all of it must fit in the pipe.
    // Result::pipe_size says how large the pipe was then.
    bool after_exit = false;
};

// How the program is started.
struct Start {
    std::vector<std::string> args;    // its own arguments
    std::vector<std::string> wrapper; // words that start it, before its own: a tracer, say
    // The whole command instead of the program and its launcher, for a
    // test that starts the program some other way.
    std::vector<std::string> command;
    std::string directory; // where it starts, when not the test's own
    bool sigpipe_ignored = false;
};

// What is done to the program while it runs.
struct Faults {
    // Stopped with SIGSTOP and continued with SIGCONT, in turn, once every
    // `stop_every` (zero: never), as a job controller would.
    std::chrono::milliseconds stop_every{0};
};

struct Options {
    Input input;
    Output output;
    Reader reader;
    Start start;
    Faults faults;
    std::chrono::seconds timeout{60}; // then it is killed
};

struct Result {
    std::string out;                  // all of standard output (not with Reader::consume)
    std::vector<std::string> records; // Sink::records or Sink::datagrams: one string per message
    std::string err;
    int status = 0; // as waitpid reports it
    bool timed_out = false;
    long long input_offset = -1; // Input::Kind::file: the input file's offset at the end
    int pipe_size = -1;          // Reader::after_exit: the pipe's size at the end
    bool ended_before_more_input = false;

    bool exited_with(int code) const;
    bool killed_by(int sig) const;
    std::string describe() const; // for failure messages
};

// The program under test, what it is and how it is started: as the tests
// were built to test it, or as the environment says, where a tree runs
// tests built in another (TRIANGLE_TEST_PROGRAM, TRIANGLE_TEST_LAUNCHER,
// TRIANGLE_TEST_WINDOWS as 1 or 0, TRIANGLE_REFUSE_CALLS,
// TRIANGLE_TEST_SPLICES as 1 or 0, TRIANGLE_WINDOWS_HELPERS, TRIANGLE_WINE
// and TRIANGLE_WINE_PREFIX).
struct UnderTest {
    std::string program;
    std::string launcher;        // an emulator, say, or nothing
    bool windows;                // a Windows program
    std::string refuse_calls;    // see refusing()
    bool splices;                // the program hands a pipe its pages
    std::string windows_helpers; // the folder of the Windows helpers
    std::string wine;            // under wine: wine itself, which the launcher starts
    std::string wine_prefix;     // and the prefix it starts it in
};
const UnderTest& under_test();

// The program and how it is started: its path, behind the launcher when
// there is one.
std::vector<std::string> program_command();

// The wrapper that starts a program where the system calls `calls` fail
// with `error`, as tests/support/refuse_calls.cpp says them: "ENOSYS" and
// "select", say.  Empty where there is none.
std::vector<std::string> refusing(const std::string& error, const std::string& calls);

// The same for vmsplice, as where the system cannot hand a pipe its pages;
// empty also where the program never hands one its pages.
std::vector<std::string> refusing_splice();

// The words that start the program with no descriptor left to open
// (RLIMIT_NOFILE 0), as a sandbox may start it; empty where the program
// cannot start so at all: linked dynamically, or under an emulator that
// is, whose loader must open libraries first.
std::vector<std::string> with_no_descriptors();

// Whether a program of that name is on the PATH.
bool on_path(const std::string& name);

// The state of the process `pid`, as the system says it now (S asleep, Z
// ended but not yet waited for, and so on), or '\0' once it is gone.
char state_of(pid_t pid);

// How strace stands to the program it starts: as its parent, so that the
// trace is complete once the tracer has ended; or, for job control, as a
// grandchild, so that the program itself is the job a shell waits for.
enum class Tracer { parent, grandchild };

// The words that start the program under strace, which writes the calls of
// `calls` to `trace`, and makes them fail as `inject` says, if anything.
std::vector<std::string> traced(const std::string& trace, const std::string& calls,
                                const std::string& inject = "", Tracer tracer = Tracer::parent);

// One call of a trace: its name, which of the calls of that name it is,
// from 1, and the whole line.
struct TracedCall {
    std::string name;
    int nth;
    std::string line;
};

// The calls a trace holds, in order; not the signals, nor the end.
std::vector<TracedCall> calls_in(const std::string& trace);

// The first call of a trace for which `matches` holds, or the last; a call
// named "" where none does.  A run that makes the same calls again can then
// have that one stopped, held up or failed, by which of its name it is.
enum class Which { first, last };
TracedCall find_call(const std::string& trace,
                     const std::function<bool(const TracedCall&)>& matches,
                     Which which = Which::first);

// The argument vector for exec: pointers into `command`, then a null.
std::vector<char*> argv_of(const std::vector<std::string>& command);

Result run(const Options& options);

} // namespace proc
