// Black-box tests of the drawing and of how the height is read: each runs
// the built program as a process and checks what it wrote, byte for byte,
// and how it ended.

#include "expect.h"
#include "process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;
using namespace expect;
using expect::operator<<;

proc::Result run_with(const std::string& input)
{
    proc::Options options;
    options.input = input;
    return proc::run(options);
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

} // namespace
