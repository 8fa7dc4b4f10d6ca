#pragma once

// What C++'s own stream makes of an input as the height, the oracle that
// the reader of the height (src/height.cpp) is held against: by the
// in-process test of the reading rules and by the fuzz target.

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace stream_reads {

struct Oracle {
    int height;
    std::size_t left_at; // where the input's offset stands after the read
};

// The int that `std::istringstream >> int` reads from `text`, and where it
// leaves the input.  Where a byte ends text input wherever it stands
// (`end_of_text`, as a text file read by Windows' C runtime ends at
// Ctrl-Z), the stream sees only what comes before the first.
inline Oracle height_of(std::string_view text, std::optional<unsigned char> end_of_text = {})
{
    if (end_of_text)
        text = text.substr(0, text.find(static_cast<char>(*end_of_text)));
    std::istringstream in{std::string(text)};
    int height = 0;
    in >> height;
    if (in.eof())
        return {height, text.size()};
    in.clear();
    return {height, static_cast<std::size_t>(in.tellg())};
}

} // namespace stream_reads
