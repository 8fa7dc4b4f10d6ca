// Black-box tests of the ways a row leaves the program, and of what becomes
// of the drawing when it cannot.

#include "expect.h"
#include "needs.h"
#include "process.h"
#include "temporary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace expect;
using needs::Need;
using expect::operator<<;

// The lines of a trace that hand standard output bytes, or fail to.
std::vector<std::string> calls_on_stdout(const std::string& trace)
{
    std::vector<std::string> found;
    for (const proc::TracedCall& call : proc::calls_in(trace))
        if (call.line.rfind(call.name + "(1, ", 0) == 0 &&
            (call.name == "write" || call.name == "writev" || call.name == "vmsplice"))
            found.push_back(call.line);
    return found;
}

// Drawings checked as they stream past, into each way a row can leave the
// program: a pipe takes the program's pages where the system allows it;
// into a socket, or a pipe where the system refuses, the rows are written.
// A socket that keeps each write apart as one message (seqpacket,
// datagram) takes none larger than its send buffer: a longer row goes in
// several messages, and the buffer may be made small.

// The output a drawing is handed: `sink`, with a send buffer this small
// where it is a message socket (0: as a new one's).
proc::Output into(proc::Sink sink, int send_buffer = 0)
{
    proc::Output output;
    output.sink = sink;
    output.send_buffer = send_buffer;
    return output;
}

constexpr int small_buffer = 4096; // which Linux doubles: messages of about 8 KiB

bool keeps_messages_apart(proc::Sink sink)
{
    return sink == proc::Sink::records || sink == proc::Sink::datagrams;
}

// Hands the program `output`, a pipe that refuses its pages where
// `pages_refused` says so.  A Windows program's rows go one way only, into
// a pipe.
void hand_over(const proc::Output& output, bool pages_refused, proc::Options& options)
{
    options.output = output;
    if (pages_refused)
        options.start.wrapper = proc::refusing_splice();
}

struct Stream {
    const char* input;
    int height;               // the height drawn
    std::uint64_t stop_after; // what the reader takes before it goes
    proc::Output output;
    bool pages_refused;
    const char* what;
};

constexpr std::uint64_t everything = UINT64_MAX;

class StreamedDrawings : public ::testing::TestWithParam<Stream> {};

TEST_P(StreamedDrawings, ArriveWholeAndInOrder)
{
    const Stream& c = GetParam();
    proc::Options options;
    if (c.output.sink != proc::Sink::pipe)
        NEEDS(Need::posix);
    if (c.pages_refused)
        NEEDS(Need::pages);
    hand_over(c.output, c.pages_refused, options);

    StreamCheck check(c.height, c.stop_after);
    options.input.text = c.input;
    options.reader.consume = std::ref(check);
    options.timeout = 300s;
    const proc::Result run = proc::run(options);
    if (c.stop_after == everything) {
        EXPECT_TRUE(check.saw_whole_drawing());
        EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
        return;
    }
    EXPECT_EQ(check.failure(), "");
    EXPECT_GE(check.bytes_seen(), c.stop_after);
    if (windows_target) {
        // No SIGPIPE there: the write fails, and that is reported in the
        // words a POSIX program uses.
        EXPECT_TRUE(run.exited_with(exit_status::failed)) << run.describe();
        EXPECT_EQ(with_posix_line_ends(run.err), "triangle: write error: Broken pipe\n");
    } else if (keeps_messages_apart(c.output.sink)) {
        // No SIGPIPE either: a message socket whose reader has gone refuses
        // the next message with an error of its own, said in one line.
        EXPECT_TRUE(run.exited_with(exit_status::failed)) << run.describe();
        EXPECT_EQ(run.err.rfind("triangle: write error: ", 0), 0U) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    } else {
        EXPECT_TRUE(run.killed_by(SIGPIPE)) << run.describe();
        EXPECT_EQ(run.err, "");
    }
}

