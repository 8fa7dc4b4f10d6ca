// Black-box tests of how the height is read: what is taken as the height,
// how much of the input is taken, and inputs that make the program wait.

#include "expect.h"
#include "needs.h"
#include "process.h"
#include "temporary.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace {

using namespace std::chrono_literals;
using namespace expect;
using needs::Need;
using expect::operator<<;

// The height drawn for each input.

struct Reading {
    std::string input;
    int height;
    const char* what;
};

class ReadRules : public ::testing::TestWithParam<Reading> {};

TEST_P(ReadRules, DrawsTheHeightRead)
{
    const Reading& c = GetParam();
    // Kept only up to a little past what is expected: a program that read
    // a far larger height is stopped there, not left to fill the memory.
    const std::size_t enough = prompt.size() + 2 * rows(c.height).size() + 4096;
    std::string out;
    proc::Options options;
    options.input.text = c.input;
    options.reader.consume = [&](std::string_view chunk) {
        out.append(chunk);
        return out.size() < enough;
    };
    proc::Result run = proc::run(options);
    run.out = out;
    EXPECT_TRUE(drew(run, rows(c.height))) << "input " << visible(c.input);
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
    EXPECT_EQ(run.err, "");
}

// One read takes 8 KiB at the most: the longer inputs go on past it.  A
// Ctrl-Z byte ends the input on Windows, as the end of a text file, and
// elsewhere ends the number as any other byte does: either way the same
// height.
INSTANTIATE_TEST_SUITE_P(
    Reading, ReadRules,
    ::testing::Values(
        Reading{" \n\n\t  3\n", 3, "white space and empty lines first"},
        Reading{"\v\f\r3\n", 3, "vertical tab, form feed and carriage return first"},
        Reading{"3", 3, "no line end"}, Reading{"+3\n", 3, "plus sign"},
        Reading{"007\n", 7, "leading zeros"}, Reading{"4.75\n", 4, "a fraction is left unread"},
        Reading{"3abc\n", 3, "letters after the number"},
        Reading{"2 5\n", 2, "only the first number"}, Reading{"0x10\n", 0, "not hexadecimal"},
        Reading{"0\n", 0, "zero"}, Reading{"-0\n", 0, "minus zero"},
        Reading{"-3\n", 0, "minus sign"}, Reading{"-2147483648\n", 0, "most negative int"},
        Reading{"-99999999999\n", 0, "below the range of int"},
        Reading{"- 3\n", 0, "a sign with no digits"}, Reading{"+ 3\n", 0, "a space after the sign"},
        Reading{"+-3\n", 0, "two signs"}, Reading{"abc\n", 0, "no integer"},
        Reading{"", 0, "no input at all"}, Reading{" \n\n ", 0, "input ends before a number"},
        Reading{std::string(10000, ' ') + "3\n", 3, "white space longer than a read"},
        Reading{std::string(8191, ' ') + "12\n", 12, "a number split between two reads"},
        Reading{std::string(10000, '0') + "3\n", 3, "leading zeros longer than a read"},
        Reading{"\x1a"
                "3\n",
                0, "Ctrl-Z before the number"},
        Reading{"2\x1a"
                "5\n",
                2, "Ctrl-Z after a digit"}),
    case_name<Reading>);

// A number beyond the range of int reads as its largest: the first row is
// then 2147483646 spaces and one asterisk, seen to its end.
TEST(Reading, AboveTheRangeOfIntIsTheLargestInt)
{
    const std::uint64_t first_row = INT_MAX + std::uint64_t{1};
    for (const char* input : {"2147483648\n", "99999999999\n"}) {
        StreamCheck check(INT_MAX, prompt.size() + first_row + 100);
        proc::Options options;
        options.input.text = input;
        options.reader.consume = std::ref(check);
        options.timeout = 300s;
        proc::run(options);
        EXPECT_EQ(check.failure(), "") << "input " << visible(input);
        EXPECT_GE(check.bytes_seen(), prompt.size() + first_row) << "input " << visible(input);
    }
}

TEST(Reading, PromptShowsBeforeTheRead)
{
    // The input is only written once output has arrived, so a prompt left
    // in a buffer would leave both sides waiting until the time-out.
    proc::Options options;
    options.input.text = "2\n";
    options.input.when = proc::Input::When::after_output;
    options.timeout = 20s;
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(drew(run, rows(2)));
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
}

// A parent may hand over its input non-blocking: a height that has not
// come yet is waited for, not taken for the end of the input; also where
// the program may open no descriptor, as in a sandbox.
class NonBlockingInput : public ::testing::TestWithParam<Started> {};

TEST_P(NonBlockingInput, IsWaitedFor)
{
    NEEDS(Need::posix);
    const Started& c = GetParam();
    proc::Options options;
    if (c.no_descriptors) {
        NEEDS(Need::no_descriptors);
        options.start.wrapper = proc::with_no_descriptors();
    }
    options.input.text = "3\n";
    options.input.nonblocking = true;
    options.input.when = proc::Input::When::once_waiting;
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(drew(run, rows(3)));
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
}

INSTANTIATE_TEST_SUITE_P(Reading, NonBlockingInput, ::testing::ValuesIn(ways_started),
                         case_name<Started>);

