#include "rows.h"

#include "line.h"

#include <cerrno>
#include <iostream>

// Through the standard output stream, whose file does the system's own line
// ends: each piece of a row is a write, and the row's end a flush.

void start_rows(int height)
{
    line::fill(height);
}

int write_row(std::int64_t spaces, std::int64_t stars)
{
    line::for_each_piece(spaces, stars, [](const char* data, std::size_t size) {
        std::cout.write(data, static_cast<std::streamsize>(size));
        return static_cast<bool>(std::cout);
    });
    std::cout.flush();
    if (std::cout)
        return 0;
    return errno != 0 ? errno : EIO;
}
