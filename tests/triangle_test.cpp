// Black-box tests: each runs the built program as a process and checks what
// it wrote, byte for byte, and how it ended.

#include "process.h"
#include "terminal.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr bool windows_target = TRIANGLE_TEST_WINDOWS;
const std::string prompt = "Please input the height of triangle:";

std::string visible(std::string_view text)
{
    std::string shown;
    for (const char c : text) {
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else if (static_cast<unsigned char>(c) < 0x20)
            shown += "\\x" + std::to_string(static_cast<unsigned char>(c));
        else
            shown += c;
    }
    return "\"" + shown + "\"";
}

std::string row(int height, int r)
{
    return std::string(static_cast<std::size_t>(height - 1 - r), ' ') +
           std::string(static_cast<std::size_t>(2 * r + 1), '*') + "\n";
}

std::string rows(int height)
{
    std::string all;
    for (int r = 0; r < height; ++r)
        all += row(height, r);
    return all;
}

// Names each case of a table after its `what`, as far as gtest allows.
template <class Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char c : std::string_view(info.param.what))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    return name;
}

// Shows a case by its `what` in gtest's messages.
template <class Case>
auto operator<<(std::ostream& os, const Case& c) -> decltype(c.what, os)
{
    return os << c.what;
}

proc::Result run_with(const std::string& input)
{
    proc::Options options;
    options.input = input;
    return proc::run(options);
}

