// In-process tests of where a key ends (src/posix/keys.cpp): for each key, the
// bytes a terminal sends for it and then a byte typed after it, which must
// not be taken.

#include "keys.h"

#include "generated.h"
#include "naming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace {

using naming::case_name;
using naming::visible;
using naming::operator<<;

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
    EXPECT_EQ(taken, c.length) << visible(c.bytes);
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

// Where the key that `bytes` begin with ends, by the rules a terminal's keys
// follow, said afresh from those rules (keys.cpp), not from the decoder's
// states; past the end of `bytes` when they stop inside a key.
std::size_t key_length(std::string_view bytes)
{
    const auto at = [&](std::size_t i) {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0U;
    };
    const auto is_final = [](unsigned byte) { return byte >= 0x40 && byte <= 0x7e; };
    // A sequence's bytes from `i` on, up to and with its final byte.
    const auto through_final = [&](std::size_t i) {
        while (i < bytes.size() && !is_final(at(i)))
            ++i;
        return i + 1;
    };
    bool alt = false;
    for (std::size_t i = 0;;) {
        const unsigned byte = at(i);
        if (byte != 0x1b) {
            // A character of UTF-8, by its lead byte; any other byte alone.
            const std::size_t more = (byte & 0xe0) == 0xc0   ? 1
                                     : (byte & 0xf0) == 0xe0 ? 2
                                     : (byte & 0xf8) == 0xf0 ? 3
                                                             : 0;
            return i + 1 + more;
        }
        if (i + 1 >= bytes.size())
            return i + 1; // Escape, and then nothing more came
        const unsigned next = at(i + 1);
        if (next == '[' && at(i + 2) == '[' && i + 2 < bytes.size())
            return i + 4; // the Linux console's F1 to F5
        if (next == '[' || next == 'O')
            return through_final(i + 2);
        if (next == 0x1b && alt)
            return i + 2; // a third Escape
        alt = true;       // Escape and a key: Alt and that key
        ++i;
    }
}

// For any bytes, the decoder ends the key where the rules do, and never
// takes a byte past it.  The bytes are drawn mostly from those that begin,
// continue or end a key, so that long keys and their edges come up often.
TEST(Keys, EndWhereTheRulesSayForAnyBytes)
{
    const unsigned seed = generated::seed();
    SCOPED_TRACE(seeded::again(seed));
    std::mt19937 random(seed);
    static const unsigned char common[] = {0x1b, '[',  'O',  '1',  ';',  '5',  '~',  'A',
                                           'P',  'x',  ' ',  0x7e, 0x7f, 0x40, 0x3f, 0xc3,
                                           0xe2, 0xf0, 0x80, 0xa9, 0xf8, 0x00, 0x0d};
    generated::Budget budget(1000, 500000);
    while (budget.more()) {
        std::string bytes;
        for (std::size_t n = 1 + generated::below(random, 8); n > 0; --n)
            bytes += static_cast<char>(generated::below(random, 4) == 0
                                           ? generated::below(random, 256)
                                           : common[generated::below(random, sizeof common)]);
        Key key;
        std::size_t taken = 0;
        while (taken < bytes.size() && key.wants_more(static_cast<unsigned char>(bytes[taken++]))) {
        }
        ASSERT_EQ(taken, std::min(key_length(bytes), bytes.size())) << visible(bytes);
    }
}

// A lone Escape could be the start of any of them: only time tells.
TEST(Keys, ALoneEscapeWaitsForMore)
{
    Key key;
    EXPECT_TRUE(key.wants_more(0x1b));
}

} // namespace
