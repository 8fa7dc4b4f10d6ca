#include "rows.h"

#include "line.h"
#include "splice.h"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

// A row goes out with one call for all its pieces where the call takes
// them all: writev, or, into a pipe that can take our pages, splice_pieces,
// so that no byte of a long row is copied on its way in.  A call carries the
// pieces of one row only, and the row is all out before the next begins.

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

// Whether a failed splice means that it cannot be done here at all.
bool cannot_splice(int error)
{
    return error == ENOSYS || error == EINVAL || error == EBADF || error == EPERM;
}

// Waits until standard output, left non-blocking by whoever handed it
// over, has room again.
bool wait_for_room()
{
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    int ready = 0;
    while ((ready = poll(&out, 1, -1)) < 0 && errno == EINTR) {}
    return ready > 0;
}

// Sends `count` pieces, all of them, by splice or by writev; returns 0 or
// the errno of the call that failed.  A call that stops short (the pipe is
// full, or a stop came) is followed by one for the rest.
int send(iovec* piece, int count, bool splice)
{
    while (count > 0) {
        const ssize_t n =
            splice ? splice_pieces(piece, count) : writev(STDOUT_FILENO, piece, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_for_room())
            continue;
        if (n < 0 && splice && cannot_splice(errno)) {
            // Nothing of this call went: the rest, and every row after, is
            // written instead.
            splicing = splice = false;
            continue;
        }
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        auto done = static_cast<std::size_t>(n);
        for (; count > 0 && done >= piece->iov_len; ++piece, --count)
            done -= piece->iov_len;
        if (count > 0) {
            piece->iov_base = static_cast<char*>(piece->iov_base) + done;
            piece->iov_len -= done;
        }
    }
    return 0;
}

} // namespace

void start_rows(int height)
{
    line::fill(height, "\n");
    pieces_per_call = static_cast<int>(std::clamp(sysconf(_SC_IOV_MAX), 16L, long{batch_size}));
    // The last row is the longest: 2 * height - 1 asterisks and a newline.
    if (2 * std::int64_t{height} >= splice_from)
        splicing = splice_ready();
}

int write_row(std::int64_t spaces, std::int64_t stars)
{
    const bool splice = splicing && spaces + stars + 1 >= splice_from;
    int count = 0;
    int error = 0;
    line::for_each_piece(spaces, stars, [&](const char* data, std::size_t size) {
        if (count == pieces_per_call) {
            error = send(batch, count, splice && splicing);
            count = 0;
            if (error != 0)
                return false;
        }
        batch[count++] = iovec{const_cast<char*>(data), size};
        return true;
    });
    if (error == 0)
        error = send(batch, count, splice && splicing);
    return error;
}
