#include "system.h"

#include "line.h"
#include "output.h"
#include "splice.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

// A row is one window and one write, except where it goes by its pieces:
// into a pipe that can take our pages, with splice_pieces, so that no byte
// of a long row is copied on its way in; and for a row longer than a
// window, with writev.  A call carries the pieces of one row only, and the
// row is all out before the next begins.

namespace {

// Rows shorter than this are written even into a pipe that takes pages:
// each spliced piece takes a slot of the pipe to itself however short it
// is, and a short row costs little to copy.  (Measured: as fast as writing
// below, as fast as splicing everything above, at heights from 1000 to
// 30000.)  It is a row's length, not a page's: with pages of 16 or 64 KiB
// a row of it lies within part of a page, and splices as well.
constexpr std::int64_t splice_from = 4096;

// The fewest pieces writev takes on any POSIX system (the least IOV_MAX).
constexpr long least_iov_max = 16;

// The most pieces one call takes: IOV_MAX, up to the batch a row keeps.
// The batch is static, as the line is: on the stack it would take more
// than some filters are given.
constexpr int batch_size = 1024;
iovec batch[batch_size];
// So one call is handed 64 MiB at the most: a batch of pieces, each a span
// and a line end at most.  A call of more than SSIZE_MAX bytes fails, and
// that is only 2 GiB on a 32-bit system.
static_assert(batch_size * (line::span + 2) <= SSIZE_MAX, "a call takes the whole batch");

// Whether a failed splice means that the pipe will not take our pages, but
// would take written bytes: it cannot be done here at all, or the kernel
// has no memory left to pin them.
bool cannot_splice(int error)
{
    return error == ENOSYS || error == EINVAL || error == EBADF || error == EPERM ||
           error == ENOMEM;
}

ssize_t splice_call(int, const iovec* piece, int count)
{
    return splice_pieces(piece, count);
}

// How a batch of pieces went: all out, or failed with `error`; or refused
// before any of it went, by a pipe that will take no page of any row.
struct Sent {
    int error = 0;
    bool refused = false;
};

// The rows of one drawing, and whether they still go into the pipe by their
// pages: so from the start where the pipe can take them, and no more once
// it has refused them.
class Rows {
public:
    explicit Rows(int height)
        : pieces_per_call_(
              static_cast<int>(std::clamp(sysconf(_SC_IOV_MAX), least_iov_max, long{batch_size}))),
          splicing_(false)
    {
        line_.fill(height, line_end);
        splicing_ = line::widest(height) + 1 >= splice_from && splice_ready();
    }

    int write(std::int64_t spaces, std::int64_t stars)
    {
        if (splicing_ && spaces + stars + 1 >= splice_from) {
            const Sent sent = write_by_pieces(spaces, stars, true);
            if (!sent.refused)
                return sent.error;
        }
        if (line::Line::fits_window(spaces, stars))
            return line_.write_window(spaces, stars, write_out);
        return write_by_pieces(spaces, stars, false).error;
    }

private:
    // Writes the first `count` pieces of the batch, by splice while the
    // pipe takes pages and `splice` asks for it, or else by writev.
    // `row_begins`: the batch is the row's first, so that if the pipe
    // refuses pages at once nothing of the row has gone yet.
    Sent write_batch(int count, bool splice, bool row_begins)
    {
        iovec* piece = batch;
        if (splice && splicing_) {
            const int error = write_all(splice_call, STDOUT_FILENO, piece, count);
            if (error == 0 || !cannot_splice(error))
                return {error};
            // This row, or what is left of it, and every row after are
            // written.
            splicing_ = false;
            if (row_begins && piece == batch)
                return {0, true};
        }
        return {write_all(write_pieces, STDOUT_FILENO, piece, count)};
    }

    Sent write_by_pieces(std::int64_t spaces, std::int64_t stars, bool splice)
    {
        line::Pieces pieces = line_.pieces(spaces, stars);
        const char* data = nullptr;
        std::size_t size = 0;
        int count = 0;
        bool row_begins = true;
        while (pieces.next(data, size)) {
            if (count == pieces_per_call_) {
                if (const Sent sent = write_batch(count, splice, row_begins);
                    sent.error != 0 || sent.refused)
                    return sent;
                count = 0;
                row_begins = false;
            }
            batch[count++] = iovec{const_cast<char*>(data), size};
        }
        return write_batch(count, splice, row_begins);
    }

    line::Line line_;
    int pieces_per_call_;
    bool splicing_;
};

// In static storage, with the line: more than a stack may hold.
std::optional<Rows> rows;

} // namespace

void start_rows(int height)
{
    rows.emplace(height);
}

int write_row(std::int64_t spaces, std::int64_t stars)
{
    return rows->write(spaces, stars);
}
