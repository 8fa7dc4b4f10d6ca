#include "system.h"

// The answer of every system that has no way to hand standard output our
// pages: every row is written.

bool ready_output_for_pages()
{
    return false;
}

int hand_out_pages(Piece*&, int&)
{
    return pages_refused;
}
