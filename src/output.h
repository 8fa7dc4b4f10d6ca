#pragma once

#include <cstddef>

// Everything the program writes leaves through here, on every system: the
// prompts, the rows, the help and the messages.  Nothing is kept back: each
// call returns once all of its bytes have left the program.

// Writes `size` bytes of `data` to standard output, all of them, going on
// after a short write, a signal or a full non-blocking output; returns 0,
// or the errno of the write that failed, in POSIX's words on every system.
int write_out(const char* data, std::size_t size);

// The same on standard error, where a failure has nowhere left to be told.
void write_err(const char* data, std::size_t size);
