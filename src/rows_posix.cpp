#include "rows.h"

#include "line.h"
#include "output.h"
#include "output_posix.h"
#include "splice.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

// A row is one window and one write, except where it goes by its pieces:
// into a pipe that can take our pages, with splice_pieces, so that no byte
// of a long row is copied on its way in; and for a row longer than a
// window, with writev.  A call carries the pieces of one row only, and the
// row is all out before the next begins.

namespace {

// Rows shorter than a page are written even into such a pipe: each
// spliced piece takes a slot of the pipe to itself however short it is, and
// a short row costs little to copy.  (Measured: as fast as writing below,
// as fast as splicing everything above, at heights from 1000 to 30000.)
constexpr std::int64_t splice_from = 4096;

bool splicing = false;

// The most pieces one call takes: IOV_MAX, up to the batch a row keeps.
// The batch is static, as the line is: on the stack it would take more
// than some filters are given.
constexpr int batch_size = 1024;
int pieces_per_call = 16;
iovec batch[batch_size];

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

// What send_pieces says when the pipe took none of the row's pages and
// will take none of any row's: the row is still to go, as written rows go.
constexpr int refused = -1;

// Sends the first `count` pieces of the batch, by splice or by writev.
// `row_begins`: the batch is the row's first, so that if the pipe refuses
// splicing at once nothing of the row has gone yet.
int send_batch(int count, bool splice, bool row_begins)
{
    iovec* piece = batch;
    if (splice) {
        const int error = send_all(splice_call, STDOUT_FILENO, piece, count);
        if (error == 0 || !cannot_splice(error))
            return error;
        // This row, or what is left of it, and every row after are written.
        splicing = false;
        if (row_begins && piece == batch)
            return refused;
    }
    return send_all(write_pieces, STDOUT_FILENO, piece, count);
}

int send_pieces(std::int64_t spaces, std::int64_t stars, bool splice)
{
    line::Pieces pieces(spaces, stars);
    const char* data = nullptr;
    std::size_t size = 0;
    int count = 0;
    bool row_begins = true;
    while (pieces.next(data, size)) {
        if (count == pieces_per_call) {
            if (const int error = send_batch(count, splice && splicing, row_begins); error != 0)
                return error;
            count = 0;
            row_begins = false;
        }
        batch[count++] = iovec{const_cast<char*>(data), size};
    }
    return send_batch(count, splice && splicing, row_begins);
}

} // namespace

void start_rows(int height)
{
    line::fill(height, "\n");
    pieces_per_call = static_cast<int>(std::clamp(sysconf(_SC_IOV_MAX), 16L, long{batch_size}));
    if (line::widest(height) + 1 >= splice_from)
        splicing = splice_ready();
}

int write_row(std::int64_t spaces, std::int64_t stars)
{
    if (splicing && spaces + stars + 1 >= splice_from) {
        const int error = send_pieces(spaces, stars, true);
        if (error != refused)
            return error;
    }
    if (line::fits_window(spaces, stars))
        return line::send_window(spaces, stars, write_out);
    return send_pieces(spaces, stars, false);
}
