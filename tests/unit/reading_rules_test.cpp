// The reader of the height (src/height.cpp) against C++'s own stream: for
// generated inputs, each cut into reads at random points, the height read
// and where the input was left must be what `std::istringstream >> int`
// gives.  The reader runs in process, on an input of the test's own, which
// stands in for the system's standard input (stand_in.h).

#include "height.h"

#include "generated.h"
#include "naming.h"
#include "stand_in.h"
#include "stream_reads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>
#include <string>
#include <vector>

namespace {

using naming::visible;
using stand_in::input;
using Input = stand_in::Input;

// Pieces an input is made of: every white-space byte, and bytes that are
// not, NUL, Ctrl-Z and bytes above 0x7f among them; signs; digits, with
// leading zeros past a read of 8 KiB now and then; and the numbers at and
// just past the ends of int.
std::string piece(std::mt19937& random)
{
    static const char* const spaces[] = {" ", "\t", "\n", "\v", "\f", "\r"};
    static const char* const others[] = {"a", ".", "x", "\x80", "\xff", "\xa0", "\x1a", "\x1b"};
    static const char* const numbers[] = {"2147483647",  "2147483648",  "-2147483648",
                                          "-2147483649", "99999999999", "4294967296"};
    switch (generated::below(random, 7)) {
    case 0:
        return spaces[generated::below(random, 6)];
    case 1:
        return generated::below(random, 4) == 0
                   ? std::string(1, '\0')
                   : others[generated::below(random, sizeof others / sizeof *others)];
    case 2:
        return generated::below(random, 2) == 0 ? "+" : "-";
    case 3:
        return numbers[generated::below(random, sizeof numbers / sizeof *numbers)];
    case 4: {
        const std::size_t zeros =
            generated::below(random, 8) == 0 ? 8180 + generated::below(random, 30) : 0;
        std::string digits(zeros, '0');
        for (std::size_t n = 1 + generated::below(random, 12); n > 0; --n)
            digits += static_cast<char>('0' + generated::below(random, 10));
        return digits;
    }
    case 5:
        return std::string(generated::below(random, 9000), ' ');
    default:
        return std::to_string(generated::below(random, 100));
    }
}

TEST(ReadingRules, AgreeWithTheStreamOfCxx)
{
    const unsigned seed = generated::seed();
    SCOPED_TRACE(seeded::again(seed));
    std::mt19937 random(seed);
    generated::Budget budget(1000, 200000);
    while (budget.more()) {
        input = Input{};
        for (std::size_t n = generated::below(random, 6); n > 0; --n)
            input.text += piece(random);
        // Reads end at random points: anywhere, or next to a block's end.
        for (std::size_t n = generated::below(random, 5); n > 0 && !input.text.empty(); --n)
            input.cuts.push_back(1 + generated::below(random, input.text.size()));
        if (input.text.size() > 8192 && generated::below(random, 2) == 0)
            input.cuts.push_back(8191 + generated::below(random, 3));
        std::sort(input.cuts.begin(), input.cuts.end());

        const stream_reads::Oracle expected = stream_reads::height_of(input.text);
        const int height = read_height().value;
        ASSERT_EQ(height, expected.height) << "input " << visible(input.text.substr(0, 200))
                                           << " of " << input.text.size() << " bytes";
        ASSERT_EQ(input.at, expected.left_at) << "input " << visible(input.text.substr(0, 200))
                                              << " of " << input.text.size() << " bytes";
    }
    EXPECT_GE(budget.done(), 1000) << "too few cases";
}

// The reader asks for more only while the number has not ended: a number
// that ends a read, with the byte after it in the next, takes that read
// too, and no further one.
TEST(ReadingRules, ReadOnlyUntilTheByteAfterTheNumber)
{
    input = Input{};
    input.text = "12" + std::string(10, ' ') + "more";
    input.cuts = {2, 3, 8};
    EXPECT_EQ(read_height().value, 12);
    EXPECT_EQ(input.reads, 2U);
    EXPECT_EQ(input.at, 2U);
}

// A read that fails, or a wait for the input that cannot be made, is not
// its end: whatever came before it, no height is read, and the error is
// said.
TEST(ReadingRules, AFailedReadIsNoHeight)
{
    for (const char* before : {"", "  ", "12"}) {
        input = Input{};
        input.text = before;
        input.error = EIO;
        const Height height = read_height();
        EXPECT_EQ(height.error, EIO) << "after " << visible(before);
        EXPECT_EQ(height.value, 0) << "after " << visible(before);
    }
}

} // namespace
