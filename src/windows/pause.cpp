#include "system.h"

#include "errors.h"

#include <windows.h>

#include <cerrno>
#include <cwchar>

// The pause is the command processor's own PAUSE: its words, its wait for
// a key on standard input, and its return at once when that input is at its
// end.  It is handed our standard handles, however we were started: a
// caller that gave us files and no console (a script runner, a scheduler,
// a service) finds its words in the file, and its key read from there.
// Without a console of our own it gets none either, so that no window
// opens and waits for a key nobody was asked for.  What becomes of its
// words, and its status, are its own affair; one that cannot be started at
// all is a failure of the pause, said as the POSIX pause says its own.
//
// Which command processor runs it is ours to say, as PATH-like searches
// start in the current directory, where anyone may have left a cmd.exe:
// %COMSPEC% where it names an existing file by a whole path, as Windows sets
// it, and otherwise cmd.exe in the system directory.  That path is only the
// program started: its command line starts with a word of its own, as the
// path may be written with forward slashes, which a command processor
// takes for its switches.  /d keeps the AutoRun command that a user's
// registry may name from running at every pause.

namespace {

constexpr char cannot_run[] = "cannot run PAUSE";
constexpr char cannot_open_nul[] = "cannot open NUL for PAUSE";

bool is_whole_path(const wchar_t* path)
{
    const bool drive =
        ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
        path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    const bool share = path[0] == L'\\' && path[1] == L'\\';
    return drive || share;
}

bool names_a_file(const wchar_t* path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Puts the command processor's path in `path`; returns 0, or the errno of
// why there is none to be had.
int command_processor(wchar_t* path, DWORD size)
{
    const DWORD named = GetEnvironmentVariableW(L"COMSPEC", path, size);
    if (named > 0 && named < size && is_whole_path(path) && names_a_file(path))
        return 0;
    constexpr wchar_t cmd[] = L"\\cmd.exe";
    const UINT system = GetSystemDirectoryW(path, size);
    if (system == 0)
        return errno_of(GetLastError());
    if (system + sizeof cmd / sizeof cmd[0] > size)
        return ENAMETOOLONG;
    std::wmemcpy(path + system, cmd, sizeof cmd / sizeof cmd[0]);
    return 0;
}

} // namespace

Paused pause_console()
{
    wchar_t processor[MAX_PATH];
    if (const int error = command_processor(processor, MAX_PATH); error != 0)
        return {0, {cannot_run, error}};
    // In storage of its own, which CreateProcessW may write into.
    wchar_t line[] = L"cmd /d /c PAUSE";

    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // Started with no standard input at all, as by a program that handed us
    // only an output, PAUSE would wait for a key from the console, which
    // may be a hidden one that nobody can press a key at.  With no input
    // there is nobody to wait for: it is handed NUL, whose end it returns at.
    HANDLE no_input = INVALID_HANDLE_VALUE;
    if (start.hStdInput == nullptr || start.hStdInput == INVALID_HANDLE_VALUE) {
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
        no_input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               OPEN_EXISTING, 0, nullptr);
        if (no_input == INVALID_HANDLE_VALUE)
            return {0, {cannot_open_nul, errno_of(GetLastError())}};
        start.hStdInput = no_input;
    }
    // A console's code page is had only with a console, hidden or not.
    const DWORD creation_flags = GetConsoleCP() != 0 ? 0 : CREATE_NO_WINDOW;
    PROCESS_INFORMATION child = {};
    const bool started = CreateProcessW(processor, line, nullptr, nullptr, TRUE, creation_flags,
                                        nullptr, nullptr, &start, &child) != 0;
    // A COMSPEC that is no program, say, leaves nothing to wait for.
    const int error = started ? 0 : errno_of(GetLastError());
    if (started) {
        // Its status is its own.
        static_cast<void>(WaitForSingleObject(child.hProcess, INFINITE));
        static_cast<void>(CloseHandle(child.hThread));
        static_cast<void>(CloseHandle(child.hProcess));
    }
    if (no_input != INVALID_HANDLE_VALUE)
        static_cast<void>(CloseHandle(no_input));
    if (!started)
        return {0, {cannot_run, error}};
    return {};
}
