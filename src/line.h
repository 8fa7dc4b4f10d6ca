#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Every row is made of pieces of one line: a block of spaces, then a block
// of asterisks and the system's line end.  The line is filled once, before
// the first row, so that memory stays the same whatever the height.  On
// POSIX it is never written again, so that a piece can be handed to the
// system by reference: a pipe may hold on to its pages long after the call.
// (On Windows, where every write copies, a row's line end moves within it:
// see rows_windows.cpp.)

namespace line {

constexpr std::size_t block = std::size_t{64} * 1024;

// In static storage, not on the stack, where any filter's stack limit must
// hold it.  Page-aligned, so that a piece spans as few pages as it can.
alignas(4096) inline char bytes[2 * block + 2];
inline char* const spaces_end = bytes + block;
inline char* const newline = bytes + 2 * block;
inline std::size_t end_size = 1;

// Fills as much of the line as the rows of a triangle `height` rows high
// take: the spaces of its first row and the asterisks of its last, and
// `end`, the line end, "\n" or "\r\n".
inline void fill(int height, const char* end)
{
    if (height <= 0)
        return;
    const auto most = static_cast<std::int64_t>(block);
    const auto spaces = static_cast<std::size_t>(std::min(std::int64_t{height} - 1, most));
    const auto stars = static_cast<std::size_t>(std::min(2 * std::int64_t{height} - 1, most));
    std::memset(spaces_end - spaces, ' ', spaces);
    std::memset(newline - stars, '*', stars);
    end_size = std::strlen(end);
    std::memcpy(newline, end, end_size);
}

// Hands `take` the pieces of a row in order, each as a pointer and a size,
// until it returns false; returns false then, true once all were taken.
// Runs longer than a block take several pieces.
template <class Take>
bool for_each_piece(std::int64_t spaces, std::int64_t stars, Take&& take)
{
    const auto whole = static_cast<std::int64_t>(block);
    for (; spaces > whole; spaces -= whole)
        if (!take(static_cast<const char*>(bytes), block))
            return false;
    if (spaces > 0 && !take(spaces_end - spaces, static_cast<std::size_t>(spaces)))
        return false;
    for (; stars > whole; stars -= whole)
        if (!take(static_cast<const char*>(spaces_end), block))
            return false;
    return take(newline - stars, static_cast<std::size_t>(stars) + end_size);
}

} // namespace line
