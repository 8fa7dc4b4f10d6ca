#pragma once

// The command line: --help and --version, and on Windows /? too.  The
// height itself is read from standard input, never from here.

// What answer_arguments returns when there is nothing to answer.
constexpr int keep_drawing = -1;

// Answers the program's arguments: prints the usage or the version, or says
// on standard error what it does not understand, and returns the exit
// status for that (0, or 1 when the answer could not be written, or 2).
// With no arguments, or only "--", it returns keep_drawing.
int answer_arguments(int argc, char* argv[]);
