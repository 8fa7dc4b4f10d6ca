#pragma once

// How every kind of test shows what it saw and names its cases.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

namespace naming {

// `text` in quotes, with its line ends, tabs and other control bytes
// spelled out.
inline std::string visible(std::string_view text)
{
    std::string shown;
    for (const char c : text) {
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else if (static_cast<unsigned char>(c) < 0x20)
            shown += std::string("\\x") + "0123456789abcdef"[c >> 4] + "0123456789abcdef"[c & 0xf];
        else
            shown += c;
    }
    return "\"" + shown + "\"";
}

// Names each case of a table after its `what`, as far as gtest allows.
template <class Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char c : std::string_view(info.param.what))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    return name;
}

// Shows a case by its `what` in gtest's messages.
template <class Case>
auto operator<<(std::ostream& os, const Case& c) -> decltype(c.what, os)
{
    return os << c.what;
}

} // namespace naming
