#include "pause.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iostream>
#include <iterator>

// There is no PAUSE in a POSIX shell, and handing the word to one would run
// whatever program of that name comes first on the PATH.  So the key is read
// here, straight from the terminal.

namespace {

// The terminal as we found it; the signal handler puts it back.
termios found;

constexpr int fatal_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void restore_and_die(int sig)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &found);
    std::signal(sig, SIG_DFL);
    // Blocked until this handler returns, then ends the program by the same
    // signal, so that whoever waits for us sees how it ended.
    std::raise(sig);
}

// One byte from the terminal, waiting at most `wait_ms` for it (-1: for ever).
bool next_byte(unsigned char& byte, int wait_ms)
{
    pollfd in{STDIN_FILENO, POLLIN, 0};
    for (;;) {
        const int ready = poll(&in, 1, wait_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        return got == 1;
    }
}

// Reads one key and every byte it sent, so that nothing of an arrow or
// function key's escape sequence, nor of a character beyond ASCII, is left
// for the shell.  The rest of a key arrives at once; `soon` only covers a
// slow line and keeps a lone Escape from waiting for ever.
void read_one_key()
{
    constexpr int soon = 50;
    unsigned char byte = 0;
    if (!next_byte(byte, -1))
        return;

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

} // namespace

void pause_console()
{
    // Nobody is there to press a key, and piped output stays clean.
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &found) != 0)
        return;

    struct sigaction before[std::size(fatal_signals)] = {};
    struct sigaction restoring = {};
    restoring.sa_handler = restore_and_die;
    sigemptyset(&restoring.sa_mask);
    for (std::size_t i = 0; i < std::size(fatal_signals); ++i) {
        sigaction(fatal_signals[i], nullptr, &before[i]);
        // A signal we were started with ignored stays ignored.
        if (before[i].sa_handler != SIG_IGN)
            sigaction(fatal_signals[i], &restoring, nullptr);
    }

    termios raw = found;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);

    std::cout << "Press any key to continue . . . " << std::flush;
    read_one_key();

    tcsetattr(STDIN_FILENO, TCSANOW, &found);
    for (std::size_t i = 0; i < std::size(fatal_signals); ++i)
        sigaction(fatal_signals[i], &before[i], nullptr);
    std::cout << '\n' << std::flush;
}
