#include "system.h"

#include "retry.h"

#include <unistd.h>

// No byte ends the input but its end.
const std::optional<unsigned char> end_of_text_byte;

InputRead read_input(char* bytes, std::size_t size)
{
    // Left non-blocking by whoever handed it over, the input is waited for:
    // a height that has not come yet is not the end of it.  A read that
    // fails, or a wait that cannot be made, is no end either.
    const ssize_t got =
        retry(STDIN_FILENO, Ready::to_read, [&] { return read(STDIN_FILENO, bytes, size); });
    if (got < 0)
        return {InputRead::failed, 0, errno};
    if (got == 0)
        return {InputRead::end, 0, 0};
    return {InputRead::got, static_cast<std::size_t>(got), 0};
}

void leave_unread(std::size_t count)
{
    // Fails harmlessly where the input cannot seek: a pipe, a terminal.
    if (count > 0)
        static_cast<void>(lseek(STDIN_FILENO, -static_cast<off_t>(count), SEEK_CUR));
}
