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

std::int64_t length(line::Row row, std::size_t end_size)
{
    return row.spaces + row.stars + static_cast<std::int64_t>(end_size);
}

} // namespace

int Rows::draw(int height)
{
    start(height);
    for (int r = 0; r < height; ++r)
        if (const int error = write(row_of(height, r)); error != 0)
            return error;
    return 0;
}

void Rows::start(int height)
{
    line_.fill(most_in_a_row(height), line_end);
    // A system that takes fewer than the batch says so.
    pieces_per_call_ = std::min(gather_most(), most_pieces);
    // The last row is the longest.
    handing_pages_ =
        length(row_of(height, std::int64_t{height} - 1), line_.end_size()) >= pages_from &&
        ready_output_for_pages();
}

int Rows::write(line::Row row)
{
    const bool by_pages = handing_pages_ && length(row, line_.end_size()) >= pages_from;
    if (line::Line::fits_window(row) && !by_pages)
        return line_.write_window(row, write_out);
    return write_by_pieces(row);
}

// Writes the batch: its pages handed over while the output takes them, or
// else gathered.  (A row handed by its pieces while pages are not is one
// too long for a window.)
int Rows::write_batch(Batch batch)
{
    if (handing_pages_) {
        const Handed handed = hand_out_pages(batch);
        if (handed.outcome != Handed::pages_refused)
            return handed.outcome == Handed::failed ? handed.error : 0;
        // What is left of this row, and every row after, are written.
        handing_pages_ = false;
        batch = handed.left;
    }
    const Handed handed = write_out_gathered(batch);
    return handed.outcome == Handed::failed ? handed.error : 0;
}

int Rows::write_by_pieces(line::Row row)
{
    line::Pieces pieces = line_.pieces(row);
    int count = 0;
    while (const std::optional<Piece> piece = pieces.next()) {
        if (count == pieces_per_call_) {
            if (const int error = write_batch({batch_, count}); error != 0)
                return error;
            count = 0;
        }
        batch_[count++] = *piece;
    }
    return write_batch({batch_, count});
}
