// without_comspec PROGRAM [ARG...]: runs the Windows program PROGRAM with
// COMSPEC unset and this program's standard handles, waits for it, and
// exits with its status; 127 if it cannot be started.  Under wine, where
// the tests run, nothing else can unset a variable for a Windows program:
// wine's own command processor would pick up a cmd.exe in the current
// directory itself.

#include <windows.h>

namespace {

// The command line after this program's own name, quoted or not.
wchar_t* after_own_name(wchar_t* line)
{
    if (*line == L'"') {
        for (++line; *line != L'\0' && *line != L'"'; ++line) {}
        if (*line == L'"')
            ++line;
    } else {
        for (; *line != L'\0' && *line != L' ' && *line != L'\t'; ++line) {}
    }
    for (; *line == L' ' || *line == L'\t'; ++line) {}
    return line;
}

} // namespace

int main()
{
    SetEnvironmentVariableW(L"COMSPEC", nullptr);
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION child = {};
    if (CreateProcessW(nullptr, after_own_name(GetCommandLineW()), nullptr, nullptr, TRUE, 0,
                       nullptr, nullptr, &start, &child) == 0)
        return 127;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 127;
    GetExitCodeProcess(child.hProcess, &status);
    return static_cast<int>(status);
}
