#pragma once

#include <signal.h>

// The signals of the pause (pause.cpp).  While it has the terminal,
// every signal that would end or stop the program is held: blocked, and
// given a handler that only notes it, so that it acts only once the
// terminal is as found again, and then by its own default action.  SIGCONT
// is heard for the whole of the pause, so that the pause knows when it was
// continued after a stop it could not see.
//
// A signal that the program was started with ignored, or blocked, is left
// as it is throughout: someone meant it so.  SIGSTOP can be neither caught
// nor blocked: it may stop the program at any moment, the terminal taken,
// and only the continue after it is heard.
//
// Each is held by an object for as long as it lives, and put back as it
// was when that goes.

namespace signals {

// SIGCONT, heard from now on, unless it was ignored or blocked at start.
// No SA_RESTART, so that a call interrupted by being continued returns.
class Continues {
public:
    Continues();
    ~Continues(); // gives it back the action it had
    Continues(const Continues&) = delete;
    Continues& operator=(const Continues&) = delete;

    bool heard() const { return heard_; }

    // Whether SIGCONT came since forget().
    bool came() const;
    void forget();

    // While the signals are held: whether SIGCONT came since they were, and
    // is pending, blocked, to be heard once they are not.  False where it
    // is not heard.
    bool pending() const;

private:
    bool heard_ = false;
    struct sigaction before_ = {};
};

// The signals that would end or stop the program, held from now on: they
// are blocked first, and given the noting handler after, so that none is
// noted before the pause is ready to hear it.  SIGCONT is blocked too,
// where it is heard.
//
// When this goes, each gets back the action it had; the signal noted, if
// any, is raised, and the signal mask is set back as it was at the start:
// the signal acts then, by its own action, and may end the program there,
// or stop it until it is continued.
class Held {
public:
    explicit Held(const Continues& continues);
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    // Whether `sig` is held.
    bool holds(int sig) const;

    // The signal noted, or 0.  One that would end the program outweighs
    // one that would only stop it.
    int noted() const;

    // The signal mask the program had before, which lets the held signals
    // through: for the one wait in which they are heard.
    const sigset_t& start_mask() const { return start_mask_; }

private:
    sigset_t start_mask_;
    sigset_t held_;
};

} // namespace signals
