#pragma once

#include "system.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// Every row is cut from one line, filled once before the first row, so that
// memory stays the same whatever the height.  The line has two regions, and
// a row goes out from one of them:
//
// - As a window, from the row region: spaces, then asterisks, with the
//   row's line end put just after its last asterisk for as long as one call
//   that copies the row takes, then taken away again.  One call a row, and
//   no byte copied by the program.  Only for a call that has copied the row
//   by the time it returns (write, WriteFile).
// - As pieces: a run of spaces from the row region, whose spaces never
//   change, and asterisks from the fixed region, with a line end that never
//   moves.  The bytes the pieces come from are never written again once
//   filled, so a piece can be handed to the system by reference: a pipe
//   that takes our pages may hold them long after the call, and no later
//   window can change what it holds.  Rows longer than a span take several.

namespace line {

// A row: its spaces, then its asterisks, then the line end.  In 64 bits,
// so that no count of a triangle's rows overflows, whatever its height.
struct Row {
    std::int64_t spaces;
    std::int64_t stars;
};

// The most spaces, and the most asterisks, one window or one piece holds:
// a row of up to that many of each goes in one call, and a longer one in
// pieces few enough that their calls cost nothing beside the bytes, while
// the line stays at 200 KiB of zeros until a drawing touches it.
constexpr std::size_t span = std::size_t{64} * 1024; // the widest row of 32768 rows fits

// Each region starts on a page of its own where pages are this small, so
// that a piece spans as few pages as it can: without, a drawing 30000 rows
// high into a pipe takes 3.0 to 3.6% longer, where two identical builds
// differ by 2% (bench/compare).  Where pages are larger, a page of the
// pieces may hold bytes of the row region too, whose asterisks change;
// that is harmless, as a pipe handed a page passes on only the bytes it
// was handed, never the rest of the page.
constexpr std::size_t smallest_page = 4096; // Linux's smallest page

// The pieces of a row, in order.
class Pieces {
public:
    // The next piece, or none once the row's line end has been handed out.
    std::optional<Piece> next();

private:
    friend class Line;
    Pieces(const char* spaces_end, const char* fixed_region, std::size_t end_size, Row row)
        : spaces_end_(spaces_end), fixed_region_(fixed_region), end_size_(end_size), left_(row)
    {
    }

    const char* spaces_end_;
    const char* fixed_region_;
    std::size_t end_size_;
    Row left_;           // what is still to be handed out of the row
    bool ended_ = false; // the last piece, with the line end, is out
};

// The line of one drawing, and its two regions.  Its 200 KiB are kept in
// static storage (system.h), where it is zeros, and costs memory only
// where a drawing touches it.
class Line {
public:
    // Fills the line for rows of up to `most` spaces and asterisks (no
    // more than a span of either is ever needed), each to end in `end`, of
    // line_end_most bytes at the most.  A line filled again starts anew.
    void fill(Row most, const char* end);

    // The line end's length.
    std::size_t end_size() const { return end_size_; }

    // Whether a row fits one window.
    static bool fits_window(Row row)
    {
        return row.spaces <= static_cast<std::int64_t>(span) &&
               row.stars <= static_cast<std::int64_t>(span);
    }

    // Hands `write` the row as one window and returns what `write` returns.
    // The row must fit.
    int write_window(Row row, int (*write)(const char*, std::size_t));

    // The row as pieces; the fixed region is filled the first time a row
    // needs it, which many drawings never do.
    Pieces pieces(Row row);

private:
    char* spaces_end() { return row_region_ + span; }
    char* fixed_end() { return fixed_region_ + span; }

    // The row region: a span of spaces, ending where a span of asterisks
    // begins, and room after those for a line end.  The spaces never
    // change; they serve the pieces too.
    alignas(smallest_page) char row_region_[2 * span + line_end_most];
    // The fixed region: a span of asterisks and the line end after it.
    alignas(smallest_page) char fixed_region_[span + line_end_most];
    char end_[line_end_most];
    std::size_t end_size_;
    std::size_t stars_needed_;
    bool fixed_filled_;
};

} // namespace line
