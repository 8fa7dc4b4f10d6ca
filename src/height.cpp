#include "height.h"

#include "system.h"

#include <charconv>
#include <climits>
#include <cstddef>
#include <system_error>

namespace {

// What one read asks for: at a terminal it gets the line typed, from a
// pipe what is there; more is read only while the number has not ended.
// Twice the longest line a terminal takes in line mode (4096 on Linux),
// and a small part of what a pipe holds.
constexpr std::size_t read_size = 8192; // twice a terminal's longest line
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

int read_height()
{
    enum class At { space, sign, digits };
    At at = At::space;
    bool negative = false;
    // A sign and the significant digits, without leading zeros: one more
    // than int's ten is already out of range, and says so to from_chars.
    char number[1 + 11];
    std::size_t length = 1;
    bool too_long = false;

    for (bool ended = false; !ended;) {
        const std::size_t got = read_input(bytes, read_size);
        if (got == 0)
            break;
        std::size_t i = 0;
        for (; i < got; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (static_cast<int>(byte) == end_of_text_byte)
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
            if (length == sizeof number)
                too_long = true;
            else if (byte != '0' || length > 1)
                number[length++] = static_cast<char>(byte);
        }
        ended = i < got;
        if (ended)
            leave_unread(got - i);
    }

    if (at != At::digits)
        return 0;
    if (length == 1)
        number[length++] = '0';
    const char* first = number + 1;
    if (negative) {
        number[0] = '-';
        first = number;
    }
    int height = 0;
    const std::from_chars_result read = std::from_chars(first, number + length, height);
    if (too_long || read.ec == std::errc::result_out_of_range)
        return negative ? INT_MIN : INT_MAX;
    return height;
}
