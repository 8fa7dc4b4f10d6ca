#pragma once

#include "line.h"
#include "system.h"

#include <cstdint>

// The rows of one drawing, each cut from the line and handed to the system
// in the cheapest way it has, and all of it out before the next row
// begins, so that a reader sees each row as soon as it is complete:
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
class Rows {
public:
    // Gets ready for the rows of a triangle `height` rows high: first, and
    // once for each drawing.
    void start(int height);

    // Writes one row, `spaces` spaces and `stars` asterisks and the line
    // end, and returns once all of it has left the program.  Returns 0, or
    // the error of the write that failed, after which no more rows are
    // written.
    int write(std::int64_t spaces, std::int64_t stars);

private:
    int write_batch(int count);
    int write_by_pieces(std::int64_t spaces, std::int64_t stars);

    line::Line line_;
    // Static with the rows (system.h).
    Piece batch_[most_pieces];
    int pieces_per_call_;
    bool handing_pages_;
};
