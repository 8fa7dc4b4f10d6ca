#pragma once

// What the program should write, and checks of what it wrote, shared by the
// black-box tests.

#include "exit_status.h"
#include "naming.h"
#include "process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace expect {

using naming::case_name;
using naming::visible;
using naming::operator<<;

inline const bool windows_target = proc::under_test().windows;
// A POSIX program of another machine, run by an emulator of it (qemu-user):
// the emulator is a program of this machine, with a stack, system calls and
// words of its own.
inline const bool emulated = !windows_target && !proc::under_test().launcher.empty();
inline const std::string prompt = "Please input the height of triangle:";

inline std::string row(int height, int r)
{
    return std::string(static_cast<std::size_t>(height - 1 - r), ' ') +
           std::string(static_cast<std::size_t>(2 * r + 1), '*') + "\n";
}

inline std::string rows(int height)
{
    std::string all;
    for (int r = 0; r < height; ++r)
        all += row(height, r);
    return all;
}

// How the program is started: as usual, or where it may open no descriptor
// (RLIMIT_NOFILE 0), as a sandbox may start it.
struct Started {
    bool no_descriptors;
    const char* what;
};

inline const Started ways_started[] = {{false, "as usual"},
                                       {true, "with no descriptor left to open"}};

// The words the program under test says for the errno `error`: its C
// library's, which need not be the suite's.  Asked of the program itself,
// where strace can make its prompt's write fail so, under an emulator too,
// whose first write is the program's; elsewhere (no strace, Windows) the
// suite's own.  Once for each error.
std::string words_for(int error);

// Standard output with a Windows program's "\r\n" line ends folded to "\n".
inline std::string with_posix_line_ends(const std::string& out)
{
    if (!windows_target)
        return out;
    std::string folded;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (!(out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n'))
            folded += out[i];
    return folded;
}

// Whether every line of `text` ends as the system's own lines do: "\r\n"
// on Windows, "\n" elsewhere.  The other checks fold "\r\n" to "\n"
// first, so a bare "\n" from a Windows program is seen only here.
inline ::testing::AssertionResult lines_end_as_the_system_does(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (text[i] == '\n' && windows_target && (i == 0 || text[i - 1] != '\r'))
            return ::testing::AssertionFailure()
                   << "a bare \\n at byte " << i << " of " << visible(text);
        if (crlf && !windows_target)
            return ::testing::AssertionFailure()
                   << "a \\r\\n at byte " << i << " of " << visible(text);
        if (crlf)
            ++i;
    }
    return ::testing::AssertionSuccess();
}

// Where `out` first departs from `expected`, the prompt and then `drawing`,
// said as a person would look for it: in the prompt, or at a row and
// column, with a little of each side from there.
inline std::string first_difference(const std::string& out, const std::string& drawing)
{
    const std::string expected = prompt + drawing;
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(out.begin(), out.end(), expected.begin(), expected.end()).first -
        out.begin());
    constexpr std::size_t shown = 40;
    const auto excerpt = [&](const std::string& text) {
        return visible(std::string_view(text).substr(std::min(at, text.size()), shown)) +
               (text.size() > at + shown ? "..." : "");
    };
    std::string where;
    if (at < prompt.size() || out.size() < prompt.size()) {
        where = "the prompt is wrong: it begins " + visible(out.substr(0, prompt.size()));
    } else {
        const std::size_t drawn = at - prompt.size();
        const std::size_t row = static_cast<std::size_t>(std::count(
            drawing.begin(), drawing.begin() + static_cast<std::ptrdiff_t>(drawn), '\n'));
        const std::size_t row_start = drawing.rfind('\n', drawn == 0 ? 0 : drawn - 1);
        const std::size_t column =
            row_start == std::string::npos || drawn == 0 ? drawn : drawn - row_start - 1;
        where = "row " + std::to_string(row) + ", column " + std::to_string(column);
    }
    return where + " (byte " + std::to_string(at) + " of " + std::to_string(out.size()) +
           " written, " + std::to_string(expected.size()) + " expected): wrote " + excerpt(out) +
           " where " + excerpt(expected) + " belongs";
}