// From row 32768 on, the asterisks alone run past 64 KiB.  At 3000, the
// first rows are shorter than a page and the rest longer.  At 300,000 every
// row is longer than a new message socket's buffer, about 208 KiB; at 5000,
// the last rows are longer than what a small one takes, and at 10,000 more
// than twice as long, so that one halving is not enough.  The largest
// height's first row alone is 2 GiB of spaces: a few pieces of it are
// enough; out-of-range numbers are read as the nearest end of the range.
INSTANTIATE_TEST_SUITE_P(
    Output, StreamedDrawings,
    ::testing::Values(Stream{"33000\n", 33000, everything, into(proc::Sink::pipe), false,
                             "rows past 64 KiB into a pipe"},
                      Stream{"33000\n", 33000, everything, into(proc::Sink::socket), false,
                             "rows past 64 KiB into a socket"},
                      Stream{"33000\n", 33000, everything, into(proc::Sink::pipe), true,
                             "rows past 64 KiB into a pipe that refuses pages"},
                      Stream{"3000\n", 3000, everything, into(proc::Sink::pipe), false,
                             "rows either side of a page into a pipe"},
                      Stream{"300000\n", 300000, 8U << 20, into(proc::Sink::records), false,
                             "rows past a seqpacket socket's buffer"},
                      Stream{"300000\n", 300000, 8U << 20, into(proc::Sink::datagrams), false,
                             "rows past a datagram socket's buffer"},
                      Stream{"5000\n", 5000, everything, into(proc::Sink::records, small_buffer),
                             false, "rows past a small buffer into a seqpacket socket"},
                      Stream{"5000\n", 5000, everything, into(proc::Sink::datagrams, small_buffer),
                             false, "rows past a small buffer into a datagram socket"},
                      Stream{"10000\n", 10000, everything, into(proc::Sink::records, small_buffer),
                             false, "rows past twice a small buffer into a seqpacket socket"},
                      Stream{"10000\n", 10000, everything,
                             into(proc::Sink::datagrams, small_buffer), false,
                             "rows past twice a small buffer into a datagram socket"},
                      Stream{"2147483647\n", INT_MAX, 1U << 20, into(proc::Sink::pipe), false,
                             "the largest height into a pipe"},
                      Stream{"2147483647\n", INT_MAX, 1U << 20, into(proc::Sink::socket), false,
                             "the largest height into a socket"},
                      Stream{"2147483647\n", INT_MAX, 1U << 20, into(proc::Sink::pipe), true,
                             "the largest height into a pipe that refuses pages"},
                      Stream{"2147483648\n", INT_MAX, 1U << 20, into(proc::Sink::pipe), false,
                             "just past the range of int"},
                      Stream{"99999999999\n", INT_MAX, 1U << 20, into(proc::Sink::pipe), false,
                             "far past the range of int"}),
    case_name<Stream>);

// A job stopped while it draws, and continued, as Ctrl-Z and fg or a job
// controller do: a stop makes a write under way return early, with part of
// its row written, and the rest must follow.  The rows are long enough, and
// the stops frequent enough, for many to land inside a row.
struct Stopped {
    proc::Output output;
    bool pages_refused;
    int height;
    const char* what;
};

class StoppedWhileDrawing : public ::testing::TestWithParam<Stopped> {};

TEST_P(StoppedWhileDrawing, LosesNothing)
{
    const Stopped& c = GetParam();
    proc::Options options;
    if (c.output.sink != proc::Sink::pipe)
        NEEDS(Need::posix);
    if (c.pages_refused)
        NEEDS(Need::pages);
    hand_over(c.output, c.pages_refused, options);
    StreamCheck check(c.height, everything);
    options.input.text = std::to_string(c.height) + "\n";
    options.reader.consume = std::ref(check);
    options.faults.stop_every = 2ms;
    options.timeout = 300s;
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(check.saw_whole_drawing());
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
}

// A pseudo-terminal takes its bytes far more slowly than the rest, so it
// gets a smaller drawing: its rows are still many times what one of its
// writes takes.
INSTANTIATE_TEST_SUITE_P(
    Output, StoppedWhileDrawing,
    ::testing::Values(Stopped{into(proc::Sink::pipe), false, 20000, "a pipe"},
                      Stopped{into(proc::Sink::socket), false, 20000, "a socket"},
                      Stopped{into(proc::Sink::pipe), true, 20000, "a pipe that refuses pages"},
                      Stopped{into(proc::Sink::terminal), false, 3000, "a pseudo-terminal"}),
    case_name<Stopped>);