// Standard output with a Windows program's "\r\n" line ends folded to "\n".
std::string with_posix_line_ends(const std::string& out)
{
    if (!windows_target)
        return out;
    std::string folded;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (!(out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n'))
            folded += out[i];
    return folded;
}

// Checks that the program wrote the prompt and then exactly `drawing`.  A
// Windows program's lines end in "\r\n", and its PAUSE writes words of its
// own after the drawing, whose wording differs from one version to another:
// there, something must follow the rows, and it must not be an asterisk.
::testing::AssertionResult drew(const proc::Result& run, const std::string& drawing)
{
    const std::string out = with_posix_line_ends(run.out);
    const std::string expected = prompt + drawing;
    if (!windows_target) {
        if (out == expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "wrote " << visible(out) << "\n expected " << visible(expected);
    }
    if (out.compare(0, expected.size(), expected) != 0)
        return ::testing::AssertionFailure()
               << "wrote " << visible(out) << "\n expected it to start with " << visible(expected);
    const std::string pause = out.substr(expected.size());
    if (pause.empty() || pause.find('*') != std::string::npos)
        return ::testing::AssertionFailure()
               << "after the rows came " << visible(pause) << ", not the words of the pause";
    return ::testing::AssertionSuccess();
}

// Exact rows for the smallest heights, spelled out.

struct Drawing {
    const char* input;
    const char* rows;
    const char* what;
};

class SmallHeights : public ::testing::TestWithParam<Drawing> {};

TEST_P(SmallHeights, DrawsExactRows)
{
    const Drawing& c = GetParam();
    const proc::Result run = run_with(c.input);
    EXPECT_TRUE(drew(run, c.rows)) << "input " << visible(c.input);
    EXPECT_TRUE(run.exited_with(0)) << "input " << visible(c.input) << ": " << run.describe();
    EXPECT_EQ(run.err, "") << "input " << visible(c.input);
}

INSTANTIATE_TEST_SUITE_P(
    Triangle, SmallHeights,
    ::testing::Values(Drawing{"1\n", "*\n", "height 1"}, Drawing{"2\n", " *\n***\n", "height 2"},
                      Drawing{"3\n", "  *\n ***\n*****\n", "height 3"},
                      Drawing{"4\n", "   *\n  ***\n *****\n*******\n", "height 4"}),
    case_name<Drawing>);

TEST(Triangle, LargerHeightRowByRow)
{
    constexpr int height = 100;
    const proc::Result run = run_with("100\n");
    ASSERT_TRUE(run.exited_with(0)) << run.describe();
    const std::string out = with_posix_line_ends(run.out);
    ASSERT_EQ(out.compare(0, prompt.size(), prompt), 0) << visible(out.substr(0, 80));
    std::size_t at = prompt.size();
    for (int r = 0; r < height; ++r) {
        const std::size_t end = out.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "row " << r << " is missing";
        ASSERT_EQ(out.substr(at, end + 1 - at), row(height, r)) << "row " << r;
        at = end + 1;
    }
    if (!windows_target) {
        EXPECT_EQ(at, out.size()) << "after the last row: " << visible(out.substr(at));
    }
}

// How the height is read: the effective height for each input.

struct Reading {
    const char* input;
    int height;
    const char* what;
};

class ReadRules : public ::testing::TestWithParam<Reading> {};

TEST_P(ReadRules, DrawsTheHeightRead)
{
    const Reading& c = GetParam();
    const proc::Result run = run_with(c.input);
    EXPECT_TRUE(drew(run, rows(c.height))) << c.what << ": input " << visible(c.input);
    EXPECT_TRUE(run.exited_with(0)) << c.what << ": " << run.describe();
    EXPECT_EQ(run.err, "") << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Triangle, ReadRules,
    ::testing::Values(
        Reading{" \n\n\t  3\n", 3, "white space and empty lines first"},
        Reading{"3", 3, "no line end"}, Reading{"+3\n", 3, "plus sign"},
        Reading{"007\n", 7, "leading zeros"}, Reading{"4.75\n", 4, "a fraction is left unread"},
        Reading{"3abc\n", 3, "letters after the number"},
        Reading{"2 5\n", 2, "only the first number"}, Reading{"0\n", 0, "zero"},
        Reading{"-3\n", 0, "minus sign"}, Reading{"-2147483648\n", 0, "most negative int"},
        Reading{"-99999999999\n", 0, "below the range of int"},
        Reading{"- 3\n", 0, "a sign with no digits"}, Reading{"abc\n", 0, "no integer"},
        Reading{"", 0, "no input at all"}, Reading{" \n\n ", 0, "input ends before a number"}),
    case_name<Reading>);

TEST(Triangle, PromptShowsBeforeTheRead)
{
    // The input is only written once output has arrived, so a prompt left
    // in a buffer would leave both sides waiting until the time-out.
    proc::Options options;
    options.input = "2\n";
    options.input_after_prompt = true;
    options.timeout = 20s;
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(drew(run, rows(2)));
    EXPECT_TRUE(run.exited_with(0)) << run.describe();
}

TEST(Triangle, FlushesAtEveryRowEnd)
{
    // Each write arrives as a record of its own, so a row end that was not
    // followed by a flush shows up inside a record.
    proc::Options options;
    options.input = "30\n";
    options.sink = proc::Sink::records;
    const proc::Result run = proc::run(options);
    ASSERT_TRUE(run.exited_with(0)) << run.describe();
    EXPECT_TRUE(drew(run, rows(30)));
    ASSERT_FALSE(run.records.empty());
    EXPECT_EQ(run.records.front(), prompt) << "the prompt is flushed on its own before the read";
    for (std::size_t i = 1; i < run.records.size(); ++i) {
        const std::string& record = run.records[i];
        const std::size_t newline = record.find('\n');
        EXPECT_TRUE(newline == std::string::npos || newline + 1 == record.size())
            << "write " << i << " goes on past a row end: " << visible(record);
    }
}

// Checks a drawing as it streams past, without keeping it: a drawing can be
// far larger than memory.  What follows the last row is only counted.
class StreamCheck {
public:
    StreamCheck(int height, std::uint64_t stop_after) : height_(height), stop_after_(stop_after) {}

    // Returns false once it has seen enough, or something wrong.
    bool operator()(std::string_view chunk)
    {
        while (!chunk.empty() && failure_.empty() && seen_ < stop_after_) {
            const std::size_t n = step(chunk);
            seen_ += n;
            chunk.remove_prefix(n);
        }
        return failure_.empty() && seen_ < stop_after_;
    }

    const std::string& failure() const { return failure_; }
    std::int64_t rows_seen() const { return row_; }
    std::uint64_t bytes_seen() const { return seen_; }
    std::uint64_t bytes_after_rows() const { return after_; }

private:
    // Checks the longest stretch at the start of `chunk` that should match
    // one piece of the drawing, and returns its length.
    std::size_t step(std::string_view chunk)
    {
        if (seen_ < prompt.size())
            return expect(chunk, prompt, seen_, "the prompt");
        if (row_ == height_) {
            after_ += chunk.size();
            return chunk.size();
        }
        const std::int64_t spaces = height_ - 1 - row_;
        const std::int64_t stars = 2 * row_ + 1;
        if (column_ < spaces)
            return run_of(' ', spaces - column_, chunk);
        if (column_ < spaces + stars)
            return run_of('*', spaces + stars - column_, chunk);
        const std::string_view line_end = windows_target ? "\r\n" : "\n";
        const auto at = static_cast<std::size_t>(column_ - spaces - stars);
        const std::size_t n = expect(chunk, line_end, at, "a line end");
        column_ += static_cast<std::int64_t>(n);
        if (at + n == line_end.size()) {
            ++row_;
            column_ = 0;
        }
        return n;
    }

    std::size_t expect(std::string_view chunk, std::string_view text, std::size_t at,
                       const char* what)
    {
        const std::size_t n = std::min(chunk.size(), text.size() - at);
        if (chunk.substr(0, n) != text.substr(at, n))
            fail(chunk.substr(0, n), what);
        return n;
    }

    std::size_t run_of(char want, std::int64_t left, std::string_view chunk)
    {
        const auto n = static_cast<std::size_t>(
            std::min<std::int64_t>(left, static_cast<std::int64_t>(chunk.size())));
        const std::size_t wrong = chunk.substr(0, n).find_first_not_of(want);
        if (wrong != std::string_view::npos) {
            column_ += static_cast<std::int64_t>(wrong);
            fail(chunk.substr(wrong, 1), want == ' ' ? "a space" : "an asterisk");
        }
        column_ += static_cast<std::int64_t>(n);
        return n;
    }

    void fail(std::string_view found, const char* wanted)
    {
        failure_ = "row " + std::to_string(row_) + ", column " + std::to_string(column_) + ": " +
                   visible(found) + " where " + wanted + " belongs";
    }

    std::int64_t height_;
    std::uint64_t stop_after_;
    std::uint64_t seen_ = 0;
    std::uint64_t after_ = 0;
    std::int64_t row_ = 0;
    std::int64_t column_ = 0;
    std::string failure_;
};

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

// The pause on a terminal.

const std::string pause_prompt = "Press any key to continue . . . ";

// Settings a terminal may have when the program starts, which it must give
// back as they were.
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

// What is done at the pause: keys typed, or else a signal sent to the
// terminal's foreground; the signal that ends the program (0: it exits);
// how the program was started; and, if the pause is to go on waiting after
// that, the key that ends it then.
struct Key {
    const char* bytes;
    int sent;
    const char* what;
    int ends_by;
    term::Start start;
    const char* then = nullptr;
};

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

class TerminalPause : public AtATerminal<::testing::TestWithParam<Key>> {};

// What the screen shows after the last pause prompt, up to the stand-in's
// report of how the program ended: what the pause echoed and wrote last.
std::string after_the_last_prompt(const std::string& screen)
{
    const std::size_t after = screen.rfind(pause_prompt) + pause_prompt.size();
    return screen.substr(after, screen.rfind("@report") - after);
}

TEST_P(TerminalPause, WaitsForOneKeyAndRestoresTheTerminal)
{
    const Key& key = GetParam();
    term::Session session(key.start);

    // What is left of the height's line is not the key.
    session.type("3 and the rest\n");
    ASSERT_TRUE(session.shows(pause_prompt, 10s)) << visible(session.screen());
    EXPECT_NE(session.screen().find("  *\r\n ***\r\n*****\r\n" + pause_prompt), std::string::npos)
        << visible(session.screen());
    ASSERT_TRUE(session.still_running_after(300ms)) << "did not wait for a key";

    if (key.sent != 0)
        session.signal_foreground(key.sent);
    else
        session.type(key.bytes);
    if (key.then != nullptr) {
        ASSERT_TRUE(session.still_running_after(300ms)) << key.what << ": the wait ended";
        session.type(key.then);
    }
    term::Report report;
    ASSERT_TRUE(session.next_report(report, 10s)) << key.what << ": " << visible(session.screen());
    if (key.ends_by != 0)
        EXPECT_TRUE(report.killed_by(key.ends_by)) << key.what << ": wait status " << report.status;
    else
        EXPECT_TRUE(report.exited_with(0)) << key.what << ": wait status " << report.status;
    EXPECT_TRUE(report.settings_kept) << key.what << ": the terminal's settings were changed";
    EXPECT_EQ(report.leftover, 0) << key.what << ": part of the key was left for the shell";

    // Nothing echoed: only the line end after the key, unless a signal
    // ended the program first.
    EXPECT_EQ(after_the_last_prompt(session.screen()), key.ends_by != 0 ? "" : "\r\n") << key.what;
}

INSTANTIATE_TEST_SUITE_P(
    Triangle, TerminalPause,
    ::testing::Values(
        Key{"x", 0, "a letter", 0, {}}, Key{"\r", 0, "Enter", 0, {}},
        Key{"\x1b", 0, "a lone Escape", 0, {}}, Key{"\x1b[A", 0, "an arrow key", 0, {}},
        Key{"\x1b[1;5C", 0, "Ctrl and an arrow key", 0, {}}, Key{"\x1bOP", 0, "F1", 0, {}},
        Key{"\x1b[[A", 0, "F1 on the Linux console", 0, {}},
        Key{"\xc3\xa9", 0, "a letter beyond ASCII", 0, {}}, Key{"\x13", 0, "Ctrl-S", 0, {}},
        Key{"\x11", 0, "Ctrl-Q", 0, {}},
        Key{"x", 0, "a letter with echo off at start", 0, {echo_off}},
        Key{"x", 0, "a letter with Ctrl-H as the erase key", 0, {erase_is_ctrl_h}},
        Key{"\xc3\xa9",
            0,
            "a letter beyond ASCII with the eighth bit stripped",
            0,
            {strips_eighth_bit}},
        Key{"\r", 0, "Enter with carriage returns ignored", 0, {ignores_return}},
        Key{"\x03", 0, "Ctrl-C", SIGINT, {}}, Key{"\x1c", 0, "Ctrl-backslash", SIGQUIT, {}},
        Key{"", SIGTERM, "SIGTERM", SIGTERM, {}}, Key{"", SIGHUP, "SIGHUP", SIGHUP, {}},
        Key{"\x03", 0, "Ctrl-C ignored at start", 0, {nullptr, SIGINT}, "x"},
        Key{"\x1c", 0, "Ctrl-backslash ignored at start", 0, {nullptr, SIGQUIT}, "x"},
        Key{"\x1a", 0, "Ctrl-Z ignored at start", 0, {nullptr, SIGTSTP}, "x"}),
    case_name<Key>);

// Job control at the pause, with the stand-in shell doing what a person
// types: Ctrl-Z, then fg, bg or kill.

class JobControl : public AtATerminal<::testing::Test> {};

// Ctrl-Z at the pause: the program stops by SIGTSTP, with the terminal's
// settings as it found them.
::testing::AssertionResult stopped_by_ctrl_z(term::Session& session)
{
    session.type("\x1a");
    term::Report report;
    if (!session.next_report(report, 10s))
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
    if (!session.shows(pause_prompt, 10s))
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
        ASSERT_TRUE(session.shows(pause_prompt, 10s, session.reported_up_to()))
            << "round " << round << ": no prompt after fg: " << visible(session.screen());
        ASSERT_TRUE(session.still_running_after(300ms)) << "round " << round;
        if (round == 1) {
            ASSERT_TRUE(stopped_by_ctrl_z(session)) << "round " << round;
        }
    }
    session.type("x");
    term::Report report;
    ASSERT_TRUE(session.next_report(report, 10s)) << visible(session.screen());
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
    ASSERT_TRUE(session.next_report(report, 10s)) << visible(session.screen());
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
        ASSERT_TRUE(session.next_report(report, 10s)) << "it went on in the background";
        EXPECT_TRUE(report.stopped() &&
                    (WSTOPSIG(report.status) == SIGTTOU || WSTOPSIG(report.status) == SIGTTIN))
            << "wait status " << report.status;
        EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
        EXPECT_EQ(session.screen().find(pause_prompt, bg_at), std::string::npos)
            << "wrote from the background: " << visible(session.screen().substr(bg_at));

        session.command(then);
        if (std::string_view(then) == "fg") {
            ASSERT_TRUE(session.shows(pause_prompt, 10s, session.reported_up_to()))
                << visible(session.screen());
            ASSERT_TRUE(session.still_running_after(300ms));
            session.type("x");
        }
        ASSERT_TRUE(session.next_report(report, 10s)) << visible(session.screen());
        if (std::string_view(then) == "fg")
            EXPECT_TRUE(report.exited_with(0)) << "wait status " << report.status;
        else
            EXPECT_TRUE(report.killed_by(SIGTERM)) << "wait status " << report.status;
        EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
    }
}

TEST_F(JobControl, EndedInTheBackgroundItStillGivesTheTerminalBack)
{
    // SIGSTOP cannot be caught, so the job stops with the terminal taken and
    // goes on waiting in the background.  Ended there, it must put the
    // terminal back without being stopped for trying.
    term::Session session;
    ASSERT_TRUE(waiting_at_the_pause(session));
    session.signal_foreground(SIGSTOP);
    term::Report report;
    ASSERT_TRUE(session.next_report(report, 10s)) << visible(session.screen());
    ASSERT_TRUE(report.stopped()) << "wait status " << report.status;
    session.command("bg");
    ASSERT_TRUE(session.still_running_after(300ms)) << visible(session.screen());
    session.command("kill 15");
    ASSERT_TRUE(session.next_report(report, 10s)) << visible(session.screen());
    EXPECT_TRUE(report.killed_by(SIGTERM)) << "wait status " << report.status;
    EXPECT_TRUE(report.settings_kept) << "the terminal's settings were changed";
}

// The screen as a person sees it: without the escape sequences that move
// the cursor or hide it, and with line ends as plain "\n".
std::string seen_on(std::string_view screen)
{
    std::string seen;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        const char c = screen[i];
        if (c == '\x1b' && i + 1 < screen.size() && screen[i + 1] == '[') {
            i += 2;
            while (i < screen.size() && !(screen[i] >= 0x40 && screen[i] <= 0x7e))
                ++i;
        } else if (c == '\x1b' && i + 1 < screen.size() && screen[i + 1] == ']') {
            while (i < screen.size() && screen[i] != '\a')
                ++i;
        } else if (c != '\r') {
            seen += c;
        }
    }
    return seen;
}

