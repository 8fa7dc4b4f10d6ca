#pragma once

#include "line.h"
#include "system.h"

#include <cstdint>

// The triangle `height` rows high, drawn a row at a time, each row cut from
// the line and handed to the system in the cheapest way it has, and all of
// it out before the next row begins, so that a reader sees each row as soon
// as it is complete:
//
// - one window and one write, for a row that fits one;
// - its pieces, by a gather, for a row longer than a window;
// - its pieces' pages, where standard output takes them (a pipe, on
//   Linux), for a row long enough to be worth it: then the reader's copy out
//   of the pipe is the only copy.  Where the output refuses them, what is
//   left of that row is gathered, and every row after goes as the others
//   go.
//
// A call carries bytes of one row only.

// Row `r` of the triangle `height` rows high, counting from 0: height - 1 -
// r spaces, then 2r + 1 asterisks.  The apex is a single asterisk, and the
// base, the last row, starts in the first column.
constexpr line::Row row_of(int height, std::int64_t r)
{
    return {std::int64_t{height} - 1 - r, 2 * r + 1};
}

// The most spaces of any row of that triangle, the first's, and the most
// asterisks, the last's.
constexpr line::Row most_in_a_row(int height)
{
    return {row_of(height, 0).spaces, row_of(height, std::int64_t{height} - 1).stars};
}

class Rows {
public:
    // Draws all `height` rows, none where it is 0 or less; returns once all
    // have left the program.  Returns 0, or the error of the write that
    // failed, after which no more rows are written.
    int draw(int height);

    // The steps of a drawing, apart, for the in-process tests: gets ready
    // for the rows of a triangle `height` rows high; then writes one row,
    // any that lies within it, as draw does.
    void start(int height);
    int write(line::Row row);

private:
    int write_batch(Batch batch);
    int write_by_pieces(line::Row row);

    line::Line line_;
    // Static with the rows (system.h).
    Piece batch_[most_pieces];
    int pieces_per_call_;
    bool handing_pages_;
};