// A parent may leave the pipe it hands over non-blocking.  When it is full,
// the program waits for room and goes on, whether it writes its rows or
// hands the pipe their pages: the reader here is slower than the program,
// so the pipe fills again and again.  So too where it may open no
// descriptor, as in a sandbox: that is no reason not to wait.
class NonBlockingPipe : public ::testing::TestWithParam<Started> {};

TEST_P(NonBlockingPipe, TakesTheWholeDrawing)
{
    NEEDS(Need::posix);
    const Started& c = GetParam();
    if (c.no_descriptors)
        NEEDS(Need::no_descriptors);
    const std::vector<std::string> wrapper =
        c.no_descriptors ? proc::with_no_descriptors() : std::vector<std::string>{};
    // Below a height of 2048 every row is written; above it the longer
    // rows go by their pages.
    for (const int height : {1000, 3000}) {
        SCOPED_TRACE("height " + std::to_string(height));
        StreamCheck check(height, everything);
        proc::Options options;
        options.input.text = std::to_string(height) + "\n";
        options.output.nonblocking = true;
        options.start.wrapper = wrapper;
        options.reader.consume = [&check](std::string_view chunk) {
            std::this_thread::sleep_for(1ms);
            return check(chunk);
        };
        const proc::Result run = proc::run(options);
        EXPECT_TRUE(check.saw_whole_drawing());
        EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Output, NonBlockingPipe, ::testing::ValuesIn(ways_started),
                         case_name<Started>);

// A non-blocking output that is already full when the program starts: the
// prompt, like the rows, waits for room, and the whole drawing arrives.
struct Full {
    proc::Sink sink;
    int height;
    const char* what;
};

class FullAtStart : public ::testing::TestWithParam<Full> {};

TEST_P(FullAtStart, WaitsForRoomAndDrawsItAll)
{
    NEEDS(Need::posix);
    const Full& c = GetParam();
    StreamCheck check(c.height, everything);
    proc::Options options;
    options.input.text = std::to_string(c.height) + "\n";
    options.output.sink = c.sink;
    options.output.full_at_start = true;
    options.reader.consume = std::ref(check);
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(check.saw_whole_drawing());
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
}

INSTANTIATE_TEST_SUITE_P(Output, FullAtStart,
                         ::testing::Values(Full{proc::Sink::pipe, 3, "a pipe, height 3"},
                                           Full{proc::Sink::pipe, 3000, "a pipe, height 3000"},
                                           Full{proc::Sink::terminal, 3, "a terminal, height 3"},
                                           Full{proc::Sink::terminal, 3000,
                                                "a terminal, height 3000"}),
                         case_name<Full>);

// A pipe whose reader went before the program started: the first write,
// the prompt's or the help's, fails, and says so in a POSIX program's
// words on every system.
struct Gone {
    std::vector<std::string> args;
    const char* what;
};

class ReaderGoneAtStart : public ::testing::TestWithParam<Gone> {};

TEST_P(ReaderGoneAtStart, IsABrokenPipe)
{
    const Gone& c = GetParam();
    proc::Options options;
    options.start.args = c.args;
    options.input.text = "3\n";
    options.output.reader_gone_at_start = true;
    options.start.sigpipe_ignored = true;
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(exit_status::failed)) << run.describe();
    EXPECT_EQ(with_posix_line_ends(run.err), "triangle: write error: " + words_for(EPIPE) + "\n");
    EXPECT_TRUE(lines_end_as_the_system_does(run.err));
}

INSTANTIATE_TEST_SUITE_P(Output, ReaderGoneAtStart,
                         ::testing::Values(Gone{{}, "before the prompt"},
                                           Gone{{"--help"}, "before the help"},
                                           Gone{{"--version"}, "before the version"}),
                         case_name<Gone>);

