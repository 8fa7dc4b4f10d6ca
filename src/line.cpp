#include "line.h"

#include <algorithm>
#include <cstring>

namespace line {

void Line::fill(Row most, const char* end)
{
    end_size_ = std::strlen(end);
    std::memcpy(end_, end, end_size_);
    fixed_filled_ = false;
    const auto whole = static_cast<std::int64_t>(span);
    const auto spaces = static_cast<std::size_t>(std::clamp<std::int64_t>(most.spaces, 0, whole));
    stars_needed_ = static_cast<std::size_t>(std::clamp<std::int64_t>(most.stars, 0, whole));
    std::memset(spaces_end() - spaces, ' ', spaces);
    std::memset(spaces_end(), '*', stars_needed_);
}

int Line::write_window(Row row, int (*write)(const char*, std::size_t))
{
    char* const end = spaces_end() + row.stars;
    // Copies of a known size, and a loop over a byte or two, which need no
    // call of memcpy: a memcpy of the line end costs a drawing 20000 rows
    // high into /dev/null 1.3 to 1.6% more, where two identical builds
    // differ by 0.7% at most (bench/compare).
    char under[line_end_most];
    std::memcpy(under, end, line_end_most);
    for (std::size_t i = 0; i < end_size_; ++i)
        end[i] = end_[i];
    const int result = write(spaces_end() - row.spaces,
                             static_cast<std::size_t>(row.spaces + row.stars) + end_size_);
    std::memcpy(end, under, line_end_most);
    return result;
}

Pieces Line::pieces(Row row)
{
    // Never written again once filled.
    if (!fixed_filled_) {
        std::memset(fixed_end() - stars_needed_, '*', stars_needed_);
        std::memcpy(fixed_end(), end_, end_size_);
        fixed_filled_ = true;
    }
    return Pieces(spaces_end(), fixed_region_, end_size_, row);
}

std::optional<Piece> Pieces::next()
{
    const auto whole = static_cast<std::int64_t>(span);
    if (left_.spaces > 0) {
        const std::int64_t take = std::min(left_.spaces, whole);
        left_.spaces -= take;
        return Piece{spaces_end_ - take, static_cast<std::size_t>(take)};
    }
    if (ended_)
        return {};
    if (left_.stars > whole) {
        left_.stars -= whole;
        return Piece{fixed_region_, span};
    }
    ended_ = true;
    return Piece{fixed_region_ + span - left_.stars,
                 static_cast<std::size_t>(left_.stars) + end_size_};
}

} // namespace line
