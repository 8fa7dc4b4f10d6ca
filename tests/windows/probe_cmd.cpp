// Stands in for a cmd.exe that someone left in a directory: when it runs it
// leaves a file named "probe-ran" in the current directory, and does
// nothing else.

#include <windows.h>

int main()
{
    const HANDLE mark = CreateFileW(L"probe-ran", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (mark != INVALID_HANDLE_VALUE)
        CloseHandle(mark);
    return 0;
}