// Some filters run with a stack of 16 KiB; the program draws with less,
// and into a pipe, where its rows go by their pieces.  The room left below
// the limit must be the same at every run, or a program that needs too
// much is caught only some of the time: the stack's start is not moved
// about, as it is by default, and no environment takes a part of it.  The
// program needs less than 4 KiB then, and a batch of pieces on the stack
// would need 16 more.
TEST(Output, DrawsWithASmallStack)
{
    NEEDS(Need::posix, Need::native);
    proc::Options options;
    options.input.text = "3000\n";
    options.start.wrapper = {
        "env", "-i", "setarch", "-R", "sh", "-c", "ulimit -s 12 && exec \"$@\"", "sh"};
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
    EXPECT_TRUE(drew(run, rows(3000)));
}

// Whether a pipe can be made `size` bytes large.
bool pipe_can_be(int size)
{
    int ends[2] = {-1, -1};
    if (pipe(ends) != 0)
        return false;
    const bool can = fcntl(ends[1], F_SETPIPE_SZ, size) == size;
    close(ends[0]);
    close(ends[1]);
    return can;
}

// The most anyone may make a pipe, raised to `size` for as long as this
// lives, where it must be and can be (by root), and then put back as it
// was.  Suites that run side by side take turns: each holds a lock on the
// setting meanwhile, so that none puts it back while another needs it.
class PipeMaxSize {
public:
    explicit PipeMaxSize(int size) : fd_(open(path, O_RDWR | O_CLOEXEC))
    {
        if (fd_ < 0)
            fd_ = open(path, O_RDONLY | O_CLOEXEC);
        if (fd_ < 0 || flock(fd_, LOCK_EX) != 0)
            return;
        char text[32] = {};
        if (pread(fd_, text, sizeof text - 1, 0) <= 0)
            return;
        const std::string before = text;
        const std::string wanted = std::to_string(size) + "\n";
        if (std::stoll(before) < size &&
            pwrite(fd_, wanted.data(), wanted.size(), 0) == static_cast<ssize_t>(wanted.size()))
            before_ = before;
    }
    ~PipeMaxSize()
    {
        if (!before_.empty())
            static_cast<void>(pwrite(fd_, before_.data(), before_.size(), 0));
        if (fd_ >= 0)
            close(fd_); // and the lock with it
    }
    PipeMaxSize(const PipeMaxSize&) = delete;
    PipeMaxSize& operator=(const PipeMaxSize&) = delete;

private:
    static constexpr const char* path = "/proc/sys/fs/pipe-max-size";
    int fd_;
    std::string before_; // what to put back, if it was raised
};

// A pipe its owner made larger than the program would make it keeps its
// size: a parent that made room for the whole drawing and reads it only
// once the program has ended must not find the program waiting on a pipe
// made smaller.  At 2048 the last row, of 4096 bytes, is long enough to be
// handed over by its pages.  The whole drawing is 6,292,516 bytes, but a
// pipe holds a written row of more than half a page in a page of its own:
// 2048 pages of 4 KiB at the least, more than 8 MiB.
TEST(Output, APipeMadeLargerKeepsItsSize)
{
    NEEDS(Need::posix);
    constexpr int height = 2048;
    constexpr int large = 16 << 20; // a power of two, as the kernel rounds it
    const PipeMaxSize raised(large);
    if (!pipe_can_be(large))
        GTEST_SKIP() << "a pipe of 16 MiB needs /proc/sys/fs/pipe-max-size raised, "
                        "which only root may do";
    proc::Options options;
    options.input.text = std::to_string(height) + "\n";
    options.output.pipe_size = large;
    options.reader.after_exit = true;
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
    EXPECT_EQ(run.pipe_size, large)
        << "the pipe was made another size (-1: the program never ended)";
    EXPECT_TRUE(drew(run, rows(height)));
}

// The pipe stops taking our pages partway: the row it refused, and every
// row after, are written instead, and the drawing is the same as ever.
//
// A pipe may still hold the pages of rows spliced earlier when a later row
// is written as a window, whose line end moves about the line.  Where the
// pipe stops late in the drawing, the rows are long enough that a window's
// line end reaches as far as the asterisks of the rows still in the pipe,
// and the reader is slower than the program, so that they are still there.
// Not one of their bytes may have changed.
struct Refusal {
    int height;
    const char* inject; // how vmsplice is made to fail, in strace's words
    const char* what;
};

class SpliceRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(SpliceRefused, RowsAreWrittenInstead)
{
    NEEDS(Need::pages, Need::strace);
    const Refusal& c = GetParam();
    StreamCheck check(c.height, everything);
    proc::Options options;
    options.input.text = std::to_string(c.height) + "\n";
    options.start.wrapper = proc::traced("/dev/null", "vmsplice", c.inject);
    options.reader.consume = [&check](std::string_view chunk) {
        std::this_thread::sleep_for(1ms);
        return check(chunk);
    };
    options.timeout = 300s;
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(check.saw_whole_drawing());
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
}

INSTANTIATE_TEST_SUITE_P(Output, SpliceRefused,
                         ::testing::Values(Refusal{20000, "vmsplice:error=ENOSYS:when=18000+",
                                                   "no pages taken late in the drawing"},
                                           Refusal{5000, "vmsplice:error=ENOMEM:when=4",
                                                   "no kernel memory for the pages once"}),
                         case_name<Refusal>);

// A row that the pipe took part of before it refused pages goes on from
// exactly where it stopped: no byte twice, none lost.  The pipe is left as
// small as a new one (its enlargement refused), 16 pages, and unread until
// it holds the prompt and the first three rows, of four pages each, and
// more: the fourth row's splice is cut short where the pipe is full, and
// the next, the rest of that row, is refused (ENOMEM).
TEST(Output, SpliceRefusedPartwayGoesOnFromWhereItStopped)
{
    NEEDS(Need::pages, Need::strace, Need::native);
    constexpr int height = 5000;
    const temporary::Directory scratch;
    const std::string trace = scratch / "calls.txt";
    StreamCheck check(height, everything);
    proc::Options options;
    options.input.text = std::to_string(height) + "\n";
    // fcntl64 on 32-bit systems.
    options.start.wrapper =
        proc::traced(trace, "vmsplice,/^fcntl(64)?$", "vmsplice:error=ENOMEM:when=5");
    options.start.wrapper.insert(options.start.wrapper.end(),
                                 {"-e", "inject=/^fcntl(64)?$:error=EPERM"});
    options.reader.once_holding =
        prompt.size() + row(height, 0).size() + row(height, 1).size() + row(height, 2).size() + 1;
    options.reader.consume = std::ref(check);
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(check.saw_whole_drawing());
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();

    // The fourth splice took part of its row, or nothing here went partway.
    const std::regex handed(R"(^vmsplice\(1, \[(.*)\], \d+, 0\) += (\d+)$)");
    const std::regex piece(R"(iov_len=(\d+))");
    const proc::TracedCall fourth = proc::find_call(trace, [](const proc::TracedCall& call) {
        return call.name == "vmsplice" && call.nth == 4;
    });
    ASSERT_FALSE(fourth.name.empty()) << "no fourth splice";
    std::smatch got;
    ASSERT_TRUE(std::regex_match(fourth.line, got, handed)) << fourth.line.substr(0, 300);
    const std::string pieces = got[1];
    std::uint64_t asked = 0;
    for (std::sregex_iterator i(pieces.begin(), pieces.end(), piece), end; i != end; ++i)
        asked += std::stoull((*i)[1]);
    EXPECT_LT(std::stoull(got[2]), asked)
        << "the fourth splice took all of its row: " << fourth.line.substr(0, 300);
}

