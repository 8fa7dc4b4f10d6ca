#include "system.h"

#include "errors.h"

#include <windows.h>

// As in a text file read by the C runtime, Ctrl-Z ends the input: a console
// sends it for the end of what is typed.
const std::optional<unsigned char> end_of_text_byte = 0x1a;

InputRead read_input(char* bytes, std::size_t size)
{
    DWORD got = 0;
    if (ReadFile(GetStdHandle(STD_INPUT_HANDLE), bytes, static_cast<DWORD>(size), &got, nullptr) ==
        0) {
        // A pipe whose writer has gone says so as a failure: that is its end.
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE)
            return {InputRead::end, 0, 0};
        return {InputRead::failed, 0, errno_of(error)};
    }
    if (got == 0)
        return {InputRead::end, 0, 0};
    return {InputRead::got, got, 0};
}

void leave_unread(std::size_t count)
{
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (count == 0 || GetFileType(in) != FILE_TYPE_DISK)
        return;
    LARGE_INTEGER back;
    back.QuadPart = -static_cast<LONGLONG>(count);
    static_cast<void>(SetFilePointerEx(in, back, nullptr, FILE_CURRENT));
}
