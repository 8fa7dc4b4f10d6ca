// In-process tests of the line every row is cut from (src/line.cpp), at the
// edges of its spans: the pieces and the windows of a row hold exactly the
// row, and no window changes a byte that a piece was cut from.  Each test
// has a line of its own, on the heap: a line is more than a stack holds.

#include "line.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr auto span = static_cast<std::int64_t>(line::span);

// High enough that the line holds a whole span of spaces and of asterisks.
constexpr int tall = 3 * static_cast<int>(line::span);

// A line of the test's own, filled for a triangle `height` rows high.
std::unique_ptr<line::Line> line_for(int height, const char* end)
{
    auto line = std::make_unique<line::Line>();
    line->fill(most_in_a_row(height), end);
    return line;
}

std::string row(std::int64_t spaces, std::int64_t stars, const std::string& end)
{
    return std::string(static_cast<std::size_t>(spaces), ' ') +
           std::string(static_cast<std::size_t>(stars), '*') + end;
}

std::vector<std::pair<const char*, std::size_t>> pieces_of(line::Line& line, std::int64_t spaces,
                                                           std::int64_t stars)
{
    std::vector<std::pair<const char*, std::size_t>> all;
    line::Pieces pieces = line.pieces({spaces, stars});
    while (const std::optional<Piece> piece = pieces.next())
        all.emplace_back(piece->data, piece->size);
    return all;
}

struct Row {
    std::int64_t spaces;
    std::int64_t stars;
    const char* what;
};

const Row at_the_edges[] = {
    {0, 1, "the apex alone"},
    {span - 1, 1, "spaces one short of a span"},
    {span, 1, "a span of spaces"},
    {span + 1, 1, "spaces one past a span"},
    {2 * span + 5, 3, "spaces past two spans"},
    {0, span - 1, "asterisks one short of a span"},
    {0, span, "a span of asterisks"},
    {0, span + 1, "asterisks one past a span"},
    {7, 2 * span + 1, "asterisks past two spans"},
    {span, span, "a span of each"},
};

TEST(Line, PiecesHoldExactlyTheRow)
{
    for (const char* end : {"\n", "\r\n"}) {
        const auto line = line_for(tall, end);
        for (const Row& c : at_the_edges) {
            std::string got;
            std::size_t count = 0;
            for (const auto& [data, size] : pieces_of(*line, c.spaces, c.stars)) {
                EXPECT_LE(size, line::span + 2) << c.what;
                got.append(data, size);
                ++count;
            }
            EXPECT_EQ(got, row(c.spaces, c.stars, end)) << c.what;
            // A span at a time: the fewest calls a row can take.
            const auto spans = [](std::int64_t n) { return (n + span - 1) / span; };
            EXPECT_EQ(count, static_cast<std::size_t>(spans(c.spaces) + spans(c.stars))) << c.what;
        }
    }
}

TEST(Line, WindowsHoldExactlyTheRow)
{
    for (const char* end : {"\n", "\r\n"}) {
        const auto line = line_for(tall, end);
        for (const Row& c : at_the_edges) {
            if (!line::Line::fits_window({c.spaces, c.stars}))
                continue;
            static std::string got;
            got.clear();
            const int result =
                line->write_window({c.spaces, c.stars}, [](const char* data, std::size_t size) {
                    got.assign(data, size);
                    return 7;
                });
            EXPECT_EQ(result, 7) << c.what << ": what the write returns is returned";
            EXPECT_EQ(got, row(c.spaces, c.stars, end)) << c.what;
        }
    }
}

// A line filled again is filled anew: for another height and another line
// end, every piece and window is of the new drawing, the fixed region's
// too, whatever the fill before left there.  The heights lie on both sides
// of the first whose base is wider than a span, and each fill's pieces are
// taken, so that the fixed region holds something for the next to undo.
TEST(Line, FilledAgainHoldsTheNewDrawing)
{
    struct Fill {
        int height;
        const char* end;
    };
    constexpr int widest_in_a_span = static_cast<int>(line::span / 2); // base 2 * h - 1
    const Fill fills[] = {{tall, "\r\n"},
                          {widest_in_a_span, "\n"},
                          {widest_in_a_span + 1, "\r\n"},
                          {5, "\n"},
                          {tall, "\n"},
                          {3, "\r\n"}};
    const auto line = std::make_unique<line::Line>();
    for (const Fill& fill : fills) {
        line->fill(most_in_a_row(fill.height), fill.end);
        const std::string what = "filled again for height " + std::to_string(fill.height) +
                                 (fill.end[1] != '\0' ? " and \\r\\n" : " and \\n");
        for (const int r : {0, 1, fill.height / 2, fill.height - 2, fill.height - 1}) {
            const auto [spaces, stars] = row_of(fill.height, r);
            const std::string expected = row(spaces, stars, fill.end);
            std::string got;
            for (const auto& [data, size] : pieces_of(*line, spaces, stars))
                got.append(data, size);
            EXPECT_TRUE(got == expected) << what << ": the pieces of row " << r << " differ";
            if (!line::Line::fits_window({spaces, stars}))
                continue;
            static std::string window;
            line->write_window({spaces, stars}, [](const char* data, std::size_t size) {
                window.assign(data, size);
                return 0;
            });
            EXPECT_TRUE(window == expected) << what << ": the window of row " << r << " differs";
        }
    }
}

// A pipe may hold the pages of pieces handed to it long before, and its
// reader may read them while a later window is being written: no window, of
// any width, may change their bytes while it is open.
std::vector<std::pair<const char*, std::string>> handed;
int changed_while_open = 0;

int look_at_what_was_handed(const char*, std::size_t)
{
    for (const auto& [data, bytes] : handed)
        if (std::string(data, bytes.size()) != bytes)
            ++changed_while_open;
    return 0;
}

TEST(Line, WindowsNeverChangeWhatPiecesAreCutFrom)
{
    const auto line = line_for(tall, "\n");
    handed.clear();
    for (const Row& c : at_the_edges)
        for (const auto& [data, size] : pieces_of(*line, c.spaces, c.stars))
            handed.emplace_back(data, std::string(data, size));
    changed_while_open = 0;
    for (std::int64_t stars = 1; stars <= span; stars += stars < 8 || stars > span - 8 ? 1 : 251)
        for (const std::int64_t spaces : {std::int64_t{0}, span / 2, span})
            line->write_window({spaces, stars}, look_at_what_was_handed);
    EXPECT_EQ(changed_while_open, 0) << "pieces handed out changed while a window was open";
}

} // namespace

namespace {

// Two lines are two: each holds its own rows, whatever the other holds.
TEST(Line, TwoLinesAreApart)
{
    const auto unix_like = line_for(5, "\n");
    const auto windows_like = line_for(5, "\r\n");
    static std::string got;
    const auto keep = [](const char* data, std::size_t size) {
        got.assign(data, size);
        return 0;
    };
    windows_like->write_window({2, 5}, keep);
    EXPECT_EQ(got, row(2, 5, "\r\n"));
    unix_like->write_window({2, 5}, keep);
    EXPECT_EQ(got, row(2, 5, "\n"));
}

} // namespace
