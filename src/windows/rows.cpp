#include "system.h"

#include "line.h"

// WriteFile keeps nothing of the line once it returns, so every row that
// fits a window goes as one: one call a row, as a writer that builds each
// row in a buffer of its own makes, and no byte copied.  Longer rows go
// piece by piece.  Each row has left the program before the next begins.

namespace {

// In static storage: more than a stack may hold.
line::Line line_of_rows;

} // namespace

void start_rows(int height)
{
    line_of_rows.fill(height, line_end);
}

int write_row(std::int64_t spaces, std::int64_t stars)
{
    if (line::Line::fits_window(spaces, stars))
        return line_of_rows.write_window(spaces, stars, write_out);
    line::Pieces pieces = line_of_rows.pieces(spaces, stars);
    const char* data = nullptr;
    std::size_t size = 0;
    while (pieces.next(data, size))
        if (const int error = write_out(data, size); error != 0)
            return error;
    return 0;
}
