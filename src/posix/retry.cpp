#include "retry.h"

#include <poll.h>

bool wait_until_ready(int fd, short events, int wait_ms)
{
    pollfd watched{fd, events, 0};
    int ready = 0;
    while ((ready = poll(&watched, 1, wait_ms)) < 0 && errno == EINTR) {}
    return ready > 0;
}
