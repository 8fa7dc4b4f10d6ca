#include "line.h"

#include <algorithm>
#include <cstring>

namespace line {
namespace {

// In static storage, not on the stack, where any filter's stack limit must
// hold it; zero-filled until used, so a page costs memory only once touched.
//
// Each region starts on a page of its own where pages are 4096 bytes, the
// smallest Linux uses, so that a piece spans as few pages as it can.  Where
// they are larger, a page of the pieces may hold bytes of the row region
// too, whose asterisks change; that is harmless, as a pipe handed a page
// passes on only the bytes it was handed, never the rest of the page.
constexpr std::size_t smallest_page = 4096;

// The row region: a span of spaces, ending where a span of asterisks
// begins, and room after those for a line end.  The spaces never change;
// they serve the pieces too.
alignas(smallest_page) char row_region[2 * span + 2];
char* const spaces_end = row_region + span;
// The fixed region: a span of asterisks and the line end after it.
alignas(smallest_page) char fixed_region[span + 2];
char* const fixed_end = fixed_region + span;

char end_bytes[2];
std::size_t end_size = 0;
std::size_t stars_needed = 0;
bool fixed_filled = false;

} // namespace

Line::Line(int height, const char* end)
{
    end_size = std::strlen(end);
    std::memcpy(end_bytes, end, end_size);
    fixed_filled = false;
    if (height <= 0)
        return;
    const auto most = static_cast<std::int64_t>(span);
    const auto spaces = static_cast<std::size_t>(std::min(std::int64_t{height} - 1, most));
    stars_needed = static_cast<std::size_t>(std::min(widest(height), most));
    std::memset(spaces_end - spaces, ' ', spaces);
    std::memset(spaces_end, '*', stars_needed);
}

int Line::write_window(std::int64_t spaces, std::int64_t stars,
                       int (*write)(const char*, std::size_t))
{
    char* const end = spaces_end + stars;
    const char under[2] = {end[0], end[1]};
    end[0] = end_bytes[0];
    end[1] = end_size == 2 ? end_bytes[1] : under[1];
    const int result =
        write(spaces_end - spaces, static_cast<std::size_t>(spaces + stars) + end_size);
    end[0] = under[0];
    end[1] = under[1];
    return result;
}

Pieces Line::pieces(std::int64_t spaces, std::int64_t stars)
{
    // Never written again once filled.
    if (!fixed_filled) {
        std::memset(fixed_end - stars_needed, '*', stars_needed);
        std::memcpy(fixed_end, end_bytes, end_size);
        fixed_filled = true;
    }
    return Pieces(spaces, stars);
}

bool Pieces::next(const char*& data, std::size_t& size)
{
    const auto whole = static_cast<std::int64_t>(span);
    if (spaces_ > 0) {
        const std::int64_t take = std::min(spaces_, whole);
        data = spaces_end - take;
        size = static_cast<std::size_t>(take);
        spaces_ -= take;
        return true;
    }
    if (stars_ > whole) {
        data = fixed_region;
        size = span;
        stars_ -= whole;
        return true;
    }
    if (stars_ < 0)
        return false;
    data = fixed_end - stars_;
    size = static_cast<std::size_t>(stars_) + end_size;
    stars_ = -1; // the line end is out
    return true;
}

} // namespace line
