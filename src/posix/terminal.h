#pragma once

// Taking the terminal of standard input for the pause's key, and giving it
// back as found (terminal.cpp); the wait for the key is pause.cpp's.  Both
// run with the pause's signals held (signals.h).

// What a step of the pause came to: done (the terminal taken, a key read,
// the terminal given back); again, as a signal came and the wait is to
// begin anew; gone, as the terminal has, with nobody left to mind it or to
// tell; or failed, at `what` (the words of its message), for `error`.
struct Step {
    enum Outcome { done, again, gone, failed };
    Outcome outcome = done;
    int error = 0;
    const char* what = nullptr;
};

// Whether a failure says that the terminal has gone: hung up, or no longer
// a terminal.
bool gone(int error);

// Whether the descriptors `a` and `b` are one terminal: the same device, or
// both the controlling terminal of one session, one of them perhaps opened
// as /dev/tty (which is a device of its own).
bool one_terminal(int a, int b);

// Whether this process group has the terminal, and, once it is brought
// back from the background, whether it has it now (wait_for_foreground).
bool in_foreground();
bool wait_for_foreground();

// Sets the terminal for one key, as found now: done, or again (a signal
// came while it was being changed), gone, or failed.
Step take_terminal();

// Gives it back as found, where it is still as we set it: done, or
// failed.
Step give_back_terminal();
