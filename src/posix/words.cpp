/*
 * Gives the POSIX wording of what system.h declares; the extern declarations there let other files
 * link to these const arrays, which would otherwise be local to this one.
 */
#include "system.h"

#include <cstring>

const char line_end[] = "\n";
// sizeof counts the closing null: 2 - 1 = 1 byte here, within the limit of 2.
static_assert(sizeof line_end - 1 <= line_end_most, "the line holds the line end");

bool is_help(const char* word)
{
    return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0;
}

const char help_text[] = "Usage: triangle [-h | --help | --version]\n"
                         "\n"
                         "Asks for a height, reads one integer from standard input, and draws a\n"
                         "centred triangle of asterisks that many rows high on standard output.\n"
                         "When both are one terminal it then waits for a key.\n"
                         "\n"
                         "Options:\n"
                         "  -h, --help     show this help and exit\n"
                         "      --version  show the version and exit\n"
                         "\n"
                         "The manual page says more: man triangle\n";
// Leaves out the closing null, which is no part of the text.
const std::size_t help_size = sizeof help_text - 1;

const char help_form[] = "triangle --help";
