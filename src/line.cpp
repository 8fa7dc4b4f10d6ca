#include "line.h"

#include <algorithm>
#include <cstring>

namespace line {
namespace {

// In static storage, not on the stack, where any filter's stack limit must
// hold it; zero-filled until used, so a page costs memory only once touched.
// Page-aligned, so that a piece spans as few pages as it can, and so that no
// page of the pieces is shared with the windows' asterisks, which change.
//
// windows: a block of spaces, ending where a block of asterisks begins, and
// room after those for a line end.  The spaces never change; they serve the
// pieces too.
alignas(4096) char windows[2 * block + 2];
char* const spaces_end = windows + block;
// pieces_stars: a block of asterisks and the line end after it.
alignas(4096) char pieces_stars[block + 2];
char* const pieces_end = pieces_stars + block;

char end_bytes[2];
std::size_t end_size = 0;
std::size_t stars_needed = 0;
bool pieces_filled = false;

} // namespace

void fill(int height, const char* end)
{
    end_size = std::strlen(end);
    std::memcpy(end_bytes, end, end_size);
    pieces_filled = false;
    if (height <= 0)
        return;
    const auto most = static_cast<std::int64_t>(block);
    const auto spaces = static_cast<std::size_t>(std::min(std::int64_t{height} - 1, most));
    stars_needed = static_cast<std::size_t>(std::min(widest(height), most));
    std::memset(spaces_end - spaces, ' ', spaces);
    std::memset(spaces_end, '*', stars_needed);
}

int send_window(std::int64_t spaces, std::int64_t stars, int (*send)(const char*, std::size_t))
{
    char* const end = spaces_end + stars;
    const char under[2] = {end[0], end[1]};
    end[0] = end_bytes[0];
    end[1] = end_size == 2 ? end_bytes[1] : under[1];
    const int result =
        send(spaces_end - spaces, static_cast<std::size_t>(spaces + stars) + end_size);
    end[0] = under[0];
    end[1] = under[1];
    return result;
}

Pieces::Pieces(std::int64_t spaces, std::int64_t stars) : spaces_(spaces), stars_(stars)
{
    // Filled the first time a row goes by pieces, which many drawings never
    // do, and never written again.
    if (!pieces_filled) {
        std::memset(pieces_end - stars_needed, '*', stars_needed);
        std::memcpy(pieces_end, end_bytes, end_size);
        pieces_filled = true;
    }
}

bool Pieces::next(const char*& data, std::size_t& size)
{
    const auto whole = static_cast<std::int64_t>(block);
    if (spaces_ > 0) {
        const std::int64_t take = std::min(spaces_, whole);
        data = spaces_end - take;
        size = static_cast<std::size_t>(take);
        spaces_ -= take;
        return true;
    }
    if (stars_ > whole) {
        data = pieces_stars;
        size = block;
        stars_ -= whole;
        return true;
    }
    if (stars_ < 0)
        return false;
    data = pieces_end - stars_;
    size = static_cast<std::size_t>(stars_) + end_size;
    stars_ = -1; // the line end is out
    return true;
}

} // namespace line
