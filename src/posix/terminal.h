#pragma once

#include "signals.h"
#include "system.h"

#include <termios.h>

// The terminal of standard input, taken for the pause's key and given back
// as found (terminal.cpp); the wait for the key is pause.cpp's.  It is
// taken and given back with the pause's signals held (signals.h).

// What a step of the pause came to: done (the terminal taken, a key read,
// the terminal given back); again, as a signal came and the wait is to
// begin anew; gone, as the terminal has, with nobody left to mind it or to
// tell; or failed, as `failure` says.
struct Outcome {
    enum Kind { done, again, gone, failed };
    Kind kind = done;
    Failure failure = {};
};

// Whether a failure says that the terminal has gone: hung up, or no longer
// a terminal.
bool terminal_gone(int error);

// Whether the descriptors `a` and `b` are one terminal: the same device, or
// both the controlling terminal of one session, one of them perhaps opened
// as /dev/tty (which is a device of its own).
bool one_terminal(int a, int b);

// Whether this process group has the terminal, and, once it is brought
// back from the background, whether it has it now (wait_for_foreground).
bool in_foreground();
bool wait_for_foreground();

// The terminal, taken for one key from the moment this is made, and given
// back when it goes.  It knows the settings it found, those it asked for,
// and those the terminal kept of them (a terminal whose owner has locked
// some settings takes the rest alone, and says nothing); it gives the
// terminal back as found while it still holds either of the last two.
class TakenTerminal {
public:
    // Takes it, as found now; `outcome` says whether it is taken (done),
    // or again (a signal came while it was being changed), gone or failed.
    TakenTerminal(const signals::Held& held, const signals::Continues& continues, Outcome& outcome);
    // Gives it back, where it was taken.  A failure to give it back
    // replaces `outcome`: it outweighs any other.
    ~TakenTerminal();
    TakenTerminal(const TakenTerminal&) = delete;
    TakenTerminal& operator=(const TakenTerminal&) = delete;

private:
    Outcome& outcome_;
    bool taken_ = false;
    bool kept_known_ = false;
    termios found_ = {};
    termios asked_ = {};
    termios kept_ = {};
};
