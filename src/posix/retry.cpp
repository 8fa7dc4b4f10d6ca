#include "retry.h"

#include <sys/select.h>

fd_set only(int fd)
{
    fd_set set;
    FD_ZERO(&set);
    // Unsigned: one C library's FD_SET divides it by an unsigned size.
    FD_SET(static_cast<unsigned>(fd), &set);
    return set;
}

int wait_until_ready(int fd, Ready ready, int wait_ms)
{
    // select, not poll: poll refuses to watch more descriptors than the
    // limit on open files, which a sandbox may set to 0.  select has no
    // such limit, and the descriptors it is handed lie inside an fd_set.
    // Where select counts down what is left of the wait (Linux) a signal
    // does not start the wait anew.
    timeval limit{wait_ms / 1000, static_cast<suseconds_t>(wait_ms % 1000) * 1000};
    for (;;) {
        fd_set watched = only(fd);
        const int n = select(fd + 1, ready == Ready::to_read ? &watched : nullptr,
                             ready == Ready::to_write ? &watched : nullptr, nullptr,
                             wait_ms < 0 ? nullptr : &limit);
        if (n >= 0)
            return n > 0 ? 1 : 0;
        if (errno != EINTR)
            return -1;
    }
}
