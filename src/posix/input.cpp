#include "system.h"

#include "retry.h"

#include <unistd.h>

const int end_of_text_byte = -1;

InputRead read_input(char* bytes, std::size_t size)
{
    // Left non-blocking by whoever handed it over, the input is waited for:
    // a height that has not come yet is not the end of it, nor is a wait
    // that cannot be made.
    const ssize_t got =
        retried(STDIN_FILENO, Ready::to_read, [&] { return read(STDIN_FILENO, bytes, size); });
    if (got == wait_refused)
        return {0, errno};
    return {got > 0 ? static_cast<std::size_t>(got) : 0, 0};
}

void leave_unread(std::size_t count)
{
    // Fails harmlessly where the input cannot seek: a pipe, a terminal.
    if (count > 0)
        static_cast<void>(lseek(STDIN_FILENO, -static_cast<off_t>(count), SEEK_CUR));
}
