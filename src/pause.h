#pragma once

// Holds the console open after the drawing, the way the home platform's
// command processor does with PAUSE, until someone at the console presses a
// key.  Where nobody can press one it returns at once.

// What became of the pause: each an errno, or 0.
struct Paused {
    int write_error = 0;    // the first of its own writes that failed
    int settings_error = 0; // the terminal could not be given back its settings
};

Paused pause_console();
