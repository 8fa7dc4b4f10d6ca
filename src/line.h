#pragma once

#include <cstddef>
#include <cstdint>

// Every row is cut from one line, filled once before the first row, so that
// memory stays the same whatever the height.  A row goes out in one of two
// ways:
//
// - As a window: the row's spaces and asterisks stand next to each other,
//   and its line end is put just after its last asterisk for as long as one
//   call that copies the row takes, then taken away again.  One call a row,
//   and no byte copied by the program.  Only for a call that has copied the
//   row by the time it returns (write, WriteFile).
// - As pieces: a block of spaces, then asterisks with a line end that never
//   moves.  The bytes the pieces come from are never written again once
//   filled, so a piece can be handed to the system by reference: a pipe that
//   takes our pages may hold them long after the call, and no later window
//   can change what it holds.  Rows longer than a block take several.

namespace line {

constexpr std::size_t block = std::size_t{64} * 1024;

// The asterisks of the last and widest row of a triangle `height` rows high.
constexpr std::int64_t widest(int height)
{
    return 2 * std::int64_t{height} - 1;
}

// Fills the line for the rows of a triangle `height` rows high, each to end
// in `end`: "\n", or "\r\n".
void fill(int height, const char* end);

// Whether a row of `spaces` spaces and `stars` asterisks fits one window.
inline bool fits_window(std::int64_t spaces, std::int64_t stars)
{
    return spaces <= static_cast<std::int64_t>(block) && stars <= static_cast<std::int64_t>(block);
}

// Hands `send` the row as one window and returns what `send` returns.  The
// row must fit.
int send_window(std::int64_t spaces, std::int64_t stars, int (*send)(const char*, std::size_t));

// The pieces of a row, in order.
class Pieces {
public:
    Pieces(std::int64_t spaces, std::int64_t stars);
    // The next piece; false once the row's line end has been handed out.
    bool next(const char*& data, std::size_t& size);

private:
    std::int64_t spaces_;
    std::int64_t stars_;
};

} // namespace line
