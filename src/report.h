#pragma once

// The program's messages: each one line on standard error.  Which exit
// status follows is main's to say.

// Says in one line that `word` is no option of the program's, and how to
// ask for the help.
void report_unknown_argument(const char* word);

// Says in one line that the program takes no operand such as `word`: the
// height is read from standard input, and, where `word` looks like a
// height, how to give it there.
void report_unexpected_argument(const char* word, bool looks_like_height);

// Says in one line that a write to standard output failed and why (`error`
// is its errno).
void report_write_error(int error);

// Says in one line that the input could not be read and why (`error` is
// its errno).
void report_read_error(int error);

// Says in one line what of the pause failed, in the system's words, and
// why (Failure, system.h).
struct Failure;
void report_pause_failure(const Failure& failure);