// A wait for a non-blocking input that cannot be made, as where a
// sandbox's filter refuses select, is not the end of the input: the height
// is not there to read, and that is said in one line, with status 1, after
// the prompt alone.  The words after the colon are the C library's.
struct WaitRefused {
    const char* error;
    const char* what;
};

class InputWaitRefused : public ::testing::TestWithParam<WaitRefused> {};

TEST_P(InputWaitRefused, IsSaid)
{
    const WaitRefused& c = GetParam();
    NEEDS(Need::posix, Need::refusing_calls);
    proc::Options options;
    options.start.wrapper = proc::refusing(c.error, "select");
    options.input.nonblocking = true;
    options.input.left_open = true;
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(exit_status::failed)) << run.describe();
    EXPECT_EQ(run.out, prompt);
    EXPECT_EQ(run.err.rfind("triangle: cannot read the input: ", 0), 0U) << visible(run.err);
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << visible(run.err);
}

INSTANTIATE_TEST_SUITE_P(Reading, InputWaitRefused,
                         ::testing::Values(WaitRefused{"ENOSYS", "no wait at all"},
                                           WaitRefused{"EPERM", "the wait not permitted"},
                                           WaitRefused{"ENOMEM", "no memory to wait"}),
                         case_name<WaitRefused>);

// A read that fails is no end of the input: the program says so in one
// line, in the C library's words for the error, after the prompt alone,
// and fails.  Each input here is one that a caller may hand over and that
// no read can take anything from.
struct Unreadable {
    int (*open)(const std::string& scratch); // the descriptor, close-on-exec; -1: none at all
    int error;
    const char* what;
};

int a_directory(const std::string& scratch)
{
    return open(scratch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
int write_only(const std::string& scratch)
{
    return open((scratch + "/file").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
}
int only_a_path(const std::string& scratch)
{
    return open(scratch.c_str(), O_PATH | O_CLOEXEC);
}
int an_epoll(const std::string&)
{
    return epoll_create1(EPOLL_CLOEXEC);
}
int none(const std::string&)
{
    return -1;
}

class UnreadableInput : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableInput, IsSaid)
{
    NEEDS(Need::posix);
    const Unreadable& c = GetParam();
    const temporary::Directory scratch;
    proc::Options options;
    options.input.descriptor = c.open(scratch.path());
    options.input.kind =
        options.input.descriptor >= 0 ? proc::Input::Kind::descriptor : proc::Input::Kind::closed;
    ASSERT_TRUE((options.input.descriptor < 0) == (c.open == none)) << std::strerror(errno);
    const proc::Result run = proc::run(options);
    if (options.input.descriptor >= 0)
        close(options.input.descriptor);
    EXPECT_TRUE(run.exited_with(exit_status::failed)) << run.describe();
    EXPECT_EQ(run.out, prompt);
    EXPECT_EQ(run.err, "triangle: cannot read the input: " + words_for(c.error) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Reading, UnreadableInput,
                         ::testing::Values(Unreadable{a_directory, EISDIR, "a directory"},
                                           Unreadable{write_only, EBADF, "a file open for writing"},
                                           Unreadable{only_a_path, EBADF, "a path alone"},
                                           Unreadable{an_epoll, EINVAL, "an epoll descriptor"},
                                           Unreadable{none, EBADF, "no descriptor 0"}),
                         case_name<Unreadable>);

// From a file, what follows the number is left for whoever reads next, as
// in `{ triangle; cat; } < file`: the offset is just past the number's
// last byte, or past what was taken before the byte that ended it, however
// far into the file it is.

struct Offset {
    std::string input;
    long long offset; // from where the input starts
    const char* what;
    long long starts_at = 0;
};

class SeekableInput : public ::testing::TestWithParam<Offset> {};

TEST_P(SeekableInput, IsLeftJustPastTheNumber)
{
    const Offset& c = GetParam();
    proc::Options options;
    options.input.text = c.input;
    options.input.kind = proc::Input::Kind::file;
    options.input.starts_at = c.starts_at;
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
    // On Windows the command processor's PAUSE then reads a key of its own
    // from the same input, one byte, where one is left.
    const auto taken_by_pause =
        windows_target && c.offset < static_cast<long long>(c.input.size()) ? 1 : 0;
    EXPECT_EQ(run.input_offset, c.starts_at + c.offset + taken_by_pause)
        << "input " << visible(c.input);
}

INSTANTIATE_TEST_SUITE_P(
    Reading, SeekableInput,
    ::testing::Values(Offset{"3 and the rest\nmore\n", 1, "a number and the rest"},
                      Offset{"  \n 42abc\n", 6, "white space first"},
                      Offset{std::string(9000, ' ') + "12 tail\n", 9002, "past the first read"},
                      Offset{"7", 1, "a number that ends the file"},
                      Offset{"abc\n", 0, "no number"}, Offset{"-x\n", 1, "a sign with no digits"},
                      Offset{"2\x1a"
                             "5\n",
                             1, "Ctrl-Z after a digit"},
                      // Past what 32 bits hold, signed or not.
                      Offset{"3 and the rest\n", 1, "a number past 4 GiB", (1LL << 32) + 5}),
    case_name<Offset>);

} // namespace
