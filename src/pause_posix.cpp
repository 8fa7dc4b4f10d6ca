#include "pause.h"

#include "keys.h"
#include "output.h"

#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

// There is no PAUSE in a POSIX shell, and handing the word to one would run
// whatever program of that name comes first on the PATH.  So the key is read
// here, straight from the terminal.
//
// The pause is for a person who watched the drawing at a terminal and has
// yet to read it.  When the drawing went elsewhere, or nobody can press a
// key or interrupt the wait, there is nothing to wait for.
//
// The terminal is changed only while the pause waits for the key.  Outside
// that wait every signal has the action we were started with, and Ctrl-C or
// Ctrl-Z do what they always do.  During it every signal that would end or
// stop the program is held: its handler only notes it, and once the
// terminal is as found again the signal noted is raised anew, so that it
// ends or stops the program by its own default action.

namespace {

// The signals whose default action ends the program, and can be caught;
// and those whose default action stops it.  The real-time signals, which
// also end it, are added as the system numbers them.
constexpr int ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#if defined(SIGPOLL) && (!defined(SIGIO) || SIGPOLL != SIGIO)
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};
constexpr int stopping_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

bool stops(int sig)
{
    for (const int stopping : stopping_signals)
        if (sig == stopping)
            return true;
    return false;
}

volatile std::sig_atomic_t caught = 0; // the signal noted during the wait, or 0
volatile std::sig_atomic_t continued = 0;

extern "C" void note_signal(int sig)
{
    if (sig == SIGCONT)
        continued = 1;
    else if (caught == 0 || stops(caught))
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
bool left_alone(int sig, const sigset_t& start_mask)
{
    struct sigaction action = {};
    sigaction(sig, nullptr, &action);
    return action.sa_handler == SIG_IGN || sigismember(&start_mask, sig) == 1;
}

// The signals held during the wait, and the actions they had before it.
// Static, as a stack must not need room for one action per signal.
struct Held {
    sigset_t set;
    bool ours[NSIG];
    struct sigaction before[NSIG];
};
Held held;

void hold(int sig, const sigset_t& start_mask)
{
    if (sig <= 0 || sig >= NSIG || left_alone(sig, start_mask))
        return;
    held.ours[sig] = true;
    sigaddset(&held.set, sig);
}

// Blocks the signals to hold, then gives each its noting handler, so that
// none runs until the pause is ready to hear it.
void hold_signals(const sigset_t& start_mask, bool hears_continue)
{
    sigemptyset(&held.set);
    for (bool& ours : held.ours)
        ours = false;
    for (const int sig : ending_signals)
        hold(sig, start_mask);
    for (const int sig : stopping_signals)
        hold(sig, start_mask);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        hold(sig, start_mask);

    sigset_t blocked = held.set;
    if (hears_continue)
        sigaddset(&blocked, SIGCONT); // its handler is the pause's own, throughout
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    const struct sigaction note = noting();
    for (int sig = 1; sig < NSIG; ++sig)
        if (held.ours[sig])
            sigaction(sig, &note, &held.before[sig]);
}

void restore_actions()
{
    for (int sig = 1; sig < NSIG; ++sig)
        if (held.ours[sig])
            sigaction(sig, &held.before[sig], nullptr);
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
        if (drained != 0 || tcgetpgrp(STDIN_FILENO) != getpgrp())
            return false;
    }
}

// Reads one key whole from the terminal taken.  Our signals are let
// through only inside pselect, which waits for the first byte, so a signal
// is either noted there or stays pending: none comes between two steps.
// False: a signal was noted, we were continued after a stop that could not
// be caught (whoever stopped us may have changed the terminal meanwhile), or
// the terminal has gone.
bool read_key(const sigset_t& waiting_mask)
{
    for (;;) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(STDIN_FILENO, &ready);
        const int n = pselect(STDIN_FILENO + 1, &ready, nullptr, nullptr, nullptr, &waiting_mask);
        if (caught != 0 || continued != 0)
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
// ends the program here, or stops it until it is continued.  Then, and
// after any other continue, the wait is to be started again.
Wait wait_for_key(bool hears_continue)
{
    sigset_t start_mask;
    sigprocmask(SIG_SETMASK, nullptr, &start_mask);
    hold_signals(start_mask, hears_continue);

    caught = 0;
    continued = 0;
    bool key = false;
    bool again = false;
    if (take_terminal()) {
        key = read_key(start_mask);
        give_back_terminal();
    } else {
        // Stopped in the background and continued: see where we are now.
        again = errno == EINTR;
    }

    restore_actions();
    const int sig = caught;
    if (sig != 0)
        std::raise(sig);
    sigprocmask(SIG_SETMASK, &start_mask, nullptr); // a signal noted acts here
    // Still here after a signal: it stopped us and we were continued, or
    // its default action here is to do nothing.
    if (sig != 0)
        return Wait::again;
    if (key)
        return Wait::key;
    return again || continued != 0 ? Wait::again : Wait::cannot;
}

} // namespace

int pause_console()
{
    // Nobody is there to read the drawing and press a key: standard input or
    // output is not a terminal.  Piped output stays clean.  (Nor when the
    // terminal is not our controlling one: see wait_for_foreground.)
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return 0;

    // Tells whether a stop really happened (an orphaned process group is
    // refused one), and when we were continued after a stop we could not
    // see.  No SA_RESTART, so that a continued tcdrain returns.
    struct sigaction before_continue = {};
    sigset_t start_mask;
    sigprocmask(SIG_SETMASK, nullptr, &start_mask);
    const bool hears_continue = !left_alone(SIGCONT, start_mask);
    if (hears_continue) {
        const struct sigaction note = noting();
        sigaction(SIGCONT, &note, &before_continue);
    }

    int error = 0;
    bool prompted = false;
    bool show_prompt = true;
    while (wait_for_foreground()) {
        // Written with the terminal as found, so that a signal the write
        // raises cannot leave it changed.
        if (show_prompt) {
            const int failed = write_out(prompt, sizeof prompt - 1);
            error = error != 0 ? error : failed;
            prompted = true;
        }
        if (wait_for_key(hears_continue) != Wait::again)
            break;
        // Continued: the prompt again, as a shell brings a job back with
        // nothing but its name on the screen.
        show_prompt = continued != 0 || !hears_continue;
    }

    if (hears_continue)
        sigaction(SIGCONT, &before_continue, nullptr);
    if (prompted) {
        const int failed = write_out("\n", 1);
        error = error != 0 ? error : failed;
    }
    return error;
}
