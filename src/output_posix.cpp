#include "output_posix.h"
#include "output.h"

#include "ready_posix.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

ssize_t write_pieces(int fd, const iovec* piece, int count)
{
    return count == 1 ? write(fd, piece->iov_base, piece->iov_len) : writev(fd, piece, count);
}

int send_all(Call call, int fd, iovec*& piece, int& count)
{
    for (;;) {
        for (; count > 0 && piece->iov_len == 0; ++piece)
            --count;
        if (count == 0)
            return 0;
        const ssize_t n = call(fd, piece, count);
        if (n < 0 && errno == EINTR)
            continue;
        // A descriptor left non-blocking by whoever handed it over.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(fd, POLLOUT))
            continue;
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
}

namespace {

int write_to(int fd, const char* data, std::size_t size)
{
    // Nearly every write takes all it is given at once: that costs no more
    // than the call.  The loop sees to the rest.
    const ssize_t n = write(fd, data, size);
    if (n == static_cast<ssize_t>(size))
        return 0;
    if (n == 0)
        return EIO;
    // A write that failed for good is not tried again.
    if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
        return errno;
    const std::size_t done = n > 0 ? static_cast<std::size_t>(n) : 0;
    iovec rest{const_cast<char*>(data) + done, size - done};
    iovec* piece = &rest;
    int count = 1;
    return send_all(write_pieces, fd, piece, count);
}

} // namespace

int write_out(const char* data, std::size_t size)
{
    return write_to(STDOUT_FILENO, data, size);
}

void write_err(const char* data, std::size_t size)
{
    static_cast<void>(write_to(STDERR_FILENO, data, size));
}
