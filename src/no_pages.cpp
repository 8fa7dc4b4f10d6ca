#include "system.h"

// The answer of every system that has no way to hand standard output our
// pages: every row is written.

bool ready_output_for_pages()
{
    return false;
}

Handed hand_out_pages(Batch batch)
{
    return {Handed::pages_refused, 0, batch};
}
