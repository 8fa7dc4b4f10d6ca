// launch HOW PROGRAM...: starts the Windows program PROGRAM as a caller
// other than a console would, waits for it, and exits with its status; 127
// if it cannot be started.  HOW is one of:
//
//   no-comspec     with COMSPEC unset;
//   bare-comspec   with COMSPEC set to "cmd.exe", a name and not a path;
//   detached:IN:OUT  with no console at all (a script runner, a scheduler,
//                  a service), its standard input the file IN and its
//                  output and error the file OUT, made anew.
//
// Under wine, where the tests run, nothing else can unset a variable for a
// Windows program, or start one detached: wine's own command processor
// would pick up a cmd.exe in the current directory itself.

#include <windows.h>

#include <cwchar>

namespace {

// Skips the word at `line`, quoted or not, and the blanks after it; ends
// the word with a null where `cut` is set, and returns what follows.
wchar_t* after_word(wchar_t* line, bool cut)
{
    wchar_t* end = nullptr;
    if (*line == L'"') {
        for (++line; *line != L'\0' && *line != L'"'; ++line) {}
        end = line;
        if (*line == L'"')
            ++line;
    } else {
        for (; *line != L'\0' && *line != L' ' && *line != L'\t'; ++line) {}
        end = line;
    }
    const bool more = *line != L'\0';
    for (; *line == L' ' || *line == L'\t'; ++line) {}
    if (cut && (more || *end != L'\0'))
        *end = L'\0';
    return line;
}

HANDLE open_inherited(const wchar_t* path, bool writing)
{
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    return CreateFileW(path, writing ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

int main()
{
    wchar_t* how = after_word(GetCommandLineW(), false);
    wchar_t* command = after_word(how, true);

    STARTUPINFOW start = {};
    start.cb = sizeof start;
    DWORD flags = 0;
    if (std::wcscmp(how, L"no-comspec") == 0) {
        SetEnvironmentVariableW(L"COMSPEC", nullptr);
    } else if (std::wcscmp(how, L"bare-comspec") == 0) {
        SetEnvironmentVariableW(L"COMSPEC", L"cmd.exe");
    } else if (std::wcsncmp(how, L"detached:", 9) == 0) {
        // IN and OUT: Windows paths, each with a drive's colon of its own.
        wchar_t* in = how + 9;
        wchar_t* out = std::wcschr(in + 2, L':');
        if (out == nullptr)
            return 127;
        *out++ = L'\0';
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = open_inherited(in, false);
        start.hStdOutput = open_inherited(out, true);
        start.hStdError = start.hStdOutput;
        if (start.hStdInput == INVALID_HANDLE_VALUE || start.hStdOutput == INVALID_HANDLE_VALUE)
            return 127;
        flags = DETACHED_PROCESS;
    } else {
        return 127;
    }

    PROCESS_INFORMATION child = {};
    if (CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, flags, nullptr, nullptr, &start,
                       &child) == 0)
        return 127;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 127;
    GetExitCodeProcess(child.hProcess, &status);
    return static_cast<int>(status);
}