// Checks that the program wrote the prompt and then exactly `drawing`.  A
// Windows program's lines end in "\r\n", and its PAUSE writes words of its
// own after the drawing, whose wording differs from one version to another:
// there, something must follow the rows, and it must not be an asterisk.
inline ::testing::AssertionResult drew(const proc::Result& run, const std::string& drawing)
{
    const std::string out = with_posix_line_ends(run.out);
    const std::string expected = prompt + drawing;
    if (!windows_target) {
        if (out == expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << first_difference(out, drawing);
    }
    if (out.compare(0, expected.size(), expected) != 0)
        return ::testing::AssertionFailure() << first_difference(out, drawing);
    const std::string pause = out.substr(expected.size());
    if (pause.empty() || pause.find('*') != std::string::npos)
        return ::testing::AssertionFailure()
               << "after the rows came " << visible(pause.substr(0, 200))
               << ", not the words of the pause";
    return ::testing::AssertionSuccess();
}

// Checks a drawing as it streams past, without keeping it: a drawing can be
// far larger than memory.  What follows the last row is only counted.
class StreamCheck {
public:
    StreamCheck(int height, std::uint64_t stop_after) : height_(height), stop_after_(stop_after) {}

    // Returns false once it has seen enough, or something wrong.
    bool operator()(std::string_view chunk)
    {
        while (!chunk.empty() && failure_.empty() && seen_ < stop_after_) {
            const std::size_t n = step(chunk);
            seen_ += n;
            chunk.remove_prefix(n);
        }
        return failure_.empty() && seen_ < stop_after_;
    }

    const std::string& failure() const { return failure_; }
    std::uint64_t bytes_seen() const { return seen_; }

    // Whether all it saw was the whole drawing, right to the last row's end
    // and, where nothing but the drawing may follow (not on Windows, where
    // PAUSE writes its words), no further.
    ::testing::AssertionResult saw_whole_drawing() const
    {
        if (!failure_.empty())
            return ::testing::AssertionFailure() << failure_;
        if (row_ != height_)
            return ::testing::AssertionFailure()
                   << row_ << " rows of " << height_ << " arrived, " << seen_ << " bytes";
        if (!windows_target && after_ != 0)
            return ::testing::AssertionFailure() << after_ << " bytes came after the last row";
        return ::testing::AssertionSuccess();
    }

private:
    // Checks the longest stretch at the start of `chunk` that should match
    // one piece of the drawing, and returns its length.
    std::size_t step(std::string_view chunk)
    {
        if (seen_ < prompt.size())
            return expect(chunk, prompt, seen_, "the prompt");
        if (row_ == height_) {
            after_ += chunk.size();
            return chunk.size();
        }
        const std::int64_t spaces = height_ - 1 - row_;
        const std::int64_t stars = 2 * row_ + 1;
        if (column_ < spaces)
            return run_of(' ', spaces - column_, chunk);
        if (column_ < spaces + stars)
            return run_of('*', spaces + stars - column_, chunk);
        const std::string_view line_end = windows_target ? "\r\n" : "\n";
        const auto at = static_cast<std::size_t>(column_ - spaces - stars);
        const std::size_t n = expect(chunk, line_end, at, "a line end");
        column_ += static_cast<std::int64_t>(n);
        if (at + n == line_end.size()) {
            ++row_;
            column_ = 0;
        }
        return n;
    }

    std::size_t expect(std::string_view chunk, std::string_view text, std::size_t at,
                       const char* what)
    {
        const std::size_t n = std::min(chunk.size(), text.size() - at);
        if (chunk.substr(0, n) != text.substr(at, n))
            fail(chunk.substr(0, n), what);
        return n;
    }

    std::size_t run_of(char want, std::int64_t left, std::string_view chunk)
    {
        const auto n = static_cast<std::size_t>(
            std::min<std::int64_t>(left, static_cast<std::int64_t>(chunk.size())));
        const std::size_t wrong = chunk.substr(0, n).find_first_not_of(want);
        if (wrong != std::string_view::npos) {
            column_ += static_cast<std::int64_t>(wrong);
            fail(chunk.substr(wrong, 1), want == ' ' ? "a space" : "an asterisk");
        }
        column_ += static_cast<std::int64_t>(n);
        return n;
    }

    void fail(std::string_view found, const char* wanted)
    {
        const std::string where =
            seen_ < prompt.size()
                ? "the prompt is wrong at byte " + std::to_string(seen_)
                : "row " + std::to_string(row_) + ", column " + std::to_string(column_);
        failure_ = where + ": " + visible(found.substr(0, 40)) + " where " + wanted + " belongs";
    }

    std::int64_t height_;
    std::uint64_t stop_after_;
    std::uint64_t seen_ = 0;
    std::uint64_t after_ = 0;
    std::int64_t row_ = 0;
    std::int64_t column_ = 0;
    std::string failure_;
};

} // namespace expect
