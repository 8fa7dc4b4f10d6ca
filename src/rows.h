#pragma once

#include <cstdint>

// How a row reaches standard output.  Each system has its own way, in a
// file of its own; all of them cut the row from the same line (line.h).

// Gets ready for the rows of a triangle `height` rows high.
void start_rows(int height);

// Writes one row, `spaces` spaces and `stars` asterisks and its line end,
// and returns once all of it has left the program, so that a reader sees
// each row as soon as it is complete.  Returns 0, or the errno of the write
// that failed, after which no more rows are written.
int write_row(std::int64_t spaces, std::int64_t stars);