// Into a pipe that takes pages, rows still leave one at a time: every call
// that hands the pipe bytes holds bytes of one row only, and ends at the
// row's end or before it.  Seen in the program's system calls.
TEST(Output, SplicedRowsLeaveOneAtATime)
{
    NEEDS(Need::pages, Need::strace);
    constexpr int height = 3000;
    const temporary::Directory scratch;
    const std::string trace = scratch / "calls.txt";
    proc::Options options;
    options.input.text = std::to_string(height) + "\n";
    options.start.wrapper = proc::traced(trace, "write,writev,vmsplice");
    options.timeout = 120s;
    const proc::Result run = proc::run(options);
    ASSERT_TRUE(run.exited_with(exit_status::done)) << run.describe();
    ASSERT_TRUE(drew(run, rows(height)));

    // Where the prompt and each row end in the output; `next` is the first
    // of them after the bytes the calls so far have handed over.
    std::vector<std::uint64_t> ends{prompt.size()};
    for (int r = 0; r < height; ++r)
        ends.push_back(ends.back() + static_cast<std::uint64_t>(height + r + 1));
    const std::regex handed(R"(^(write|writev|vmsplice)\(1, .* = (\d+)$)");
    std::uint64_t at = 0;
    std::size_t next = 0;
    int spliced = 0;
    for (const std::string& line : calls_on_stdout(trace)) {
        std::smatch call;
        ASSERT_TRUE(std::regex_match(line, call, handed)) << "a call failed: " << line;
        spliced += call[1] == "vmsplice" ? 1 : 0;
        const std::uint64_t n = std::stoull(call[2]);
        ASSERT_LT(next, ends.size()) << "more than the drawing: " << line.substr(0, 200);
        ASSERT_LE(at + n, ends[next])
            << "a call goes on past the end of "
            << (next == 0 ? std::string("the prompt") : "row " + std::to_string(next - 1)) << ": "
            << line.substr(0, 200);
        at += n;
        if (at == ends[next])
            ++next;
    }
    EXPECT_EQ(next, ends.size()) << "the calls hand over " << at << " bytes of " << ends.back();
    EXPECT_GT(spliced, 0) << "no row went into the pipe by its pages";
}

// Write failures: the drawing stops, and the failure is reported.

struct WriteFailure {
    proc::Sink sink;
    std::uint64_t reader_takes; // Sink::pipe: what its reader takes before it goes
    int error;
    const char* what;
};

class WriteFailures : public ::testing::TestWithParam<WriteFailure> {};

TEST_P(WriteFailures, ReportOneLineAndFail)
{
    // On Windows, too, whatever the system calls the error, the message
    // names it as a POSIX program would.
    const WriteFailure& c = GetParam();
    // At the largest height a program that drew on after the failure would
    // take hours; this one ends at once.  The time allowed is far beyond
    // what any machine needs for that.
    for (const char* input : {"100000\n", "2147483647\n"}) {
        proc::Options options;
        options.input.text = input;
        options.output.sink = c.sink;
        options.timeout = 60s;
        std::uint64_t taken = 0;
        if (c.sink == proc::Sink::pipe) {
            options.start.sigpipe_ignored = true;
            options.reader.consume = [&taken, &c](std::string_view chunk) {
                taken += chunk.size();
                return taken < c.reader_takes;
            };
        }
        const proc::Result run = proc::run(options);
        EXPECT_TRUE(run.exited_with(exit_status::failed))
            << "input " << input << ": " << run.describe();
        EXPECT_EQ(with_posix_line_ends(run.err),
                  "triangle: write error: " + words_for(c.error) + "\n")
            << "input " << input;
        EXPECT_TRUE(lines_end_as_the_system_does(run.err)) << "input " << input;
    }
}

// A reader that leaves after 1 MiB leaves while the rows are drawn, not at
// the prompt or the first row.
INSTANTIATE_TEST_SUITE_P(
    Output, WriteFailures,
    ::testing::Values(WriteFailure{proc::Sink::dev_full, 0, ENOSPC, "/dev/full"},
                      WriteFailure{proc::Sink::closed, 0, EBADF, "standard output closed"},
                      WriteFailure{proc::Sink::pipe, 1, EPIPE, "reader gone with SIGPIPE ignored"},
                      WriteFailure{proc::Sink::pipe, 1U << 20, EPIPE,
                                   "reader gone after 1 MiB with SIGPIPE ignored"}),
    case_name<WriteFailure>);

// A prompt that cannot be written asks nobody: the program does not wait
// for the answer to it, from an input that never ends, but says so at once
// and fails.  (On Windows PAUSE still comes, and takes the input's one
// byte as its key: a program that read the height would leave it none, and
// wait for ever there too.)
class PromptFailures : public ::testing::TestWithParam<WriteFailure> {};

