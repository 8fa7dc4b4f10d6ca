/*
 * Gives the Windows wording of what system.h declares: the texts carry their own carriage returns,
 * and /? also asks for the help.
 */
#include "system.h"

#include <cstring>

const char line_end[] = "\r\n";
// Without the closing null, 3 - 1 = 2 bytes: exactly the limit.
static_assert(sizeof line_end - 1 <= line_end_most, "the line holds the line end");

bool is_help(const char* word)
{
    // Whole words only, and case counts: -H is no match.
    return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0 ||
           std::strcmp(word, "/?") == 0;
}

const char help_text[] = "Usage: triangle [/? | -h | --help | --version]\r\n"
                         "\r\n"
                         "Asks for a height, reads one integer from standard input, and draws a\r\n"
                         "centred triangle of asterisks that many rows high on standard output.\r\n"
                         "It always ends with PAUSE, as the command processor's PAUSE does: it\r\n"
                         "waits for a key, unless its input is at its end.\r\n"
                         "\r\n"
                         "Options:\r\n"
                         "  /?, -h, --help  show this help and exit\r\n"
                         "      --version   show the version and exit\r\n"
                         "\r\n"
                         "The README.txt beside the program says more.\r\n";
// Taken here because system.h declares the array without a bound, so sizeof cannot be applied to
// it elsewhere.
const std::size_t help_size = sizeof help_text - 1;

const char help_form[] = "triangle /?";
