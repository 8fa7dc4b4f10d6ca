#include "line.h"

#include <algorithm>
#include <cstring>

namespace line {

void Line::fill(int height, const char* end)
{
    end_size_ = std::strlen(end);
    std::memcpy(end_, end, end_size_);
    fixed_filled_ = false;
    stars_needed_ = 0;
    if (height <= 0)
        return;
    const auto most = static_cast<std::int64_t>(span);
    const auto spaces = static_cast<std::size_t>(std::min(std::int64_t{height} - 1, most));
    stars_needed_ = static_cast<std::size_t>(std::min(widest(height), most));
    std::memset(spaces_end() - spaces, ' ', spaces);
    std::memset(spaces_end(), '*', stars_needed_);
}

int Line::write_window(std::int64_t spaces, std::int64_t stars,
                       int (*write)(const char*, std::size_t))
{
    char* const end = spaces_end() + stars;
    // Copies of a known size, and a loop over a byte or two, which need no
    // call of memcpy: a memcpy of the line end costs a drawing 20000 rows
    // high into /dev/null 1.3 to 1.6% more, where two identical builds
    // differ by 0.7% at most (bench/compare).
    char under[line_end_most];
    std::memcpy(under, end, line_end_most);
    for (std::size_t i = 0; i < end_size_; ++i)
        end[i] = end_[i];
    const int result =
        write(spaces_end() - spaces, static_cast<std::size_t>(spaces + stars) + end_size_);
    std::memcpy(end, under, line_end_most);
    return result;
}

Pieces Line::pieces(std::int64_t spaces, std::int64_t stars)
{
    // Never written again once filled.
    if (!fixed_filled_) {
        std::memset(fixed_end() - stars_needed_, '*', stars_needed_);
        std::memcpy(fixed_end(), end_, end_size_);
        fixed_filled_ = true;
    }
    return Pieces(spaces_end(), fixed_region_, end_size_, spaces, stars);
}

bool Pieces::next(const char*& data, std::size_t& size)
{
    const auto whole = static_cast<std::int64_t>(span);
    if (spaces_ > 0) {
        const std::int64_t take = std::min(spaces_, whole);
        data = spaces_end_ - take;
        size = static_cast<std::size_t>(take);
        spaces_ -= take;
        return true;
    }
    if (stars_ > whole) {
        data = fixed_region_;
        size = span;
        stars_ -= whole;
        return true;
    }
    if (stars_ < 0)
        return false;
    data = fixed_region_ + span - stars_;
    size = static_cast<std::size_t>(stars_) + end_size_;
    stars_ = -1; // the line end is out
    return true;
}

} // namespace line
