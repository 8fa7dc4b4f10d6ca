#pragma once

// Waits until `fd` is ready for `events` (POLLIN or POLLOUT), for at most
// `wait_ms` milliseconds, or for as long as it takes when that is -1;
// false if it is not ready by then, or cannot become so.
bool wait_until_ready(int fd, short events, int wait_ms = -1);
