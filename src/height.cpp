#include "height.h"

#include "system.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace {

// What one read asks for: at a terminal it gets the line typed, from a
// pipe what is there; more is read only while the number has not ended.
// A small part of what a pipe holds.
constexpr std::size_t read_size = 8192; // twice a terminal's longest line, 4096 on Linux
char bytes[read_size];

bool is_space(unsigned char byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

bool is_digit(unsigned char byte)
{
    return byte >= '0' && byte <= '9';
}

} // namespace

Height read_height()
{
    enum class At { space, sign, digits };
    At at = At::space;
    bool negative = false;
    // The digits' value, held at the farthest end of int's range once past
    // it, where more digits change nothing.
    constexpr std::int64_t farthest = -std::int64_t{INT_MIN}; // INT_MAX + 1
    std::int64_t magnitude = 0;

    for (bool ended = false; !ended;) {
        const InputRead read = read_input(bytes, read_size);
        if (read.outcome == InputRead::failed)
            return {0, read.error};
        if (read.outcome == InputRead::end)
            break;
        const std::size_t got = read.size;
        std::size_t i = 0;
        for (; i < got; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (end_of_text_byte && byte == *end_of_text_byte)
                break;
            if (at == At::space && is_space(byte))
                continue;
            if (at == At::space && (byte == '+' || byte == '-')) {
                negative = byte == '-';
                at = At::sign;
                continue;
            }
            if (!is_digit(byte))
                break;
            at = At::digits;
            magnitude = std::min(magnitude * 10 + (byte - '0'), farthest);
        }
        ended = i < got;
        if (ended)
            leave_unread(got - i);
    }

    if (at != At::digits)
        return {0, 0};
    return {static_cast<int>(
                std::clamp<std::int64_t>(negative ? -magnitude : magnitude, INT_MIN, INT_MAX)),
            0};
}
