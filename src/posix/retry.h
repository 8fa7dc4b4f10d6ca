#pragma once

#include <sys/select.h>
#include <sys/types.h>

#include <cerrno>

// The one way this layer makes a call that reads or writes a descriptor,
// so that every caller keeps the same rules:
//
// - a call interrupted by a signal is made again;
// - a call that finds the descriptor non-blocking and not ready
//   (EAGAIN, or EWOULDBLOCK where that differs) waits until it is ready,
//   for at most `wait_ms` milliseconds (-1: as long as it takes, 0: not at
//   all), and is made again;
// - a wait that cannot be made (select refused, as by a sandbox's filter,
//   or ENOMEM) returns wait_refused, with the wait's errno: it is neither
//   the end of the input nor a descriptor that is not ready yet;
// - any other failure is returned, -1 with errno, and not tried again.
//
// What a call that moves nothing means is the caller's: the end of the
// input for a read, and EIO for a write (write_all, output.h).

// What a call waits for its descriptor to be ready for.
enum class Ready { to_read, to_write };

// The set of descriptors that select watches, holding `fd` alone, which
// lies inside an fd_set (below FD_SETSIZE).
fd_set only(int fd);

// Waits until `fd`, which lies inside an fd_set, is ready, for at most
// `wait_ms` milliseconds as above: 1 once it is, 0 if it is not by then,
// -1 with errno where the wait cannot be made.
int wait_until_ready(int fd, Ready ready, int wait_ms = -1);

constexpr ssize_t wait_refused = -2;

template <class Call>
ssize_t retried(int fd, Ready ready, Call call, int wait_ms = -1)
{
    for (;;) {
        const ssize_t n = call();
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_ms != 0) {
            const int why = errno;
            const int waited = wait_until_ready(fd, ready, wait_ms);
            if (waited > 0)
                continue;
            if (waited < 0)
                return wait_refused;
            errno = why;
        }
        return -1;
    }
}
