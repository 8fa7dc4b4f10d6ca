/*
 * Polls one descriptor until an event, a timeout or a failure ends the wait.
 */
#include "ready_posix.h"

#include <poll.h>

#include <cerrno>

bool wait_until_ready(int fd, short events, int wait_ms)
{
    pollfd watched{fd, events, 0};
    int ready = 0;
    while ((ready = poll(&watched, 1, wait_ms)) < 0 && errno == EINTR) {}
    return ready > 0;
}
