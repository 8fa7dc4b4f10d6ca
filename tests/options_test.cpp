// Black-box tests of the command line: --help and --version are answered
// without drawing or pausing, and anything else is refused with one line.

#include "expect.h"
#include "process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace expect;
using expect::operator<<;

// The four outcomes fix the exit status that is checked: 0 for help, version and drawing, 2 for
// refused. The write error tested further down is a 1, so a script can tell bad usage from failed
// output.
enum class Answer { help, version, refused, drawing };

// Filled by position in the table below. Only a refused case reads `said`, so the other rows leave
// it empty.
struct Arguments {
    std::vector<std::string> args;
    Answer answer;
    const char* said; // refused: what the line on standard error must hold
    const char* what;
};

class CommandLine : public ::testing::TestWithParam<Arguments> {};

TEST_P(CommandLine, AnswersOrRefuses)
{
    const Arguments& c = GetParam();
    proc::Options options;
    options.args = c.args;
    // Every case gets a valid height, so a program that wrongly went on past its arguments would
    // draw two rows and fail the checks on its output.
    options.input = "2\n";
    const proc::Result run = proc::run(options);
    const std::string out = with_posix_line_ends(run.out);
    switch (c.answer) {
    case Answer::help:
        EXPECT_TRUE(run.exited_with(0)) << c.what << ": " << run.describe();
        // rfind with position 0 can match only at the very start, so this is a prefix test: the
        // usage line must come first.
        EXPECT_EQ(out.rfind("Usage: triangle [--help | --version]\n", 0), 0U)
            << c.what << ": " << visible(out);
        for (const char* mentioned : {"standard input", "--help", "--version"})
            EXPECT_NE(out.find(mentioned), std::string::npos)
                << c.what << ": no " << mentioned << " in " << visible(out);
        EXPECT_NE(out.find(windows_target ? "README" : "man triangle"), std::string::npos)
            << c.what << ": where to read more: " << visible(out);
        EXPECT_EQ(run.err, "") << c.what;
        break;
    case Answer::version:
        EXPECT_TRUE(run.exited_with(0)) << c.what << ": " << run.describe();
        // The version macro must be a string literal, as it is joined to its neighbours at compile
        // time.
        EXPECT_EQ(out, "triangle " TRIANGLE_TEST_VERSION "\n") << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        break;
    case Answer::refused:
        EXPECT_TRUE(run.exited_with(2)) << c.what << ": " << run.describe();
        EXPECT_EQ(run.out, "") << c.what << ": no prompt, no drawing";
        EXPECT_EQ(run.err.rfind("triangle: ", 0), 0U) << c.what << ": " << visible(run.err);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.what << ": " << visible(run.err);
        // The first line feed must be the last byte, which allows one line and no more. With
        // nothing written both sides would be npos and agree; the prefix check above is what fails
        // then.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1)
            << c.what << ": one line, " << visible(run.err);
        break;
    case Answer::drawing:
        EXPECT_TRUE(run.exited_with(0)) << c.what << ": " << run.describe();
        EXPECT_TRUE(drew(run, rows(2))) << c.what;
        break;
    }
}

// The pairs settle precedence: help wins over an earlier --version, but an operand after --help is
// still refused, and after "--" even --help is an operand. The control sequence must come back as
// the visible text \x1b, so that the message cannot act on a terminal.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(
        Arguments{{"--help"}, Answer::help, "", "--help"},
        Arguments{{"-h"}, Answer::help, "", "-h"},
        Arguments{{"/?"},
                  windows_target ? Answer::help : Answer::refused,
                  "unknown argument '/?'; try 'triangle --help'",
                  "slash question mark"},
        Arguments{{"--version"}, Answer::version, "", "--version"},
        Arguments{{"--version", "--help"}, Answer::help, "", "help with version"},
        Arguments{{"--frobnicate"},
                  Answer::refused,
                  "unknown argument '--frobnicate'; try 'triangle --help'",
                  "an unknown option"},
        Arguments{{"--help", "extra"}, Answer::refused, "'extra'", "help with an operand"},
        Arguments{{"5"},
                  Answer::refused,
                  "'5': the height is read from standard input, as in: echo 5 | triangle",
                  "a height"},
        Arguments{{"-3"}, Answer::refused, "echo -3 | triangle", "a negative height"},
        Arguments{{"\x1b[2J"}, Answer::refused, "'\\x1b[2J'", "a terminal control sequence"},
        Arguments{{"--"}, Answer::drawing, "", "the end of the options alone"},
        Arguments{{"--", "--help"}, Answer::refused, "'--help'", "help after the end of options"}),
    case_name<Arguments>);

TEST(Options, HelpThatCannotBeWrittenIsAWriteError)
{
    if (windows_target)
        GTEST_SKIP() << "not on Windows: /dev/full is a POSIX device";
    proc::Options options;
    options.args = {"--help"};
    // Writes to /dev/full fail with ENOSPC, so an exit status of 0 here would mean that the
    // failure went unnoticed.
    options.sink = proc::Sink::dev_full;
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(1)) << run.describe();
    EXPECT_EQ(run.err, "triangle: write error: No space left on device\n");
}

} // namespace
