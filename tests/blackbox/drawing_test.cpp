// Black-box tests of the drawing: each runs the built program as a process
// and checks what it wrote, byte for byte, and how it ended.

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
    options.input.text = input;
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
    EXPECT_TRUE(run.exited_with(exit_status::done))
        << "input " << visible(c.input) << ": " << run.describe();
    EXPECT_EQ(run.err, "") << "input " << visible(c.input);
}

INSTANTIATE_TEST_SUITE_P(
    Drawing, SmallHeights,
    ::testing::Values(Drawing{"1\n", "*\n", "height 1"}, Drawing{"2\n", " *\n***\n", "height 2"},
                      Drawing{"3\n", "  *\n ***\n*****\n", "height 3"},
                      Drawing{"4\n", "   *\n  ***\n *****\n*******\n", "height 4"}),
    case_name<Drawing>);

TEST(Drawing, LargerHeightRowByRow)
{
    constexpr int height = 100;
    const proc::Result run = run_with("100\n");
    ASSERT_TRUE(run.exited_with(exit_status::done)) << run.describe();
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

TEST(Drawing, FlushesAtEveryRowEnd)
{
    // Each write arrives as a record of its own, so a row end that was not
    // followed by a flush shows up inside a record.
    proc::Options options;
    options.input.text = "30\n";
    options.output.sink = proc::Sink::records;
    const proc::Result run = proc::run(options);
    ASSERT_TRUE(run.exited_with(exit_status::done)) << run.describe();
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
