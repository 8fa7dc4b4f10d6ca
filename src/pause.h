#pragma once

// Holds the console open after the drawing, the way the home platform's
// command processor does with PAUSE, until someone at the console presses a
// key.  Where nobody can press one it returns at once.  What it writes is
// its own affair: its success is not examined.
void pause_console();
