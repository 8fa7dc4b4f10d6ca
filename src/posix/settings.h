#pragma once

#include <termios.h>

// A terminal's settings as the pause keeps and compares them.
//
// A termios is larger than what the kernel fills in: each C library gives
// room for more control characters than the kernel has (NCCS), and some
// keep speeds beside the flags.  One library fills what the kernel left
// with a fixed byte; another leaves it as the caller's memory held it.
// Whatever the program keeps starts as zeros, and only what the terminal
// has is compared: the four sets of flags, and each control character the
// system names.

// Reads the settings of the terminal at `fd` into `settings`, all of it
// zeros first; false, with errno, where it cannot.
bool read_settings(int fd, termios& settings);

// Whether `a` and `b` are the same settings of a terminal.
bool same_settings(const termios& a, const termios& b);

// Whether `now` is what a terminal may hold after it was asked to change
// from `found` to `asked` and took only part of it, as a terminal whose
// owner has locked some settings does: each flag, and each control
// character the system names, as asked or as found.  Any other is someone
// else's.
bool taken_in_part(const termios& now, const termios& found, const termios& asked);
