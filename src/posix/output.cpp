#include "output.h"

#include "retry.h"

#include <unistd.h>

#include <algorithm>

namespace {

// The fewest pieces writev takes on any POSIX system (the least IOV_MAX).
constexpr long least_iov_max = 16; // POSIX's _XOPEN_IOV_MAX

ssize_t write_or_writev(int fd, const iovec* piece, int count)
{
    return count == 1 ? write(fd, piece->iov_base, piece->iov_len) : writev(fd, piece, count);
}

// The one loop, on the pieces as the calls take them.  Nearly every call
// takes all it is given at once; the loop sees to the rest of a short one.
int write_vectors(WriteCall call, int fd, iovec*& piece, int& count)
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

// One piece, by write.
int write_to(int fd, const char* data, std::size_t size)
{
    iovec whole{const_cast<char*>(data), size};
    iovec* piece = &whole;
    int count = 1;
    return write_vectors(write_or_writev, fd, piece, count);
}

} // namespace

int write_all(WriteCall call, Piece*& piece, int& count)
{
    // In static storage, as the rows' batch is.
    static iovec vectors[most_pieces];
    for (int i = 0; i < count; ++i)
        vectors[i] = iovec{const_cast<char*>(piece[i].data), piece[i].size};
    iovec* at = vectors;
    int left = count;
    const int error = write_vectors(call, STDOUT_FILENO, at, left);
    piece += at - vectors;
    count = left;
    if (left > 0)
        *piece = Piece{static_cast<const char*>(at->iov_base), at->iov_len};
    return error;
}

int write_out(const char* data, std::size_t size)
{
    return write_to(STDOUT_FILENO, data, size);
}

void write_err(const char* data, std::size_t size)
{
    static_cast<void>(write_to(STDERR_FILENO, data, size));
}

int gather_most()
{
    return static_cast<int>(
        std::clamp(sysconf(_SC_IOV_MAX), least_iov_max, static_cast<long>(most_pieces)));
}

int write_out_gathered(Piece*& piece, int& count)
{
    return write_all(write_or_writev, piece, count);
}
