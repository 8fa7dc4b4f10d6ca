#include "system.h"

// This system has no way to hand a pipe our pages: every row is written.

bool output_takes_pages()
{
    return false;
}

int hand_out_pages(Piece*&, int&)
{
    return pages_refused;
}
