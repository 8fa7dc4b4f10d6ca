#include "signals.h"

#include <csignal>

namespace signals {
namespace {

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

// What the handler reaches: the signal noted, and whether SIGCONT came.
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

// Every signal is numbered below this, the real-time ones too: on Linux
// NSIG is one past SIGRTMAX, with glibc and musl alike.  A system that
// numbers some past it has those left as they are.
constexpr int signals_end = NSIG;

// The actions the held signals had, by number: Held's alone, one at a
// time.  In static storage, not on the stack, as each action holds a whole
// signal set, 128 bytes with glibc and musl (system.h).
struct sigaction action_before[signals_end];

sigset_t current_mask()
{
    sigset_t mask;
    static_cast<void>(sigprocmask(SIG_SETMASK, nullptr, &mask)); // cannot fail
    return mask;
}

} // namespace

Continues::Continues()
{
    heard_ = !ignored_or_blocked_at_start(SIGCONT, current_mask());
    if (heard_) {
        const struct sigaction note = noting_action();
        heard_ = sigaction(SIGCONT, &note, &before_) == 0;
    }
}

Continues::~Continues()
{
    if (heard_) // cannot fail: it was taken from there
        static_cast<void>(sigaction(SIGCONT, &before_, nullptr));
}

bool Continues::came() const
{
    return continue_came != 0;
}

void Continues::forget()
{
    continue_came = 0;
}

bool Continues::pending() const
{
    sigset_t pending;
    return heard_ && sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
}

Held::Held(const Continues& continues) : start_mask_(current_mask())
{
    sigemptyset(&held_);
    const auto take = [this](int sig) {
        if (sig > 0 && sig < signals_end && !ignored_or_blocked_at_start(sig, start_mask_))
            sigaddset(&held_, sig);
    };
    for (const int sig : ending_signals)
        take(sig);
    for (const int sig : stopping_signals)
        take(sig);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        take(sig);
#endif
    sigset_t blocked = held_;
    if (continues.heard())
        sigaddset(&blocked, SIGCONT);                             // its handler is ours throughout
    static_cast<void>(sigprocmask(SIG_BLOCK, &blocked, nullptr)); // cannot fail

    // A signal refused a handler, as an emulator may refuse those it keeps
    // for itself, stays blocked: it acts by its own action once let go.
    noted_signal = 0;
    const struct sigaction note = noting_action();
    for (int sig = 1; sig < signals_end; ++sig)
        if (holds(sig) && sigaction(sig, &note, &action_before[sig]) != 0)
            sigdelset(&held_, sig);
}

Held::~Held()
{
    for (int sig = 1; sig < signals_end; ++sig)
        if (holds(sig)) // cannot fail: it was taken from there
            static_cast<void>(sigaction(sig, &action_before[sig], nullptr));
    // Pending, blocked, until the mask is set back.
    if (const int sig = noted_signal; sig != 0)
        static_cast<void>(std::raise(sig)); // cannot fail: the signal is valid
    static_cast<void>(sigprocmask(SIG_SETMASK, &start_mask_, nullptr)); // cannot fail
}

bool Held::holds(int sig) const
{
    return sig > 0 && sig < signals_end && sigismember(&held_, sig) == 1;
}

int Held::noted() const
{
    return noted_signal;
}

} // namespace signals
