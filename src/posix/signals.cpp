#include "signals.h"

#include <algorithm>
#include <climits>
#include <csignal>

namespace signals {
namespace {

// As many signals as a signal set holds, the most any system numbers: the
// bound of every signal taken, and of the actions kept for them.
constexpr int most_signals = CHAR_BIT * sizeof(sigset_t);

// The signals whose default action ends the program, and can be caught;
// and those whose default action stops it.  The real-time signals, which
// also end it, are added as the system numbers them, where it has them.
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

volatile std::sig_atomic_t noted_signal = 0;
volatile std::sig_atomic_t continue_came = 0;

extern "C" void note_signal(int sig)
{
    if (sig == SIGCONT)
        continue_came = 1;
    else if (noted_signal == 0 || stops(noted_signal))
        noted_signal = sig;
}

struct sigaction noting_action()
{
    struct sigaction action = {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    return action;
}

// A signal the system will not even say the action of is left alone too.
bool ignored_or_blocked_at_start(int sig, const sigset_t& start_mask)
{
    struct sigaction action = {};
    if (sigaction(sig, nullptr, &action) != 0)
        return true;
    return action.sa_handler == SIG_IGN || sigismember(&start_mask, sig) == 1;
}

// Every signal is numbered below this: NSIG, or past the real-time
// signals where a system numbers them beyond it (FreeBSD: NSIG 32,
// SIGRTMAX 126).  SIGRTMAX may be known only at run time.
int signals_end()
{
    int end = NSIG;
#ifdef SIGRTMAX
    end = std::max(end, SIGRTMAX + 1);
#endif
    return std::min(end, most_signals);
}

// The signals held, each given our handler; and the actions they had
// before (static: system.h).
sigset_t held;
struct sigaction action_before[most_signals];

bool continue_heard = false;
struct sigaction continue_before;

void take(int sig, const sigset_t& start_mask)
{
    if (sig > 0 && sig < most_signals && !ignored_or_blocked_at_start(sig, start_mask))
        sigaddset(&held, sig);
}

} // namespace

void hold(const sigset_t& start_mask)
{
    sigemptyset(&held);
    for (const int sig : ending_signals)
        take(sig, start_mask);
    for (const int sig : stopping_signals)
        take(sig, start_mask);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        take(sig, start_mask);
#endif
    sigset_t blocked = held;
    if (continue_heard)
        sigaddset(&blocked, SIGCONT);                             // its handler is ours throughout
    static_cast<void>(sigprocmask(SIG_BLOCK, &blocked, nullptr)); // cannot fail

    // A signal refused a handler, as an emulator may refuse those it keeps
    // for itself, stays blocked: it acts by its own action at the release.
    noted_signal = 0;
    const struct sigaction note = noting_action();
    for (int sig = 1, end = signals_end(); sig < end; ++sig)
        if (holds(sig) && sigaction(sig, &note, &action_before[sig]) != 0)
            sigdelset(&held, sig);
}

bool holds(int sig)
{
    return sig > 0 && sig < most_signals && sigismember(&held, sig) == 1;
}

int noted()
{
    return noted_signal;
}

void release()
{
    for (int sig = 1, end = signals_end(); sig < end; ++sig)
        if (holds(sig)) // cannot fail: it was taken from there
            static_cast<void>(sigaction(sig, &action_before[sig], nullptr));
}

void hear_continue()
{
    sigset_t start_mask;
    static_cast<void>(sigprocmask(SIG_SETMASK, nullptr, &start_mask)); // cannot fail
    continue_heard = !ignored_or_blocked_at_start(SIGCONT, start_mask);
    if (continue_heard) {
        const struct sigaction note = noting_action();
        continue_heard = sigaction(SIGCONT, &note, &continue_before) == 0;
    }
}

void stop_hearing_continue()
{
    if (continue_heard) // cannot fail: it was taken from there
        static_cast<void>(sigaction(SIGCONT, &continue_before, nullptr));
    continue_heard = false;
}

bool continued()
{
    return continue_came != 0;
}

void forget_continue()
{
    continue_came = 0;
}

bool continue_is_heard()
{
    return continue_heard;
}

bool continue_pending()
{
    sigset_t pending;
    return continue_heard && sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
}

} // namespace signals
