#pragma once

// What the common code needs of a system (src/system.h), stood in for in
// process, so that its choices are seen call by call: an input that the
// test sets, and an output that keeps every call it is handed and takes
// pages or refuses them as the test says.  The words are the system's own
// (triangle_words).

#include <cstddef>
#include <string>
#include <vector>

namespace stand_in {

// Standard input: `text`, handed out in reads that end at the cuts (and at
// the size asked for); what the reader gives back is taken back, as a file
// would.
struct Input {
    std::string text;
    std::vector<std::size_t> cuts; // ascending offsets where a read ends
    int error = 0;                 // once all of `text` is read, what the next reads fail with
    std::size_t at = 0;
    std::size_t reads = 0;
};
extern Input input;

// One call that handed standard output bytes.
struct Call {
    enum Kind { write, gather, pages };
    Kind kind;
    std::string bytes;
    int pieces; // how many pieces it was handed: 1 for a write
};

// Standard output: every call it was handed, in order.
struct Output {
    std::vector<Call> calls;
    int gather_most = 1024;
    bool takes_pages = false;
    // The call handing pages, counted from 0, that takes `refuse_after` of
    // its pieces and then refuses pages (-1: none).
    int refuse_at = -1;
    int refuse_after = 0;
    int pages_calls = 0;
};
extern Output output;

// The kinds of the calls so far, as "write", "gather" and "pages" with a
// space between.
std::string kinds();

} // namespace stand_in
