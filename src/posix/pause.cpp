#include "system.h"

#include "keys.h"
#include "retry.h"
#include "settings.h"
#include "signals.h"

#include <fcntl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

// There is no PAUSE in a POSIX shell, and handing the word to one would run
// whatever program of that name comes first on the PATH.  So the key is read
// here, straight from the terminal.
//
// The pause is for a person who watched the drawing at a terminal and has
// yet to read it.  When the drawing went elsewhere, or nobody can press a
// key or interrupt the wait, there is nothing to wait for.
//
// The terminal is changed only while the pause waits for the key, and only
// from the foreground.  Outside that wait every signal has the action we
// were started with, and Ctrl-C or Ctrl-Z do what they always do.  During
// it every signal that would end or stop the program is held
// (signals.h), and once the terminal is as found again the signal
// noted is raised anew, so that it ends or stops the program by its own
// default action.

namespace {

const char prompt[] = "Press any key to continue . . . ";

// The terminal's settings as we found them when we last took it, and as we
// set them then.
termios settings_as_found;
termios settings_taken;

// Whether a failure says that the terminal has gone: hung up, or no longer
// a terminal.  Nobody is left there to mind, or to tell.
bool gone(int error)
{
    return error == EIO || error == ENOTTY || error == ENXIO;
}

// Writes the pause's own words to the terminal; one that has gone takes
// nothing, and that is no failure.
int write_to_terminal(const char* text, std::size_t size)
{
    const int error = write_out(text, size);
    return gone(error) ? 0 : error;
}

// Sets the terminal to `settings` in one call, with SIGTTOU's mask changed
// by `sigttou` (SIG_BLOCK, SIG_UNBLOCK) for that call alone, or left as it
// is (as_it_is).  Returns 0, or the call's errno.
constexpr int as_it_is = -1;
int set_terminal(const termios& settings, int sigttou)
{
    sigset_t ttou;
    sigset_t before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    if (sigttou != as_it_is)
        static_cast<void>(sigprocmask(sigttou, &ttou, &before)); // cannot fail
    const int why = tcsetattr(STDIN_FILENO, TCSANOW, &settings) == 0 ? 0 : errno;
    if (sigttou != as_it_is)
        static_cast<void>(sigprocmask(SIG_SETMASK, &before, nullptr)); // cannot fail
    return why;
}

// Sets the terminal to `settings`, from the background too: with SIGTTOU
// blocked the terminal does not stop us for trying.  Returns 0, or the
// errno of a failure that left the terminal there changed, unless it has
// gone.
int set_even_from_the_background(const termios& settings)
{
    int why = 0;
    while ((why = set_terminal(settings, SIG_BLOCK)) == EINTR) {}
    return gone(why) ? 0 : why;
}

// Puts the terminal back as found, if it is still as we set it.  SIGSTOP
// cannot be caught, so the terminal may be ours while we are stopped, and
// continued in the background: then it is put back from there, or the shell
// would be left with it.  A shell that set settings of its own meanwhile
// keeps them.  Returns as set_even_from_the_background does.
int give_back_terminal()
{
    termios now;
    if (read_settings(STDIN_FILENO, now) && same_settings(now, settings_taken))
        return set_even_from_the_background(settings_as_found);
    return 0;
}

// What taking the terminal came to: taken; again, as a signal came while
// it was being changed, and the wait is to begin anew; or cannot, as it is
// not to be had, with `settings_error` the errno of a failure that left it
// changed and could not be put back, or 0.
struct Taking {
    enum Outcome { taken, again, cannot } outcome;
    int settings_error;
};

// Line mode and echo off, and everything else that would keep a key from
// arriving whole: flow control (Ctrl-S, Ctrl-Q), the extended characters
// (Ctrl-V, Ctrl-O), an ignored carriage return and the stripping of the
// eighth bit.  The keys that send signals go on sending them.  SIGTTOU,
// held, is let through for the one call that changes the terminal: so a
// stop that left us in the background after we looked makes the call draw
// SIGTTOU and change nothing, and we stop for it once we hold nothing.
Taking take_terminal()
{
    if (!read_settings(STDIN_FILENO, settings_as_found))
        return {Taking::cannot, 0};
    settings_taken = settings_as_found;
    settings_taken.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    settings_taken.c_iflag &= ~static_cast<tcflag_t>(IXON | IGNCR | ISTRIP);
    settings_taken.c_cc[VMIN] = 1;
    settings_taken.c_cc[VTIME] = 0;

    const int why = set_terminal(settings_taken, signals::holds(SIGTTOU) ? SIG_UNBLOCK : as_it_is);
    if (why == 0) {
        // Success means only that some of it was taken: a terminal whose
        // owner has locked a setting keeps it, and says nothing.  What it
        // holds is what the give-back looks for, so that it is given back
        // exactly as found.  But SIGSTOP cannot be held: a stop between the
        // set and the look may let a shell set settings of its own, which
        // must not be taken for ours.  The continue that follows such a
        // stop is pending, and says so; where continues are not heard,
        // nothing would.  A terminal gone by now needs nothing back.
        termios held;
        if (signals::continue_is_heard() && read_settings(STDIN_FILENO, held) &&
            !signals::continue_pending())
            settings_taken = held;
        return {Taking::taken, 0};
    }
    if (why == EINTR)
        return {Taking::again, 0};
    // A call that failed partway may have changed some of it.
    termios now;
    int settings_error = 0;
    if (read_settings(STDIN_FILENO, now) && !same_settings(now, settings_as_found))
        settings_error = set_even_from_the_background(settings_as_found);
    return {Taking::cannot, settings_error};
}

bool in_foreground()
{
    return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// True once this process group has the terminal.  In the background it
// stops until brought back, as anything that uses the terminal from there is
// stopped: tcdrain draws SIGTTOU and changes nothing.  False: no stop came,
// as SIGTTOU is ignored or nobody can bring us back (an orphaned process
// group), so nobody can press a key for us; or the terminal is not our
// controlling terminal (a session of our own, or it has hung up), where no
// key can interrupt us either.
bool wait_for_foreground()
{
    for (;;) {
        const pid_t foreground = tcgetpgrp(STDIN_FILENO);
        if (foreground == getpgrp())
            return true;
        if (foreground == -1)
            return false;
        const int drained = tcdrain(STDIN_FILENO);
        if (drained != 0 && errno == EINTR)
            continue;
        if (drained != 0 || !in_foreground())
            return false;
    }
}

// The terminal opened anew for reading keys, non-blocking and ours alone:
// standard input's open file is shared with the shell and whoever else
// reads the terminal, whose reads would fail too were it made non-blocking.
// So a key that another reader takes between the wait and the read leaves
// the read nothing at once; a read that waited for the next key would wait
// with our signals held, deaf to Ctrl-C and Ctrl-Z, the terminal taken.
// Where it cannot be opened (no descriptor left, no /dev/tty), or lies
// beyond what select watches, standard input serves, and such a key is
// waited for.
int open_keys()
{
    const int keys = open("/dev/tty", O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (keys >= FD_SETSIZE) {
        static_cast<void>(close(keys));
        return STDIN_FILENO;
    }
    return keys >= 0 ? keys : STDIN_FILENO;
}

// Reads one byte from `keys` by the rules of retried, which waits at most
// `wait_ms` where the byte is not there yet.
ssize_t read_byte(int keys, unsigned char& byte, int wait_ms)
{
    return retried(
        keys, Ready::to_read, [&] { return read(keys, &byte, 1); }, wait_ms);
}

// One byte from the terminal, waiting at most `wait_ms` for it.
bool next_byte(int keys, unsigned char& byte, int wait_ms)
{
    return wait_until_ready(keys, Ready::to_read, wait_ms) && read_byte(keys, byte, wait_ms) == 1;
}

// Reads the rest of the key whose first byte, `byte`, has been read, so
// that none of it is left for whoever reads next.
void read_rest_of_key(int keys, unsigned char byte)
{
    // The rest of a key arrives at once: this only covers a slow line, and
    // keeps a lone Escape from waiting for ever.
    constexpr int soon_ms = 50; // far above a key's spread, far below a person's pace
    Key key;
    while (key.wants_more(byte) && next_byte(keys, byte, soon_ms)) {}
}

enum class Wait { key, again, cannot };

// Reads one key whole from the terminal taken, from `keys`.  Our signals
// are let through only inside pselect, which waits for the first byte, so
// a signal is either noted before it or stays pending until it: none is
// missed.  Again: a signal was noted, or we were continued after a stop
// that could not be caught (whoever stopped us may have changed the
// terminal meanwhile).  Cannot: the terminal has gone.
Wait read_key(int keys, const sigset_t& waiting_mask)
{
    for (;;) {
        if (signals::noted() != 0 || signals::continued())
            return Wait::again;
        fd_set ready = only(keys);
        const int n = pselect(keys + 1, &ready, nullptr, nullptr, nullptr, &waiting_mask);
        if (n < 0 && errno == EINTR)
            continue;
        // A byte someone else took first leaves nothing to read: then back to
        // the wait, where our signals are heard, not a wait of retried's.
        unsigned char byte = 0;
        const ssize_t got = n < 0 ? -1 : read_byte(keys, byte, 0);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (got != 1)
            return Wait::cannot;
        read_rest_of_key(keys, byte);
        return Wait::key;
    }
}

// The wait itself, with the signals held: the terminal taken, one key, the
// terminal given back.  Not after a continue that came since the prompt, or
// is pending, which may have followed a stop in which the shell took the
// terminal, nor from the background: the prompt, or the foreground, comes
// first then.  A signal noted meanwhile acts only after the terminal is
// given back, by its default action: it ends the program here, or stops it
// until it is continued, and the wait is to be started again then.  A
// failure to give the terminal back ends the pause: `settings_error` says
// why.
Wait wait_for_key(int keys, int& settings_error)
{
    sigset_t start_mask;
    static_cast<void>(sigprocmask(SIG_SETMASK, nullptr, &start_mask)); // cannot fail
    signals::hold(start_mask);

    Wait wait = Wait::again;
    if (!signals::continued() && in_foreground() && !signals::continue_pending()) {
        const Taking taking = take_terminal();
        if (taking.outcome == Taking::taken) {
            wait = read_key(keys, start_mask);
            settings_error = give_back_terminal();
        } else {
            wait = taking.outcome == Taking::again ? Wait::again : Wait::cannot;
            settings_error = taking.settings_error;
        }
    }

    signals::release();
    const int sig = signals::noted();
    if (sig != 0)
        static_cast<void>(std::raise(sig)); // cannot fail: the signal is valid
    // A signal noted acts here.
    static_cast<void>(sigprocmask(SIG_SETMASK, &start_mask, nullptr)); // cannot fail
    // Still here after a signal: it stopped us and we were continued, or
    // its default action here is to do nothing.
    if (settings_error != 0)
        return Wait::cannot;
    return sig != 0 ? Wait::again : wait;
}

// Whether standard input and output are one terminal: the same device, or
// both our controlling terminal, one of them perhaps opened as /dev/tty.
bool one_terminal()
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return false;
    struct stat in = {};
    struct stat out = {};
    if (fstat(STDIN_FILENO, &in) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
        in.st_rdev == out.st_rdev)
        return true;
    const pid_t session = tcgetsid(STDIN_FILENO);
    return session != -1 && session == tcgetsid(STDOUT_FILENO);
}

} // namespace

Paused pause_console()
{
    // Nobody is there to read the drawing and press a key: standard input or
    // output is not a terminal, or they are two terminals, where whoever
    // sees the drawing is not the one who would be asked for a key.  Piped
    // output stays clean.  (Nor when the terminal is not our controlling
    // one: see wait_for_foreground.)
    if (!one_terminal())
        return {};

    const int keys = open_keys();
    signals::hear_continue();
    int error = 0;
    int settings_error = 0;
    bool prompted = false;
    while (wait_for_foreground()) {
        // Once continued, the prompt again, as a shell brings a job back
        // with nothing but its name on the screen: a continue at any moment
        // from here on is heard, even one before the prompt is out.  Where
        // no continue can be heard, every new wait says it waits.  Written
        // with the terminal as found, so that a signal the write raises
        // cannot leave it changed.
        if (!prompted || signals::continued() || !signals::continue_is_heard()) {
            signals::forget_continue();
            const int failed = write_to_terminal(prompt, sizeof prompt - 1);
            error = error != 0 ? error : failed;
            prompted = true;
        }
        if (wait_for_key(keys, settings_error) != Wait::again)
            break;
    }

    signals::stop_hearing_continue();
    if (keys != STDIN_FILENO)
        static_cast<void>(close(keys));
    if (prompted) {
        const int failed = write_to_terminal(line_end, std::strlen(line_end));
        error = error != 0 ? error : failed;
    }
    return {error, settings_error};
}
