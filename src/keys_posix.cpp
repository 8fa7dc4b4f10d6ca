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

// Reads the rest of a key whose first byte is `byte`, so that nothing of an
// arrow or function key's escape sequence, nor of a character beyond ASCII,
// is left for the shell.  The rest of a key arrives at once; `soon` only
// covers a slow line and keeps a lone Escape from waiting for ever.
void read_rest_of_key(unsigned char byte)
{
    constexpr int soon = 50;
    if (byte == 0x1b) {
        if (!next_byte(byte, soon))
            return;
        if (byte == 'O') {
            next_byte(byte, soon);
        } else if (byte == '[') {
            // Parameter and intermediate bytes up to the final one; the
            // Linux console's F1 to F5 send a second '[' before theirs.
            if (!next_byte(byte, soon))
                return;
            if (byte == '[') {
                next_byte(byte, soon);
                return;
            }
            while (!(byte >= 0x40 && byte <= 0x7e) && next_byte(byte, soon)) {}
        }
        return;
    }

    int continuation = 0;
    if ((byte & 0xe0) == 0xc0)
        continuation = 1;
    else if ((byte & 0xf0) == 0xe0)
        continuation = 2;
    else if ((byte & 0xf8) == 0xf0)
        continuation = 3;
    while (continuation-- > 0 && next_byte(byte, soon)) {}
}
