#include "pause.h"

#include <cstdlib>

int pause_console()
{
    // The command processor prints its own prompt and reads the key from
    // standard input, returning at once when that input is at its end.
    // What becomes of its words is its own affair.
    static_cast<void>(std::system("PAUSE"));
    return 0;
}
