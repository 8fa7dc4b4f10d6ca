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

namespace signals {

// Holds the signals, from a start with the signal mask `start_mask`: they
// are blocked first, and given the noting handler after, so that none is
// noted before the pause is ready to hear it.  SIGCONT is blocked too, when
// it is heard.
void hold(const sigset_t& start_mask);

// Whether `sig` is held.
bool holds(int sig);

// The signal noted while held, or 0.  One that would end the program
// outweighs one that would only stop it.
int noted();

// Gives the held signals back the actions they had.  The signal noted, if
// any, is still to be raised: it acts once the start mask is set again.
void release();

// Hears SIGCONT from now on, unless it was ignored or blocked at start
// (continue_is_heard says).  No SA_RESTART, so that a call interrupted by
// being continued returns.
void hear_continue();
void stop_hearing_continue();
bool continue_is_heard();

// Whether SIGCONT came since forget_continue().
bool continued();
void forget_continue();

// While the signals are held: whether SIGCONT came since they were, and is
// pending, blocked, to be heard at the release.  False where it is not
// heard.
bool continue_pending();

} // namespace signals
