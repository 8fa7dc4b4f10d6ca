// Black-box tests of the ways a row leaves the program, and of what becomes
// of the drawing when it cannot.

#include "expect.h"
#include "process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace expect;
using expect::operator<<;

// Drawings checked as they stream past, into each way a row can leave the
// program: a pipe takes the program's pages where the system allows it;
// into a socket, or a pipe where the system refuses, the rows are written.

enum class Into { pipe, socket, refusing_pipe };

struct Stream {
    const char* input;
    int height;               // the height drawn
    std::uint64_t stop_after; // what the reader takes before it goes
    Into into;
    const char* what;
};

constexpr std::uint64_t everything = UINT64_MAX;

class StreamedDrawings : public ::testing::TestWithParam<Stream> {};

TEST_P(StreamedDrawings, ArriveWholeAndInOrder)
{
    const Stream& c = GetParam();
    proc::Options options;
    if (c.into == Into::socket)
        options.sink = proc::Sink::socket;
    if (c.into == Into::refusing_pipe)
        options.wrapper = proc::refusing_splice();
    if (windows_target && c.into != Into::pipe)
        GTEST_SKIP() << "Windows: the rows go one way only";
    if (c.into == Into::refusing_pipe && options.wrapper.empty())
        GTEST_SKIP() << "no pipe takes pages here, so none can refuse them";

    StreamCheck check(c.height, c.stop_after);
    options.input = c.input;
    options.consume = std::ref(check);
    options.timeout = 300s;
    const proc::Result run = proc::run(options);
    EXPECT_EQ(check.failure(), "") << c.what;
    if (c.stop_after == everything) {
        EXPECT_EQ(check.rows_seen(), c.height) << c.what;
        if (!windows_target) {
            EXPECT_EQ(check.bytes_after_rows(), 0U) << c.what;
        }
        EXPECT_TRUE(run.exited_with(0)) << c.what << ": " << run.describe();
        return;
    }
    EXPECT_GE(check.bytes_seen(), c.stop_after) << c.what;
    if (windows_target) {
        // No SIGPIPE there: the write fails, and that is reported.
        EXPECT_TRUE(run.exited_with(1)) << c.what << ": " << run.describe();
        EXPECT_EQ(run.err.rfind("triangle: write error: ", 0), 0U) << visible(run.err);
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << visible(run.err);
    } else {
        EXPECT_TRUE(run.killed_by(SIGPIPE)) << c.what << ": " << run.describe();
        EXPECT_EQ(run.err, "") << c.what;
    }
}

// From row 32768 on, the asterisks alone run past 64 KiB.  At 3000, the
// first rows are shorter than a page and the rest longer.  The largest
// height's first row alone is 2 GiB of spaces: a few pieces of it are
// enough; out-of-range numbers are read as the nearest end of the range.
INSTANTIATE_TEST_SUITE_P(
    Triangle, StreamedDrawings,
    ::testing::Values(
        Stream{"33000\n", 33000, everything, Into::pipe, "rows past 64 KiB into a pipe"},
        Stream{"33000\n", 33000, everything, Into::socket, "rows past 64 KiB into a socket"},
        Stream{"33000\n", 33000, everything, Into::refusing_pipe,
               "rows past 64 KiB into a pipe that refuses pages"},
        Stream{"3000\n", 3000, everything, Into::pipe, "rows either side of a page into a pipe"},
        Stream{"2147483647\n", INT_MAX, 1U << 20, Into::pipe, "the largest height into a pipe"},
        Stream{"2147483647\n", INT_MAX, 1U << 20, Into::socket, "the largest height into a socket"},
        Stream{"2147483647\n", INT_MAX, 1U << 20, Into::refusing_pipe,
               "the largest height into a pipe that refuses pages"},
        Stream{"2147483648\n", INT_MAX, 1U << 20, Into::pipe, "just past the range of int"},
        Stream{"99999999999\n", INT_MAX, 1U << 20, Into::pipe, "far past the range of int"}),
    case_name<Stream>);

bool on_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "";
    for (;;) {
        const std::size_t colon = dirs.find(':');
        const std::string file = std::string(dirs.substr(0, colon)) + "/" + name;
        if (access(file.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string_view::npos)
            return false;
        dirs.remove_prefix(colon + 1);
    }
}

// Into a pipe that takes pages, rows still leave one at a time: every call
// that hands the pipe bytes holds bytes of one row only, and ends at the
// row's end or before it.  Seen in the program's system calls.
TEST(Triangle, SplicedRowsLeaveOneAtATime)
{
    if (windows_target || proc::refusing_splice().empty())
        GTEST_SKIP() << "no pipe takes pages here";
    constexpr int height = 3000;
    const std::string trace =
        ::testing::TempDir() + "triangle-calls-" + std::to_string(getpid()) + ".txt";
    proc::Options options;
    options.input = std::to_string(height) + "\n";
    // The sanitizers' leak check cannot run under a tracer.
    options.wrapper = {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-qq", "-o", trace,
                       "-e",  "trace=write,writev,vmsplice"};
    options.timeout = 120s;
    if (!on_path("strace"))
        GTEST_SKIP() << "strace is needed to see the calls";
    const proc::Result run = proc::run(options);
    ASSERT_TRUE(run.exited_with(0)) << run.describe();
    ASSERT_TRUE(drew(run, rows(height)));

    // Where the prompt and each row end in the output; `next` is the first
    // of them after the bytes the calls so far have handed over.
    std::vector<std::uint64_t> ends{prompt.size()};
    for (int r = 0; r < height; ++r)
        ends.push_back(ends.back() + static_cast<std::uint64_t>(height + r + 1));
    std::ifstream calls(trace);
    const std::regex to_stdout(R"(^(write|writev|vmsplice)\(1, .* = (\d+)$)");
    std::uint64_t at = 0;
    std::size_t next = 0;
    int spliced = 0;
    for (std::string line; std::getline(calls, line);) {
        std::smatch call;
        if (!std::regex_match(line, call, to_stdout))
            continue;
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
    calls.close();
    std::remove(trace.c_str());
    EXPECT_GT(spliced, 0) << "no row went into the pipe by its pages";
}

// Write failures: the drawing stops, and the failure is reported.

struct WriteFailure {
    proc::Sink sink;
    bool reader_goes;
    int error;
    const char* what;
};

class WriteFailures : public ::testing::TestWithParam<WriteFailure> {};

TEST_P(WriteFailures, ReportOneLineAndFail)
{
    if (windows_target)
        GTEST_SKIP() << "not on Windows: these sinks are POSIX descriptors";
    const WriteFailure& c = GetParam();
    proc::Options options;
    options.input = "100000\n";
    options.sink = c.sink;
    if (c.reader_goes) {
        options.ignore_sigpipe = true;
        options.consume = [](std::string_view) { return false; };
    }
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(1)) << c.what << ": " << run.describe();
    EXPECT_EQ(run.err, std::string("triangle: write error: ") + std::strerror(c.error) + "\n")
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Triangle, WriteFailures,
    ::testing::Values(WriteFailure{proc::Sink::dev_full, false, ENOSPC, "/dev/full"},
                      WriteFailure{proc::Sink::closed, false, EBADF, "standard output closed"},
                      WriteFailure{proc::Sink::pipe, true, EPIPE,
                                   "reader gone with SIGPIPE ignored"}),
    case_name<WriteFailure>);

} // namespace
