// Stands in for a command processor: when it runs it leaves a file named
// "probe-ran" in the current directory, as a cmd.exe that someone left
// there would show that it ran; and it says on standard output whether it
// has a console, which a program without one must give it, hidden, so
// that Windows opens no window of its own for it.

#include <windows.h>

int main()
{
    const HANDLE mark = CreateFileW(L"probe-ran", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (mark != INVALID_HANDLE_VALUE)
        CloseHandle(mark);
    // A console's code page is had only with a console.
    const char* said = GetConsoleCP() != 0 ? "probe: a console\r\n" : "probe: no console\r\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), said, static_cast<DWORD>(lstrlenA(said)), &written,
              nullptr);
    return 0;
}
