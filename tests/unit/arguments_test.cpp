// In-process tests of what the command line asks for (src/options.cpp),
// apart from what is printed for it: that is the black-box suite's.

#include "options.h"

#include "naming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using naming::case_name;
using naming::operator<<;

struct Arguments {
    std::vector<const char*> words; // after the program's name
    Request::What asked;
    const char* word; // the word refused, or nullptr
    const char* what;
};

class Parse : public ::testing::TestWithParam<Arguments> {};

TEST_P(Parse, SaysWhatWasAsked)
{
    const Arguments& c = GetParam();
    std::vector<const char*> argv{"triangle"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    argv.push_back(nullptr);
    const Request request = parse_arguments(static_cast<int>(argv.size() - 1), argv.data());
    EXPECT_EQ(request.what, c.asked);
    EXPECT_EQ(request.word == nullptr ? std::string("(none)") : std::string(request.word),
              c.word == nullptr ? std::string("(none)") : std::string(c.word));
}

// The help is POSIX's words here (-h, --help), as the tests run on POSIX.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Parse,
    ::testing::Values(
        Arguments{{}, Request::draw, nullptr, "none"},
        Arguments{{"--"}, Request::draw, nullptr, "the end of options alone"},
        Arguments{{"--help"}, Request::help, nullptr, "--help"},
        Arguments{{"-h"}, Request::help, nullptr, "-h"},
        Arguments{{"--version"}, Request::version, nullptr, "--version"},
        Arguments{
            {"--version", "--help"}, Request::help, nullptr, "the help outweighs the version"},
        Arguments{{"--frobnicate"}, Request::unknown, "--frobnicate", "an unknown option"},
        Arguments{{"--help", "extra"}, Request::unknown, "extra", "a word after the help"},
        Arguments{{"5"}, Request::height_operand, "5", "a height"},
        Arguments{{"-3"}, Request::height_operand, "-3", "a negative height"},
        Arguments{{"+"}, Request::unknown, "+", "a sign alone"},
        Arguments{{"--", "--help"}, Request::operand, "--help", "the help after the end"},
        Arguments{{"--", "7"}, Request::height_operand, "7", "a height after the end"},
        Arguments{
            {"5", "--frobnicate"}, Request::height_operand, "5", "the first refused is named"}),
    case_name<Arguments>);

} // namespace
