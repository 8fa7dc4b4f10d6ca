#pragma once

#include <cstddef>

// What the program says that differs from one system to another: the
// words of its help, and how its lines end.  Each system has its own file.

// "\n", or "\r\n".
extern const char line_end[];

// Whether `word` asks for the help.
bool is_help(const char* word);

// The help, whole, with this system's line ends.
extern const char help_text[];
extern const std::size_t help_size;

// How the help is asked for, as the hint after an argument not understood
// gives it.
extern const char help_form[];
