#include "output.h"

#include "retry.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

// The fewest pieces writev takes on any POSIX system (the least IOV_MAX).
constexpr long least_iov_max = 16; // POSIX's _XOPEN_IOV_MAX

ssize_t write_or_writev(int fd, const iovec* piece, int count)
{
    return count == 1 ? write(fd, piece->iov_base, piece->iov_len) : writev(fd, piece, count);
}

// Hands `call` the first `count` pieces at `piece`, but no more than `most`
// bytes of them: the last piece handed is cut short for the call, if need
// be, and whole again after it.
template <class Call>
ssize_t call_at_most(Call call, int fd, iovec* piece, int count, std::size_t most)
{
    int whole = 0;
    std::size_t bytes = 0;
    for (; whole < count && piece[whole].iov_len <= most - bytes; ++whole)
        bytes += piece[whole].iov_len;
    if (whole == count || bytes == most)
        return call(fd, piece, whole);
    const std::size_t length = piece[whole].iov_len;
    piece[whole].iov_len = most - bytes;
    const ssize_t n = call(fd, piece, whole + 1);
    piece[whole].iov_len = length;
    return n;
}

// A socket that keeps each call apart as one message (a datagram or
// seqpacket socket) refuses a call larger than its send buffer as a whole,
// EMSGSIZE, and sends none of it.  Returns what the next call of the same
// bytes, the `count` pieces at `piece`, may carry, where the refused one
// carried at most `most`: half of what it was handed, and 0 when that was
// a single byte.
std::size_t halved(const iovec* piece, int count, std::size_t most)
{
    std::size_t asked = 0;
    for (int i = 0; i < count && asked < most; ++i)
        asked += piece[i].iov_len;
    return std::min(asked, most) / 2;
}

// The one loop, on the pieces as `call`, which takes them as writev does,
// takes them.  Nearly every call takes all it is given at once; the loop
// sees to the rest of a short one.  Made for each call and inlined where it
// is used, so that the usual write, of one piece, costs little more than
// the call: one loop for all, handed the call, costs a drawing 20000 rows
// high into /dev/null 3.2 to 3.6% more, where two identical builds differ
// by 0.6% (bench/compare).
//
// A message socket that refuses a call as too long is handed the same
// bytes in calls of half that size, and half again, until it takes them.
// Every other output is handed all there is, each call.
template <class Call>
[[gnu::always_inline]] inline int write_vectors(Call call, int fd, iovec*& piece, int& count)
{
    // The loop's own, written back once it ends.
    iovec* at = piece;
    int left = count;
    int error = 0;
    std::size_t most = SIZE_MAX; // bytes one call carries
    for (;;) {
        for (; left > 0 && at->iov_len == 0; ++at)
            --left;
        if (left == 0)
            break;
        const ssize_t n = retried(fd, Ready::to_write, [&] {
            return most == SIZE_MAX ? call(fd, at, left) : call_at_most(call, fd, at, left, most);
        });
        if (n < 0 && errno == EMSGSIZE) {
            most = halved(at, left, most);
            if (most > 0)
                continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        auto done = static_cast<std::size_t>(n);
        for (; left > 0 && done >= at->iov_len; ++at, --left)
            done -= at->iov_len;
        if (left > 0) {
            at->iov_base = static_cast<char*>(at->iov_base) + done;
            at->iov_len -= done;
        }
    }
    piece = at;
    count = left;
    return error;
}

// One piece, by write.
int write_to(int fd, const char* data, std::size_t size)
{
    iovec whole{const_cast<char*>(data), size};
    iovec* piece = &whole;
    int count = 1;
    // A lambda, not the function's address, so that the call is inlined.
    return write_vectors(
        [](int to, const iovec* pieces, int n) { return write_or_writev(to, pieces, n); }, fd,
        piece, count);
}

} // namespace

int write_all(WriteCall call, Piece*& piece, int& count)
{
    // Static (system.h).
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
