#pragma once

#include <cstddef>
#include <optional>

// All that a system provides the program: the one file a port reads (the
// map of the tree is CONTRIBUTING.md's).  An error is an errno, in POSIX's
// words on every system, and 0 is none.
//
// Whatever is large (the line, a batch of pieces, a table of the signals'
// actions) is in static storage, not on the stack: the program runs within
// a stack of 12 KiB, below the 16 KiB some filters are given.

// Standard input, for the reading of the height (height.cpp).

// What one read came to: `size` bytes, one at least; the end of the input,
// a read of none; or a failure, for `error`, the errno of the read or of a
// wait for the input that could not be made.  Only the end is no failure.
struct InputRead {
    enum Outcome { got, end, failed };
    Outcome outcome;
    std::size_t size; // got: how many bytes
    int error;        // failed: why
};

// Reads up to `size` bytes into `bytes`, waiting for them as long as it
// takes.
InputRead read_input(char* bytes, std::size_t size);

// Gives back the last `count` bytes read, where the input can take them
// back: a file's offset is left just past what was used, so that whoever
// reads the file next starts there.  Elsewhere they are gone.
void leave_unread(std::size_t count);

// The byte that ends text input wherever it stands on this system, where
// there is one.
extern const std::optional<unsigned char> end_of_text_byte;

// Standard output and standard error.  Everything the program writes
// leaves through here: the prompts, the rows (rows.h), the help and the
// messages.  Nothing is kept back: each call returns once all of its bytes
// have left the program.

// Writes all `size` bytes of `data` to standard output, going on after a
// short write, a signal or a full non-blocking output; returns 0, or the
// error of the write that failed, which is not tried again.
int write_out(const char* data, std::size_t size);

// The same on standard error, where a failure has nowhere left to be told.
void write_err(const char* data, std::size_t size);

// A run of bytes, one of several that leave together.
struct Piece {
    const char* data;
    std::size_t size;
};

// The most pieces any call is handed: as many as Linux's writev takes.
constexpr int most_pieces = 1024; // Linux's IOV_MAX

// The most pieces one gather takes on this system.  Each call is handed
// most_pieces at the most, whatever this says.
int gather_most();

// Pieces that leave together, in order: `count` of them from `first`.
struct Batch {
    Piece* first;
    int count;
};

// What handing out a batch came to: all of it out; a failure, for
// `error`, its errno; or, for pages only, the pages refused.  `left` is
// what is still to go, nothing once all is out: none of the bytes of a
// call that failed or was refused went.
struct Handed {
    enum Outcome { done, failed, pages_refused };
    Outcome outcome;
    int error;
    Batch left;
};

// Writes the batch, as write_out writes, in as few calls as this system
// allows: a gather where it has one, or a write each.  Done, or failed.
Handed write_out_gathered(Batch batch);

// Handing standard output the pages of the program's memory instead of
// copies of them, where the system can: a pipe, on Linux.  A system that
// cannot says so with no_pages.cpp.

// Gets standard output ready to be handed pages, where it takes them (a
// pipe is enlarged, to hold many); returns whether it takes them.  Once,
// before the first pages.
bool ready_output_for_pages();

// As write_out_gathered, but standard output is handed the pieces' pages,
// which must never change afterwards.  Or the pages refused: it takes none
// from this call on, though it would take written bytes.
Handed hand_out_pages(Batch batch);

// The pause: holds the console open after the drawing, the way the home
// platform's command processor does with PAUSE, until someone at the
// console presses a key.  Where nobody can press one it returns at once.

// What failed, in the system's words ("cannot set the terminal to read a
// key"), and why, its errno.  Nothing did where `what` is null.
struct Failure {
    const char* what = nullptr;
    int error = 0;
};

// What the pause came to: the error of its own write that failed, if one
// did (none is tried after it, nor is the key waited for), and what of the
// pause itself failed.
struct Paused {
    int write_error = 0;
    Failure failure = {};
};

Paused pause_console();

// The words that differ from one system to another.

// How this system's text lines end: "\n", or "\r\n".  Every line the
// program writes ends so, the rows too.  No longer than line_end_most,
// which each system's words check.
extern const char line_end[];
constexpr std::size_t line_end_most = 2; // "\r\n"

// Whether `word` asks for the help.
bool is_help(const char* word);

// The help, whole, with this system's line ends.
extern const char help_text[];
extern const std::size_t help_size;

// How the help is asked for, as the hint after an argument not understood
// gives it.
extern const char help_form[];