TEST_P(PromptFailures, EndAtOnceWithoutReading)
{
    const WriteFailure& c = GetParam();
    proc::Options options;
    options.input.text = "3";
    options.input.left_open = true;
    options.output.sink = c.sink;
    options.output.reader_gone_at_start = c.sink == proc::Sink::pipe;
    options.start.sigpipe_ignored = true;
    options.timeout = 60s;
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(exit_status::failed)) << run.describe();
    EXPECT_EQ(with_posix_line_ends(run.err), "triangle: write error: " + words_for(c.error) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Output, PromptFailures,
    ::testing::Values(WriteFailure{proc::Sink::dev_full, 0, ENOSPC, "/dev/full"},
                      WriteFailure{proc::Sink::closed, 0, EBADF, "standard output closed"},
                      WriteFailure{proc::Sink::pipe, 0, EPIPE, "reader gone with SIGPIPE ignored"}),
    case_name<WriteFailure>);

// The words a write error is said in are the C library's (words_for asks
// the program for them), but each error has its own: what the program
// says names the error it met.
TEST(Output, EachWriteErrorIsSaidInWordsOfItsOwn)
{
    std::vector<std::string> all;
    for (const int error : {EPERM, EBADF, EIO, ENOSPC, EPIPE}) {
        const std::string words = words_for(error);
        EXPECT_FALSE(words.empty()) << "errno " << error;
        EXPECT_EQ(words.find('\n'), std::string::npos) << visible(words);
        EXPECT_EQ(std::count(all.begin(), all.end(), words), 0) << visible(words) << " twice";
        all.push_back(words);
    }
}

// A call that hands standard output nothing, and says it did, is a failure,
// EIO: taken for a short write it would be made again, and the drawing go
// on as if nothing had happened.  Made so with strace, at the prompt, a
// row, and a row spliced into the pipe; the report is that of EIO, in the
// words of the program's own C library (words_for).
struct Nothing {
    const char* inject;
    int height;
    const char* what;
};

class CallsThatTakeNothing : public ::testing::TestWithParam<Nothing> {};

TEST_P(CallsThatTakeNothing, AreAnInputOutputError)
{
    NEEDS(Need::posix, Need::native, Need::strace);
    const Nothing& c = GetParam();
    if (std::string_view(c.inject).rfind("vmsplice", 0) == 0)
        NEEDS(Need::pages);
    proc::Options options;
    options.input.text = std::to_string(c.height) + "\n";
    options.start.wrapper = proc::traced("/dev/null", "write,vmsplice", c.inject);
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(exit_status::failed)) << run.describe();
    EXPECT_EQ(run.err, "triangle: write error: " + words_for(EIO) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Output, CallsThatTakeNothing,
                         ::testing::Values(Nothing{"write:retval=0:when=1", 3, "the prompt"},
                                           Nothing{"write:retval=0:when=3", 3, "a row"},
                                           Nothing{"vmsplice:retval=0:when=1", 3000,
                                                   "a row spliced into the pipe"}),
                         case_name<Nothing>);

// A write that failed for good is issued once: nothing is tried again after
// it, the prompt's, the help's or a row's.  Seen in the program's system
// calls.
struct Once {
    proc::Sink sink;
    std::vector<std::string> args;
    const char* what;
};

class FailedWrites : public ::testing::TestWithParam<Once> {};

TEST_P(FailedWrites, AreNotTriedAgain)
{
    NEEDS(Need::posix, Need::strace);
    const Once& c = GetParam();
    const temporary::Directory scratch;
    const std::string trace = scratch / "calls.txt";
    proc::Options options;
    options.input.text = "3\n";
    options.output.sink = c.sink;
    options.start.args = c.args;
    options.start.wrapper = proc::traced(trace, "write,writev");
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(exit_status::failed)) << run.describe();
    const std::vector<std::string> calls = calls_on_stdout(trace);
    ASSERT_FALSE(calls.empty()) << "no write to standard output at all";
    EXPECT_EQ(calls.size(), 1U) << "after the first failed, " << calls.back().substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Output, FailedWrites,
    ::testing::Values(Once{proc::Sink::dev_full, {}, "the prompt into /dev/full"},
                      Once{proc::Sink::closed, {}, "the prompt with standard output closed"},
                      Once{proc::Sink::dev_full, {"--help"}, "the help into /dev/full"}),
    case_name<Once>);

} // namespace
