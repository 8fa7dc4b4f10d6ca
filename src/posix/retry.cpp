#include "retry.h"

#include <sys/select.h>

fd_set fd_set_of(int fd)
{
    fd_set set;
    FD_ZERO(&set);
    // Unsigned: one C library's FD_SET divides it by an unsigned size.
    FD_SET(static_cast<unsigned>(fd), &set);
    return set;
}

bool wait_until_ready(int fd, Ready ready)
{
    // select, not poll: poll refuses to watch more descriptors than the
    // limit on open files, which a sandbox may set to 0.  select has no
    // such limit, and the descriptors it is handed lie inside an fd_set.
    for (;;) {
        fd_set watched = fd_set_of(fd);
        const int n = select(fd + 1, ready == Ready::to_read ? &watched : nullptr,
                             ready == Ready::to_write ? &watched : nullptr, nullptr, nullptr);
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}
