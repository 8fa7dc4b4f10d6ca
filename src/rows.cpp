#include "rows.h"

#include <algorithm>

namespace {

// Rows shorter than this are written even into an output that takes pages:
// each page handed over takes a slot of the pipe to itself however little
// of it is used, and a short row costs little to copy.  (Measured: as fast
// as writing below, as fast as handing pages above, at heights from 1000
// to 30000.)  It is a row's length, not a page's: with pages of 16 or 64
// KiB a row of it lies within part of a page, and is handed over as well.
constexpr std::int64_t pages_from = 4096; // measured, not a page size

// One call is handed a little over 64 MiB at the most: a batch of pieces,
// each a span and a line end at most.  A call of 2 GiB or more fails on a
// 32-bit system.
static_assert(most_pieces * (line::span + line_end_most) < std::size_t{1} << 31,
              "a call takes the whole batch");

} // namespace

void Rows::start(int height)
{
    line_.fill(height, line_end);
    // A system that takes fewer than the batch says so.
    pieces_per_call_ = std::min(gather_most(), most_pieces);
    handing_pages_ =
        line::widest(height) + static_cast<std::int64_t>(line_.end_size()) >= pages_from &&
        ready_output_for_pages();
}

int Rows::write(std::int64_t spaces, std::int64_t stars)
{
    const bool by_pages =
        handing_pages_ &&
        spaces + stars + static_cast<std::int64_t>(line_.end_size()) >= pages_from;
    if (line::Line::fits_window(spaces, stars) && !by_pages)
        return line_.write_window(spaces, stars, write_out);
    return write_by_pieces(spaces, stars);
}

// Writes the first `count` pieces of the batch: their pages handed over
// while the output takes them, or else gathered.  (A row handed by its
// pieces while pages are not is one too long for a window.)
int Rows::write_batch(int count)
{
    Piece* piece = batch_;
    if (handing_pages_) {
        const int error = hand_out_pages(piece, count);
        if (error != pages_refused)
            return error;
        // What is left of this row, and every row after, are written.
        handing_pages_ = false;
    }
    return write_out_gathered(piece, count);
}

int Rows::write_by_pieces(std::int64_t spaces, std::int64_t stars)
{
    line::Pieces pieces = line_.pieces(spaces, stars);
    const char* data = nullptr;
    std::size_t size = 0;
    int count = 0;
    while (pieces.next(data, size)) {
        if (count == pieces_per_call_) {
            if (const int error = write_batch(count); error != 0)
                return error;
            count = 0;
        }
        batch_[count++] = Piece{data, size};
    }
    return write_batch(count);
}
