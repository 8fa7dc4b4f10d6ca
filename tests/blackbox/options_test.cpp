// Black-box tests of the command line: --help and --version are answered
// without drawing or pausing, and anything else is refused with one line.

#include "expect.h"
#include "needs.h"
#include "process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using namespace expect;
using needs::Need;
using expect::operator<<;

// What the help says differs from one system to another: how it is asked
// for, what the pause is there, and where to read more.
const std::string usage = windows_target ? "Usage: triangle [/? | -h | --help | --version]\n"
                                         : "Usage: triangle [-h | --help | --version]\n";
const char* const said_of_the_pause = windows_target
                                          ? "always ends with PAUSE"
                                          : "When both are one terminal it then waits for a key";
const char* const read_more = windows_target ? "README.txt" : "man triangle";
const std::string hint = windows_target ? "try 'triangle /?'" : "try 'triangle --help'";

// A height of 2 waits on standard input in each run, so a program that drew in spite of its
// arguments would show it in its output. TheEndOfOptionsAloneDraws relies on the same 2 for its
// drawing.
proc::Result run_with(const std::vector<std::string>& args)
{
    proc::Options options;
    options.start.args = args;
    options.input.text = "2\n";
    return proc::run(options);
}

// Every way to ask for the help prints it, and nothing else.
struct Asked {
    std::vector<std::string> args;
    const char* what;
};

class HelpRequests : public ::testing::TestWithParam<Asked> {};

TEST_P(HelpRequests, PrintTheUsage)
{
    const Asked& c = GetParam();
    const proc::Result run = run_with(c.args);
    // Texts are compared with POSIX line ends; run.out keeps the raw ones for the line-end check
    // further down.
    const std::string out = with_posix_line_ends(run.out);
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
    // Searching back from position 0 can match only at the very start, so 0 means the output
    // begins with the usage line.
    EXPECT_EQ(out.rfind(usage, 0), 0U) << visible(out);
    for (const char* mentioned :
         {"standard input", "--help", "--version", said_of_the_pause, read_more})
        EXPECT_NE(out.find(mentioned), std::string::npos)
            << "no " << mentioned << " in " << visible(out);
    EXPECT_TRUE(lines_end_as_the_system_does(run.out));
    EXPECT_EQ(run.err, "");
}

std::vector<Asked> help_requests()
{
    // With --version first and --help second, the usage is still what must come out.
    std::vector<Asked> all{
        {{"--help"}, "--help"}, {{"-h"}, "-h"}, {{"--version", "--help"}, "help with version"}};
    // Where the program is not the Windows one, refusals() lists this same argument as an unknown
    // one.
    if (windows_target)
        all.push_back({{"/?"}, "slash question mark"});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Options, HelpRequests, ::testing::ValuesIn(help_requests()),
                         case_name<Asked>);

TEST(Options, VersionPrintsTheVersion)
{
    const proc::Result run = run_with({"--version"});
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
    // The macro has to be a string literal, as it is joined to its neighbours when compiled. The
    // whole output is compared, so a prompt or a drawing around the version would fail.
    EXPECT_EQ(with_posix_line_ends(run.out), "triangle " TRIANGLE_TEST_VERSION "\n");
    EXPECT_TRUE(lines_end_as_the_system_does(run.out));
    EXPECT_EQ(run.err, "");
}

TEST(Options, TheEndOfOptionsAloneDraws)
{
    // With no operand after it, "--" is no reason to refuse: the height 2 is read from the input
    // and drawn.
    const proc::Result run = run_with({"--"});
    EXPECT_TRUE(run.exited_with(exit_status::done)) << run.describe();
    EXPECT_TRUE(drew(run, rows(2)));
}

// Anything else is refused, before the prompt, with one line on standard
// error that holds `said`, and status 2.
struct Refused {
    std::vector<std::string> args;
    // A part of the message is enough. An entry ending in "\n" also fixes where the message ends,
    // because nothing may follow its one newline.
    std::string said;
    const char* what;
};

class Refusals : public ::testing::TestWithParam<Refused> {};

TEST_P(Refusals, SayWhyInOneLine)
{
    const Refused& c = GetParam();
    const proc::Result run = run_with(c.args);
    const std::string err = with_posix_line_ends(run.err);
    EXPECT_TRUE(run.exited_with(exit_status::usage)) << run.describe();
    // The prompt goes to standard output, so an empty one shows that the refusal came first.
    EXPECT_EQ(run.out, "") << "no prompt, no drawing";
    EXPECT_EQ(err.rfind("triangle: ", 0), 0U) << visible(err);
    EXPECT_NE(err.find(c.said), std::string::npos) << visible(err);
    // The first newline must be the last character. For an empty err both sides would equal npos,
    // so it is the prefix check above that rules out silence.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line, " << visible(err);
    EXPECT_TRUE(lines_end_as_the_system_does(run.err));
}

std::vector<Refused> refusals()
{
    // "5" and "-3" must come back inside the suggested echo command. The control sequence is
    // passed as a real escape byte, but the message must spell it as the four characters \x1b. The
    // argument of 602 characters must be repeated whole, with the hint still after it.
    std::vector<Refused> all{
        {{"--frobnicate"}, "unknown argument '--frobnicate'; " + hint, "an unknown option"},
        {{"--help", "extra"}, "'extra'", "help with an operand"},
        {{"5"}, "'5'; give the height as input: echo 5 | triangle", "a height"},
        {{"-3"}, "echo -3 | triangle", "a negative height"},
        {{"\x1b[2J"}, "'\\x1b[2J'", "a terminal control sequence"},
        {{"--", "--help"},
         "unexpected argument '--help'; give the height as input\n",
         "help after the end of options"},
        {{"--", "-x"},
         "unexpected argument '-x'; give the height as input\n",
         "an option after the end of options"},
        {{"--" + std::string(600, 'x')},
         "unknown argument '--" + std::string(600, 'x') + "'; " + hint + "\n",
         "an argument longer than a message's buffer"}};
    if (!windows_target)
        all.push_back({{"/?"}, "unknown argument '/?'; " + hint, "slash question mark"});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Options, Refusals, ::testing::ValuesIn(refusals()), case_name<Refused>);

// The refusal a person meets most, a height given as an argument, fits one
// line of an 80-column terminal.
TEST(Options, AHeightAsAnArgumentIsRefusedWithinEightyColumns)
{
    const proc::Result run = run_with({"5"});
    const std::string err = with_posix_line_ends(run.err);
    // Fatal, because the length below is size() - 1, which is the width of the line only if the
    // single newline comes last: 81 bytes with the newline just fit.
    ASSERT_EQ(err.find('\n'), err.size() - 1) << visible(err);
    EXPECT_LE(err.size() - 1, 80U) << visible(err);
}

TEST(Options, HelpThatCannotBeWrittenIsAWriteError)
{
    NEEDS(Need::posix);
    proc::Options options;
    options.start.args = {"--help"};
    // Writes to /dev/full fail with ENOSPC, so the help is lost and the status must say so.
    options.output.sink = proc::Sink::dev_full;
    const proc::Result run = proc::run(options);
    EXPECT_TRUE(run.exited_with(exit_status::failed)) << run.describe();
    // Compared without converting line ends, since the test runs for POSIX programs only.
    EXPECT_EQ(run.err, "triangle: write error: " + words_for(ENOSPC) + "\n");
}

} // namespace
