#include "terminal.h"

#include "settings.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

// Taking the terminal for the pause's key, and giving it back exactly as
// found (terminal.h says when each is done).

namespace {

constexpr char cannot_set[] = "cannot set the terminal to read a key";
constexpr char cannot_give_back[] = "cannot give the terminal back its settings";

// Sets the terminal to `settings` in one call.  Returns 0, or the call's
// errno.
int set_terminal(const termios& settings)
{
    return tcsetattr(STDIN_FILENO, TCSANOW, &settings) == 0 ? 0 : errno;
}

// The same with SIGTTOU's mask changed by `how` (SIG_BLOCK, SIG_UNBLOCK)
// for that call alone.
int set_terminal_with_sigttou(const termios& settings, int how)
{
    sigset_t ttou;
    sigset_t before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    static_cast<void>(sigprocmask(how, &ttou, &before)); // cannot fail
    const int why = set_terminal(settings);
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
    while ((why = set_terminal_with_sigttou(settings, SIG_BLOCK)) == EINTR) {}
    return terminal_gone(why) ? 0 : why;
}

Outcome failure(const char* what, int error)
{
    return {Outcome::failed, {what, error}};
}

} // namespace

bool terminal_gone(int error)
{
    return error == EIO || error == ENOTTY || error == ENXIO;
}

bool one_terminal(int a, int b)
{
    if (!isatty(a) || !isatty(b))
        return false;
    struct stat at_a = {};
    struct stat at_b = {};
    if (fstat(a, &at_a) == 0 && fstat(b, &at_b) == 0 && at_a.st_rdev == at_b.st_rdev)
        return true;
    const pid_t session = tcgetsid(a);
    return session != -1 && session == tcgetsid(b);
}

bool in_foreground()
{
    return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// In the background it stops until brought back, as anything that uses
// the terminal from there is stopped: tcdrain draws SIGTTOU and changes
// nothing.  False: no stop came, as SIGTTOU is ignored or nobody can bring
// us back (an orphaned process group), so nobody can press a key for us;
// or the terminal is not our controlling terminal (a session of our own,
// or it has hung up), where no key can interrupt us either.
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

// Line mode and echo off, and everything else that would keep a key from
// arriving whole: flow control (Ctrl-S, Ctrl-Q), the extended characters
// (Ctrl-V, Ctrl-O), an ignored carriage return and the stripping of the
// eighth bit.  The keys that send signals go on sending them.  SIGTTOU,
// held, is let through for the one call that changes the terminal: so a
// stop that left us in the background after we looked makes the call draw
// SIGTTOU and change nothing, and we stop for it once we hold nothing.
TakenTerminal::TakenTerminal(const signals::Held& held, const signals::Continues& continues,
                             Outcome& outcome)
    : outcome_(outcome)
{
    if (!read_settings(STDIN_FILENO, found_)) {
        outcome_ = terminal_gone(errno) ? Outcome{Outcome::gone} : failure(cannot_set, errno);
        return;
    }
    asked_ = found_;
    asked_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    asked_.c_iflag &= ~static_cast<tcflag_t>(IXON | IGNCR | ISTRIP);
    asked_.c_cc[VMIN] = 1;
    asked_.c_cc[VTIME] = 0;

    const int why =
        held.holds(SIGTTOU) ? set_terminal_with_sigttou(asked_, SIG_UNBLOCK) : set_terminal(asked_);
    if (why == 0) {
        // Success means only that some of it was taken: what the terminal
        // holds now is what it kept, where that is what a lock makes of the
        // change.  But a stop between the set and the look (one that cannot
        // be held, signals.h) may let a shell set settings of its own, which
        // must not be taken for ours: the continue that follows such a stop
        // is pending, where continues are heard, and says so.  A terminal
        // gone by now needs nothing back.
        taken_ = true;
        termios now;
        kept_known_ = read_settings(STDIN_FILENO, now) && !continues.pending() &&
                      taken_in_part(now, found_, asked_);
        if (kept_known_)
            kept_ = now;
        outcome_ = {Outcome::done};
        return;
    }
    if (why == EINTR) {
        outcome_ = {Outcome::again};
        return;
    }
    // A call that failed partway may have changed some of it.
    termios now;
    if (read_settings(STDIN_FILENO, now) && !same_settings(now, found_)) {
        if (const int error = set_even_from_the_background(found_); error != 0) {
            outcome_ = failure(cannot_give_back, error);
            return;
        }
    }
    outcome_ = terminal_gone(why) ? Outcome{Outcome::gone} : failure(cannot_set, why);
}

// Only while it still holds what we made of it, whether continues are
// heard or not: a stop that cannot be held (signals.h) may leave the
// terminal ours while we are stopped, and continued in the background,
// where it is put back from; or let a shell set settings of its own
// meanwhile, which it keeps.
TakenTerminal::~TakenTerminal()
{
    if (!taken_)
        return;
    termios now;
    if (!read_settings(STDIN_FILENO, now) ||
        !(same_settings(now, asked_) || (kept_known_ && same_settings(now, kept_))))
        return;
    if (const int error = set_even_from_the_background(found_); error != 0)
        outcome_ = failure(cannot_give_back, error);
}
