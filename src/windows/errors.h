#pragma once

#include <windows.h>

// The errno for what a failed call of Windows says, in the words a POSIX
// program would use (system.h): every message is the same on each system.
int errno_of(DWORD error);
