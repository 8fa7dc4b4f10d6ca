#include "key_reading.h"

#include "keys.h"
#include "retry.h"

#include <unistd.h>

namespace {

// One byte from the terminal, waiting at most `wait_ms` for it.
bool next_byte(unsigned char& byte, int wait_ms)
{
    if (!wait_until_ready(STDIN_FILENO, Ready::to_read, wait_ms))
        return false;
    return retried(
               STDIN_FILENO, Ready::to_read, [&] { return read(STDIN_FILENO, &byte, 1); },
               wait_ms) == 1;
}

} // namespace

void read_rest_of_key(unsigned char byte)
{
    // The rest of a key arrives at once: this only covers a slow line, and
    // keeps a lone Escape from waiting for ever.
    constexpr int soon_ms = 50; // far above a key's spread, far below a person's pace
    Key key;
    while (key.wants_more(byte) && next_byte(byte, soon_ms)) {}
}
