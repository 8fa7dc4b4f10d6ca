/*
 * Folds Windows error codes into a few errno values through one switch, with no state, so callers
 * can pass GetLastError() straight in.
 */
#include "errors.h"

#include <cerrno>

int errno_of(DWORD error)
{
    switch (error) {
    // A reader gone is a broken pipe, whatever the pipe's state.
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
        return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_BAD_EXE_FORMAT:
        return ENOEXEC;
    // A code not listed still becomes an error, never 0, which callers take for success.
    default:
        return EIO;
    }
}
