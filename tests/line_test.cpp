// In-process tests of the line every row is cut from (src/line.cpp), at the
// edges of its blocks: the pieces and the windows of a row hold exactly the
// row, and no window changes a byte that a piece was cut from.

#include "line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr auto block = static_cast<std::int64_t>(line::block);

// High enough that the line holds a whole block of spaces and of asterisks.
constexpr int tall = 3 * static_cast<int>(line::block);

std::string row(std::int64_t spaces, std::int64_t stars, const std::string& end)
{
    return std::string(static_cast<std::size_t>(spaces), ' ') +
           std::string(static_cast<std::size_t>(stars), '*') + end;
}

std::vector<std::pair<const char*, std::size_t>> pieces_of(std::int64_t spaces, std::int64_t stars)
{
    std::vector<std::pair<const char*, std::size_t>> all;
    line::Pieces pieces(spaces, stars);
    const char* data = nullptr;
    std::size_t size = 0;
    while (pieces.next(data, size))
        all.emplace_back(data, size);
    return all;
}

struct Row {
    std::int64_t spaces;
    std::int64_t stars;
    const char* what;
};

const Row at_the_edges[] = {
    {0, 1, "the apex alone"},
    {block - 1, 1, "spaces one short of a block"},
    {block, 1, "a block of spaces"},
    {block + 1, 1, "spaces one past a block"},
    {2 * block + 5, 3, "spaces past two blocks"},
    {0, block - 1, "asterisks one short of a block"},
    {0, block, "a block of asterisks"},
    {0, block + 1, "asterisks one past a block"},
    {7, 2 * block + 1, "asterisks past two blocks"},
    {block, block, "a block of each"},
};

TEST(Line, PiecesHoldExactlyTheRow)
{
    for (const char* end : {"\n", "\r\n"}) {
        line::fill(tall, end);
        for (const Row& c : at_the_edges) {
            std::string got;
            std::size_t count = 0;
            for (const auto& [data, size] : pieces_of(c.spaces, c.stars)) {
                EXPECT_LE(size, line::block + 2) << c.what;
                got.append(data, size);
                ++count;
            }
            EXPECT_EQ(got, row(c.spaces, c.stars, end)) << c.what;
            // A block at a time: the fewest calls a row can take.
            const auto blocks = [](std::int64_t n) { return (n + block - 1) / block; };
            EXPECT_EQ(count, static_cast<std::size_t>(blocks(c.spaces) + blocks(c.stars)))
                << c.what;
        }
    }
}

TEST(Line, WindowsHoldExactlyTheRow)
{
    for (const char* end : {"\n", "\r\n"}) {
        line::fill(tall, end);
        for (const Row& c : at_the_edges) {
            if (!line::fits_window(c.spaces, c.stars))
                continue;
            static std::string got;
            got.clear();
            const int result =
                line::send_window(c.spaces, c.stars, [](const char* data, std::size_t size) {
                    got.assign(data, size);
                    return 7;
                });
            EXPECT_EQ(result, 7) << c.what << ": what the send returns is returned";
            EXPECT_EQ(got, row(c.spaces, c.stars, end)) << c.what;
        }
    }
}

// A pipe may hold the pages of pieces handed to it long before, and its
// reader may read them while a later window is being sent: no window, of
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
    line::fill(tall, "\n");
    handed.clear();
    for (const Row& c : at_the_edges)
        for (const auto& [data, size] : pieces_of(c.spaces, c.stars))
            handed.emplace_back(data, std::string(data, size));
    changed_while_open = 0;
    for (std::int64_t stars = 1; stars <= block; stars += stars < 8 || stars > block - 8 ? 1 : 251)
        for (const std::int64_t spaces : {std::int64_t{0}, block / 2, block})
            line::send_window(spaces, stars, look_at_what_was_handed);
    EXPECT_EQ(changed_while_open, 0) << "pieces handed out changed while a window was open";
}

} // namespace
