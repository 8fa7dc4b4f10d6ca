#include "keys.h"

#include "ready_posix.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

// One byte from the terminal, waiting at most `wait_ms` for it.
bool next_byte(unsigned char& byte, int wait_ms)
{
    for (;;) {
        if (!wait_until_ready(STDIN_FILENO, POLLIN, wait_ms))
            return false;
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return got == 1;
    }
}

} // namespace

// The rest of a key arrives at once; `soon` only covers a slow line, and
// keeps a lone Escape from waiting for ever.
void read_rest_of_key(unsigned char byte)
{
    constexpr int soon = 50;
    Key key;
    while (key.wants_more(byte) && next_byte(byte, soon)) {}
}
