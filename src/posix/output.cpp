#include "output.h"

#include "retry.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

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
// carried at most `most`, or all it was handed: half of that, and 0 when
// that was a single byte.
std::size_t halved(const iovec* piece, int count, std::optional<std::size_t> most)
{
    std::size_t asked = 0;
    for (int i = 0; i < count && !(most && asked >= *most); ++i)
        asked += piece[i].iov_len;
    return (most ? std::min(asked, *most) : asked) / 2;
}

// What is still to go of the pieces a loop was handed, from `at`, and the
// errno of the call that failed, or 0.
struct Vectors {
    iovec* at;
    int left;
    int error;
};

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
// Every other output is handed all there is, each call: no bound at all.
template <class Call>
[[gnu::always_inline]] inline Vectors write_vectors(Call call, int fd, iovec* at, int left)
{
    std::optional<std::size_t> most; // bytes one call carries
    for (;;) {
        for (; left > 0 && at->iov_len == 0; ++at)
            --left;
        if (left == 0)
            return {at, 0, 0};
        const ssize_t n = retry(fd, Ready::to_write, [&] {
            return most ? call_at_most(call, fd, at, left, *most) : call(fd, at, left);
        });
        if (n < 0 && errno == EMSGSIZE) {
            most = halved(at, left, most);
            if (*most > 0)
                continue;
        }
        if (n <= 0)
            return {at, left, n < 0 ? errno : EIO};
        auto done = static_cast<std::size_t>(n);
        for (; left > 0 && done >= at->iov_len; ++at, --left)
            done -= at->iov_len;
        if (left > 0) {
            at->iov_base = static_cast<char*>(at->iov_base) + done;
            at->iov_len -= done;
        }
    }
}

// One piece, by write.
int write_to(int fd, const char* data, std::size_t size)
{
    iovec whole{const_cast<char*>(data), size};
    // A lambda, not the function's address, so that the call is inlined.
    return write_vectors(
               [](int to, const iovec* pieces, int n) { return write_or_writev(to, pieces, n); },
               fd, &whole, 1)
        .error;
}

} // namespace

Handed write_all(WriteCall call, Batch batch)
{
    // Static (system.h).
    static iovec vectors[most_pieces];
    for (int i = 0; i < batch.count; ++i)
        vectors[i] = iovec{const_cast<char*>(batch.first[i].data), batch.first[i].size};
    const Vectors left = write_vectors(call, STDOUT_FILENO, vectors, batch.count);
    if (left.error == 0)
        return {Handed::done, 0, {batch.first + batch.count, 0}};
    // The piece the failed call stopped in, as far as it had gone.
    Piece* const at = batch.first + (left.at - vectors);
    *at = Piece{static_cast<const char*>(left.at->iov_base), left.at->iov_len};
    return {Handed::failed, left.error, {at, left.left}};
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

Handed write_out_gathered(Batch batch)
{
    return write_all(write_or_writev, batch);
}
