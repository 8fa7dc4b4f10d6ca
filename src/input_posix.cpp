#include "input.h"

#include "ready_posix.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

const int end_of_text_byte = -1;

std::size_t read_input(char* bytes, std::size_t size)
{
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, bytes, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno == EINTR)
            continue;
        // Left non-blocking by whoever handed it over: the height has not
        // come yet, which is not the end of it.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(STDIN_FILENO, POLLIN))
            continue;
        return 0;
    }
}

void leave_unread(std::size_t count)
{
    // Fails harmlessly where the input cannot seek: a pipe, a terminal.
    if (count > 0)
        static_cast<void>(lseek(STDIN_FILENO, -static_cast<off_t>(count), SEEK_CUR));
}
