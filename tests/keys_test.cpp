// In-process tests of where a key ends (src/keys.cpp): for each key, the
// bytes a terminal sends for it and then a byte typed after it, which must
// not be taken.

#include "keys.h"

#include <gtest/gtest.h>

#include "expect.h"

#include <cstddef>
#include <string>

namespace {

using namespace expect;
using expect::operator<<;

struct Sequence {
    std::string bytes; // the key, then a byte that is not part of it
    std::size_t length;
    const char* what;
};

class KeyBytes : public ::testing::TestWithParam<Sequence> {};

TEST_P(KeyBytes, TakesTheWholeKeyAndNoMore)
{
    const Sequence& c = GetParam();
    Key key;
    std::size_t taken = 0;
    for (const char byte : c.bytes) {
        ++taken;
        if (!key.wants_more(static_cast<unsigned char>(byte)))
            break;
    }
    EXPECT_EQ(taken, c.length) << c.what << ": " << visible(c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyBytes,
    ::testing::Values(Sequence{"xz", 1, "a letter"}, Sequence{"\rz", 1, "Enter"},
                      Sequence{"\x1b[Az", 3, "an arrow key"},
                      Sequence{"\x1b[1;5Cz", 6, "Ctrl and an arrow key"},
                      Sequence{"\x1b[15~z", 5, "F5"}, Sequence{"\x1bOPz", 3, "F1"},
                      Sequence{"\x1bO1;5Pz", 6, "Ctrl and F1 as SS3 with parameters"},
                      Sequence{"\x1b[[Az", 4, "F1 on the Linux console"},
                      Sequence{"\x1bxz", 2, "Alt and a letter"},
                      Sequence{"\x1b\x1b[Az", 4, "Alt and an arrow key in rxvt"},
                      Sequence{"\x1b\x1bOPz", 4, "Alt and F1 in rxvt"},
                      Sequence{"\x1b\x1b\x1bz", 3, "Escape three times"},
                      Sequence{"\xc3\xa9z", 2, "a letter of two bytes"},
                      Sequence{"\xe2\x82\xacz", 3, "a character of three bytes"},
                      Sequence{"\xf0\x9f\x98\x80z", 4, "a character of four bytes"},
                      Sequence{"\x1b\xc3\xa9z", 3, "Alt and a letter of two bytes"}),
    case_name<Sequence>);

// A lone Escape could be the start of any of them: only time tells.
TEST(Keys, ALoneEscapeWaitsForMore)
{
    Key key;
    EXPECT_TRUE(key.wants_more(0x1b));
}

} // namespace
