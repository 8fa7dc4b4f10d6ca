// In-process tests of how a row leaves the program (src/rows.cpp), the
// choice every system shares: one window and one write; a gather of its
// pieces; or its pieces' pages, where the output takes them, and written as
// any row after the output refuses them.  Seen call by call, against an
// output that stands in for the system's (stand_in.h).

#include "rows.h"

#include "naming.h"
#include "stand_in.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using naming::case_name;
using naming::operator<<;
using stand_in::output;

constexpr auto span = static_cast<std::int64_t>(line::span);

// High enough that every row below can be cut from the line: it holds a
// whole span of spaces and of asterisks.
constexpr int tall = 3 * static_cast<int>(line::span);

struct Drawn {
    std::vector<std::pair<std::int64_t, std::int64_t>> rows; // spaces, stars
    bool takes_pages;
    int gather_most;
    int refuse_at;    // the call handing pages that refuses them, or -1
    int refuse_after; // the pieces that call takes first
    const char* calls;
    const char* what;
};

class RowCalls : public ::testing::TestWithParam<Drawn> {};

TEST_P(RowCalls, AreTheCheapestTheOutputTakes)
{
    const Drawn& c = GetParam();
    output = stand_in::Output{};
    output.takes_pages = c.takes_pages;
    output.gather_most = c.gather_most;
    output.refuse_at = c.refuse_at;
    output.refuse_after = c.refuse_after;
    static Rows rows; // as the program keeps it: more than a stack holds
    rows.start(tall);

    std::string drawn;
    std::string written;
    for (const auto& [spaces, stars] : c.rows) {
        const std::size_t before = output.calls.size();
        EXPECT_EQ(rows.write({spaces, stars}), 0);
        const std::string row = std::string(static_cast<std::size_t>(spaces), ' ') +
                                std::string(static_cast<std::size_t>(stars), '*') + "\n";
        std::string handed;
        for (std::size_t i = before; i < output.calls.size(); ++i)
            handed += output.calls[i].bytes;
        EXPECT_TRUE(handed == row) << "a row of " << spaces << " spaces and " << stars
                                   << " asterisks went as " << handed.size() << " other bytes";
    }
    EXPECT_EQ(stand_in::kinds(), c.calls);
    for (const stand_in::Call& call : output.calls)
        EXPECT_LE(call.pieces, c.gather_most) << "more pieces than one call takes";
}

// A row of 4096 bytes or more, with its line end, is worth handing over by
// its pages.  The pieces of a row: a span of spaces at most, then a span of
// asterisks at most, the last with the line end.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowCalls,
    ::testing::Values(
        Drawn{{{10, 21}}, true, 1024, -1, 0, "write", "a short row: one window"},
        Drawn{{{2000, 2095}}, true, 1024, -1, 0, "pages", "a row of 4096 bytes: its pages"},
        Drawn{{{2000, 2094}}, true, 1024, -1, 0, "write", "a row of 4095 bytes: one window"},
        Drawn{{{2000, 2095}},
              false,
              1024,
              -1,
              0,
              "write",
              "a row of 4096 bytes where the output takes no pages: one window"},
        Drawn{{{0, span + 1}}, false, 1024, -1, 0, "gather", "asterisks past a window: gathered"},
        Drawn{{{span + 1, 1}}, false, 1024, -1, 0, "gather", "spaces past a window: gathered"},
        Drawn{{{span, span}}, false, 1024, -1, 0, "write", "a whole span of each: one window"},
        Drawn{{{2 * span + 5, 1}}, true, 1024, -1, 0, "pages", "a long row: its pages"},
        Drawn{{{2 * span + 5, 1}},
              false,
              2,
              -1,
              0,
              "gather gather",
              "pieces past what one gather takes: two gathers"},
        Drawn{{{2000, 2095}, {3000, 3000}},
              true,
              1024,
              0,
              0,
              "gather write",
              "pages refused at once: this row gathered, the next written"},
        Drawn{{{0, span + 1}},
              true,
              1024,
              0,
              0,
              "gather",
              "pages refused at once, a row past a window: gathered"},
        Drawn{{{2 * span + 5, 1}, {2000, 2095}},
              true,
              2,
              1,
              0,
              "pages gather write",
              "pages refused at a row's second call: the rest gathered, the next row written"},
        Drawn{{{2 * span + 5, 1}},
              true,
              2,
              0,
              1,
              "pages gather gather",
              "pages refused partway through a call: the rest of it gathered"}),
    case_name<Drawn>);

} // namespace
