#include "pause.h"

#include <cstdlib>

void pause_console()
{
    // The command processor prints its own prompt and reads the key from
    // standard input, returning at once when that input is at its end.
    static_cast<void>(std::system("PAUSE"));
}