TEST(Triangle, CommandProcessorPauseAtAConsole)
{
    if (!windows_target)
        GTEST_SKIP() << "Windows only: elsewhere the pause is the program's own";
    // wine starts slowly; nothing here measures it.
    constexpr auto wine_limit = 60s;
    const std::string drawing = "  *\n ***\n*****\n";
    term::Session session;
    // The console reads keys as they come, so Enter is what a terminal
    // sends for it, a carriage return, typed once the console has taken the
    // terminal.
    ASSERT_TRUE(session.shows(prompt, wine_limit)) << visible(session.screen());
    ASSERT_TRUE(session.in_key_mode(wine_limit)) << "the console kept line mode";
    session.type("3\r");
    const auto drawn = [&] { return seen_on(session.screen()).find(drawing); };
    ASSERT_TRUE(session.shows("*****", wine_limit)) << visible(session.screen());
    ASSERT_NE(drawn(), std::string::npos) << visible(seen_on(session.screen()));

    // The words of PAUSE, whatever they are, follow the rows; and then it
    // waits for a key, well after it has said so.
    const auto words_shown = [&] {
        const std::string seen = seen_on(session.screen());
        const std::size_t after = drawn() + drawing.size();
        return seen.find_first_not_of(" \n", after) != std::string::npos;
    };
    for (auto waited = 0ms; !words_shown() && waited < wine_limit; waited += 100ms)
        ASSERT_TRUE(session.still_running_after(100ms)) << visible(session.screen());
    ASSERT_TRUE(words_shown()) << "nothing after the rows: " << visible(session.screen());
    ASSERT_TRUE(session.still_running_after(2s)) << "did not wait for a key";

    session.type("x");
    term::Report report;
    ASSERT_TRUE(session.next_report(report, wine_limit)) << visible(session.screen());
    EXPECT_TRUE(report.exited_with(0)) << "wait status " << report.status;
    const std::string seen = seen_on(session.screen());
    EXPECT_EQ(seen.find('*', drawn() + drawing.size()), std::string::npos)
        << "more than the rows was drawn: " << visible(seen);
}

// The pause's own prompt written to a reader that has gone: with SIGPIPE
// at its default the write ends the program, which must not have changed
// the terminal yet; with SIGPIPE ignored it is a write error like any other.
class PausePrompt : public AtATerminal<::testing::Test> {};

TEST_F(PausePrompt, ToAReaderGone)
{
    for (const int ignored : {0, SIGPIPE}) {
        SCOPED_TRACE(ignored != 0 ? "SIGPIPE ignored" : "SIGPIPE at its default");
        term::Start start;
        start.reader_gone = true;
        start.ignored = ignored;
        term::Session session(start);
        ASSERT_TRUE(session.shows("@reader-gone", 10s)) << visible(session.screen());
        session.type("0\n");
        if (ignored != 0) {
            ASSERT_TRUE(session.still_running_after(300ms)) << "did not wait for a key";
            session.type("x");
        }
        term::Report report;
        ASSERT_TRUE(session.next_report(report, 10s)) << visible(session.screen());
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
    }
}

} // namespace
