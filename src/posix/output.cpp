#include "output.h"

#include "retry.h"
#include "system.h"

#include <unistd.h>

ssize_t write_pieces(int fd, const iovec* piece, int count)
{
    return count == 1 ? write(fd, piece->iov_base, piece->iov_len) : writev(fd, piece, count);
}

int write_all(WriteCall call, int fd, iovec*& piece, int& count)
{
    for (;;) {
        for (; count > 0 && piece->iov_len == 0; ++piece)
            --count;
        if (count == 0)
            return 0;
        const ssize_t n = retried(fd, Ready::to_write, [&] { return call(fd, piece, count); });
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
    // than the call.  The loop sees to the rest of a short one.
    const ssize_t n = retried(fd, Ready::to_write, [&] { return write(fd, data, size); });
    if (n == static_cast<ssize_t>(size))
        return 0;
    if (n < 0)
        return errno;
    if (n == 0)
        return EIO;
    iovec rest{const_cast<char*>(data) + n, size - static_cast<std::size_t>(n)};
    iovec* piece = &rest;
    int count = 1;
    return write_all(write_pieces, fd, piece, count);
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
