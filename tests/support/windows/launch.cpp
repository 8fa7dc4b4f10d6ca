// launch HOW... PROGRAM...: starts the Windows program PROGRAM as a caller
// other than a console would, waits for it, and exits with its status; 127
// if it cannot be started.  Each HOW is one of:
//
//   no-comspec     with COMSPEC unset;
//   bare-comspec   with COMSPEC set to "cmd.exe", a name and not a path;
//   comspec:PATH   with COMSPEC set to PATH;
//   detached:IN:OUT  with no console at all (a script runner, a scheduler,
//                  a service), its standard input the file IN and its
//                  output and error the file OUT, made anew;
//   no-input:null, no-input:invalid
//                  after detached: with no standard input, as a program
//                  that hands over only an output does: the handle NULL,
//                  or INVALID_HANDLE_VALUE;
//   no-nul         with the NUL device taken away, for every program of
//                  the session (of the wine server) until it is put back.
//
// Under wine, where the tests run, nothing else can set or unset a
// variable for a Windows program, as wine sets COMSPEC itself, or start
// one detached: wine's own command processor would pick up a cmd.exe in
// the current directory itself.

#include <windows.h>

#include <cwchar>

namespace {

// Skips the word at `line`, quoted or not, and the blanks after it, and
// returns what follows.
wchar_t* after_word(wchar_t* line)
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

HANDLE open_inherited(const wchar_t* path, bool writing)
{
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    return CreateFileW(path, writing ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool begins(const wchar_t* word, const wchar_t* with)
{
    return std::wcsncmp(word, with, std::wcslen(with)) == 0;
}

// Does what `how` says to `start` and `flags`; false if it says nothing
// known, which makes it the program's first word.
bool take(wchar_t* how, STARTUPINFOW& start, DWORD& flags)
{
    if (std::wcscmp(how, L"no-comspec") == 0) {
        SetEnvironmentVariableW(L"COMSPEC", nullptr);
    } else if (std::wcscmp(how, L"bare-comspec") == 0) {
        SetEnvironmentVariableW(L"COMSPEC", L"cmd.exe");
    } else if (begins(how, L"comspec:")) {
        SetEnvironmentVariableW(L"COMSPEC", how + 8);
    } else if (begins(how, L"detached:")) {
        // IN and OUT: Windows paths, each with a drive's colon of its own.
        wchar_t* in = how + 9;
        wchar_t* out = std::wcschr(in + 2, L':');
        if (out == nullptr)
            ExitProcess(127);
        *out++ = L'\0';
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = open_inherited(in, false);
        start.hStdOutput = open_inherited(out, true);
        start.hStdError = start.hStdOutput;
        if (start.hStdInput == INVALID_HANDLE_VALUE || start.hStdOutput == INVALID_HANDLE_VALUE)
            ExitProcess(127);
        flags = DETACHED_PROCESS;
    } else if (std::wcscmp(how, L"no-input:null") == 0) {
        start.hStdInput = nullptr;
    } else if (std::wcscmp(how, L"no-input:invalid") == 0) {
        start.hStdInput = INVALID_HANDLE_VALUE;
    } else if (std::wcscmp(how, L"no-nul") == 0) {
        if (DefineDosDeviceW(DDD_REMOVE_DEFINITION, L"NUL", nullptr) == 0)
            ExitProcess(127);
    } else {
        return false;
    }
    return true;
}

} // namespace

int main()
{
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    DWORD flags = 0;
    // The HOW words, never quoted, up to the first that is none.
    wchar_t* command = after_word(GetCommandLineW());
    for (;;) {
        wchar_t how[2 * MAX_PATH];
        const std::size_t length = std::wcscspn(command, L" \t");
        if (length == 0 || length >= sizeof how / sizeof how[0])
            break;
        std::wmemcpy(how, command, length);
        how[length] = L'\0';
        if (!take(how, start, flags))
            break;
        command = after_word(command);
    }
    if (*command == L'\0')
        return 127;

    PROCESS_INFORMATION child = {};
    if (CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, flags, nullptr, nullptr, &start,
                       &child) == 0)
        return 127;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 127;
    GetExitCodeProcess(child.hProcess, &status);
    return static_cast<int>(status);
}
