#include "pause.h"

#include <poll.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

// There is no PAUSE in a POSIX shell, and handing the word to one would run
// whatever program of that name comes first on the PATH.  So the key is read
// here, straight from the terminal.
//
// The terminal is changed only while the pause waits for the key.  Outside
// that wait every signal has the action we were started with, and Ctrl-C or
// Ctrl-Z do what they always do.  During it the signals that would end or
// stop the program are held: their handlers only note them, and once the
// terminal is as found again the signal noted is raised anew, so that it
// ends or stops the program by its own default action.

namespace {

// What ends the program, and Ctrl-Z.
constexpr int held_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
constexpr std::size_t held_count = sizeof held_signals / sizeof held_signals[0];

volatile std::sig_atomic_t caught = 0; // the signal noted during the wait, or 0
volatile std::sig_atomic_t continued = 0;

extern "C" void note_signal(int sig)
{
    if (sig == SIGCONT)
        continued = 1;
    else if (caught == 0 || caught == SIGTSTP)
        caught = sig; // ending the program outweighs stopping it
}

struct sigaction noting()
{
    struct sigaction action = {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    return action;
}

// A signal we were started with ignored, or blocked, is left so.
bool left_alone(int sig)
{
    struct sigaction action = {};
    sigset_t mask;
    sigaction(sig, nullptr, &action);
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    return action.sa_handler == SIG_IGN || sigismember(&mask, sig) == 1;
}

const char prompt[] = "Press any key to continue . . . ";

// The terminal as it was when we last took it.
termios found;

// Puts the terminal back as found.  A background process may do so too:
// with SIGTTOU blocked the terminal does not stop it for trying.
void give_back_terminal()
{
    sigset_t ttou;
    sigset_t before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    tcsetattr(STDIN_FILENO, TCSANOW, &found);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Line mode and echo off, and everything else that would keep a key from
// arriving whole: flow control (Ctrl-S, Ctrl-Q), the extended characters
// (Ctrl-V, Ctrl-O), an ignored carriage return and the stripping of the
// eighth bit.  The keys that send signals go on sending them.  False: the
// terminal is as it was.
bool take_terminal()
{
    if (tcgetattr(STDIN_FILENO, &found) != 0)
        return false;
    termios raw = found;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IGNCR | ISTRIP);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0)
        return true;
    const int why = errno;
    give_back_terminal(); // in case part of it took
    errno = why;
    return false;
}

// True once this process group has the terminal.  In the background it
// stops until brought back, as anything that uses the terminal from there is
// stopped: tcdrain draws SIGTTOU and changes nothing.  False: no stop came,
// as SIGTTOU is ignored or nobody can bring us back (an orphaned process
// group), so nobody can press a key for us.
bool wait_for_foreground()
{
    for (;;) {
        const pid_t foreground = tcgetpgrp(STDIN_FILENO);
        // -1: not our controlling terminal, which knows no background.
        if (foreground == -1 || foreground == getpgrp())
            return true;
        const int drained = tcdrain(STDIN_FILENO);
        if (drained != 0 && errno == EINTR)
            continue;
        if (drained != 0 || tcgetpgrp(STDIN_FILENO) != getpgrp())
            return false;
    }
}

// Writes `size` bytes of `text` whole; returns the errno of a failed write,
// or 0.
int write_whole(const char* text, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(STDOUT_FILENO, text, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// One byte from the terminal, waiting at most `wait_ms` for it.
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

// Reads one key whole from the terminal taken.  Our signals are let
// through only inside pselect, which waits for the first byte, so a signal
// is either noted there or stays pending: none comes between two steps.
// False: a signal was noted, or the terminal has gone.
bool read_key(const sigset_t& waiting_mask)
{
    for (;;) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(STDIN_FILENO, &ready);
        const int n = pselect(STDIN_FILENO + 1, &ready, nullptr, nullptr, nullptr, &waiting_mask);
        if (caught != 0)
            return false;
        if (n < 0 && errno == EINTR)
            continue;
        unsigned char byte = 0;
        const ssize_t got = n < 0 ? -1 : read(STDIN_FILENO, &byte, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got == 1)
            read_rest_of_key(byte);
        return got == 1;
    }
}

enum class Wait { key, again, cannot };

// The wait itself: the terminal taken, one key, the terminal given back.  A
// signal noted meanwhile acts only after that, by its default action: it
// ends the program here, or stops it until it is continued, and then the
// wait is to be started again.
Wait wait_for_key()
{
    sigset_t start_mask;
    sigset_t held;
    sigprocmask(SIG_SETMASK, nullptr, &start_mask);
    sigemptyset(&held);
    struct sigaction before[held_count] = {};
    bool ours[held_count] = {};
    for (std::size_t i = 0; i < held_count; ++i) {
        ours[i] = !left_alone(held_signals[i]);
        if (ours[i])
            sigaddset(&held, held_signals[i]);
    }
    // Blocked before a handler is in place, so that none runs until the
    // pause is ready to hear it.
    sigprocmask(SIG_BLOCK, &held, nullptr);
    const struct sigaction note = noting();
    for (std::size_t i = 0; i < held_count; ++i)
        if (ours[i])
            sigaction(held_signals[i], &note, &before[i]);

    caught = 0;
    bool key = false;
    bool again = false;
    if (take_terminal()) {
        key = read_key(start_mask);
        give_back_terminal();
    } else {
        // Stopped in the background and continued: see where we are now.
        again = errno == EINTR;
    }

    for (std::size_t i = 0; i < held_count; ++i)
        if (ours[i])
            sigaction(held_signals[i], &before[i], nullptr);
    const int sig = caught;
    continued = 0;
    if (sig != 0)
        std::raise(sig);
    sigprocmask(SIG_SETMASK, &start_mask, nullptr); // a signal noted acts here
    if (sig == SIGTSTP || again)
        return Wait::again;
    return key ? Wait::key : Wait::cannot;
}

} // namespace

int pause_console()
{
    // Nobody is there to press a key, and piped output stays clean.
    if (!isatty(STDIN_FILENO))
        return 0;

    // Tells whether a stop really happened: an orphaned process group is
    // refused one.  No SA_RESTART, so that a continued tcdrain returns.
    struct sigaction before_continue = {};
    const bool hears_continue = !left_alone(SIGCONT);
    if (hears_continue) {
        const struct sigaction note = noting();
        sigaction(SIGCONT, &note, &before_continue);
    }

    int error = 0;
    bool prompted = false;
    bool show_prompt = true;
    while (wait_for_foreground()) {
        // Written with the terminal as found, so that a signal the write
        // raises (SIGPIPE, SIGXFSZ) cannot leave it changed.
        if (show_prompt) {
            const int failed = write_whole(prompt, sizeof prompt - 1);
            error = error != 0 ? error : failed;
            prompted = true;
        }
        if (wait_for_key() != Wait::again)
            break;
        // Continued: the prompt again, as a shell brings a job back with
        // nothing but its name on the screen.
        show_prompt = continued != 0 || !hears_continue;
    }

    if (hears_continue)
        sigaction(SIGCONT, &before_continue, nullptr);
    if (prompted) {
        const int failed = write_whole("\n", 1);
        error = error != 0 ? error : failed;
    }
    return error;
}
