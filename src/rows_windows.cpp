#include "rows.h"

#include "line.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// A row is handed to WriteFile on the standard output handle as it stands
// in the line: no stream, and no text-mode translation that would scan and
// copy every byte to find the "\n" in it.  WriteFile returns once its bytes
// have left the program, so a row is all out before the next begins.
//
// Unlike a pipe on Linux, WriteFile keeps nothing of the line after it
// returns, so the line may change between rows.  A row that fits it goes
// out as one window: the asterisks run on from the spaces, and the row's
// "\r\n" is put just after its last asterisk for the call, and taken away
// again after it.  One call a row, as a writer that builds each row in a
// buffer of its own makes, and no byte copied.  Longer rows go piece by
// piece, as on POSIX.

namespace {

HANDLE out = INVALID_HANDLE_VALUE;

// Older consoles pass each write through a heap of 64 KiB that they share
// with everything else they are asked, widened to twice its size as UTF-16;
// writes of a few tens of KiB fail there with "not enough memory".  8 KiB
// leaves room to spare, and a console shows text far more slowly than such
// writes cost.  Pipes and files take whole pieces.
constexpr DWORD console_most = 8 * 1024;
DWORD most_per_call = MAXDWORD;

// The errno for what a failed WriteFile says, in the words a POSIX program
// would use: a reader gone is a broken pipe there, whatever the pipe's state.
int errno_of(DWORD error)
{
    switch (error) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
        return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

// Writes `size` bytes from `data`, all of them, going on where a short
// write stopped; returns 0 or the errno of the write that failed.
int send(const char* data, std::size_t size)
{
    while (size > 0) {
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, most_per_call));
        DWORD done = 0;
        if (WriteFile(out, data, asked, &done, nullptr) == 0)
            return errno_of(GetLastError());
        if (done == 0)
            return EIO;
        data += done;
        size -= done;
    }
    return 0;
}

} // namespace

void start_rows(int height)
{
    line::fill(height, "\r\n");
    // The asterisks from the end of the spaces on, as far as a row that
    // fits the line reaches: the longest, 2 * height - 1, or the whole block.
    if (height > 0)
        std::memset(line::spaces_end, '*',
                    static_cast<std::size_t>(
                        std::min(2 * std::int64_t{height} - 1, std::int64_t{line::block})));
    out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode) != 0)
        most_per_call = console_most;
}

int write_row(std::int64_t spaces, std::int64_t stars)
{
    constexpr auto most = static_cast<std::int64_t>(line::block);
    if (spaces <= most && stars <= most) {
        char* const end = line::spaces_end + stars;
        const char under[2] = {end[0], end[1]};
        end[0] = '\r';
        end[1] = '\n';
        const int error =
            send(line::spaces_end - spaces, static_cast<std::size_t>(spaces + stars) + 2);
        end[0] = under[0];
        end[1] = under[1];
        return error;
    }
    int error = 0;
    line::for_each_piece(spaces, stars, [&error](const char* data, std::size_t size) {
        error = send(data, size);
        return error == 0;
    });
    return error;
}
