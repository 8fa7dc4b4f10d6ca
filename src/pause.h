#pragma once

// Holds the console open after the drawing, the way the home platform's
// command processor does with PAUSE, until someone at the console presses a
// key.  Where nobody can press one it returns at once.  Returns 0, or the
// errno of the first of its own writes that failed.
int pause_console();
