#include "rows.h"

#include "line.h"
#include "output.h"

// WriteFile keeps nothing of the line once it returns, so every row that
// fits a window goes as one: one call a row, as a writer that builds each
// row in a buffer of its own makes, and no byte copied.  Longer rows go
// piece by piece.  Each row has left the program before the next begins.

void start_rows(int height)
{
    line::fill(height, "\r\n");
}

int write_row(std::int64_t spaces, std::int64_t stars)
{
    if (line::fits_window(spaces, stars))
        return line::send_window(spaces, stars, write_out);
    line::Pieces pieces(spaces, stars);
    const char* data = nullptr;
    std::size_t size = 0;
    while (pieces.next(data, size))
        if (const int error = write_out(data, size); error != 0)
            return error;
    return 0;
}
