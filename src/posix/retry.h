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
//   as long as it takes, and is made again;
// - a wait that cannot be made (select refused, as by a sandbox's filter,
//   or ENOMEM) returns -1 with the wait's errno, a failure as any other:
//   it is neither the end of the input nor a descriptor not ready yet;
// - any other failure is returned, -1 with errno, and not tried again.
//
// What a call that moves nothing means is the caller's: the end of the
// input for a read, and EIO for a write (write_all, output.h).

// What a call waits for its descriptor to be ready for.
enum class Ready { to_read, to_write };

// The set of descriptors that select watches, holding `fd` alone, which
// lies inside an fd_set (below FD_SETSIZE).
fd_set fd_set_of(int fd);

// Waits until `fd`, which lies inside an fd_set, is ready, as long as it
// takes; false, with errno, where the wait cannot be made.
bool wait_until_ready(int fd, Ready ready);

// Makes `call`, a read or write of `fd`, and makes it again as the rules
// above say; returns what it returned last.
template <class Call>
ssize_t retry(int fd, Ready ready, Call call)
{
    for (;;) {
        const ssize_t n = call();
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(fd, ready))
            continue;
        return -1;
    }
}
