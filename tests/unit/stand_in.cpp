#include "stand_in.h"

#include "system.h"

#include <algorithm>
#include <cstring>

namespace stand_in {

Input input;
Output output;

std::string kinds()
{
    static const char* const names[] = {"write", "gather", "pages"};
    std::string all;
    for (const Call& call : output.calls)
        all += (all.empty() ? "" : " ") + std::string(names[call.kind]);
    return all;
}

namespace {

// Keeps the call, and takes its pieces as all out.
int keep(Call::Kind kind, Piece*& piece, int& count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(piece[i].data, piece[i].size);
    output.calls.push_back({kind, bytes, count});
    piece += count;
    count = 0;
    return 0;
}

} // namespace

} // namespace stand_in

using stand_in::input;
using stand_in::output;

// As on POSIX systems, no byte ends the input but its end; or, built for
// the rule of another system, the byte that does there.
#ifndef TRIANGLE_STAND_IN_END_OF_TEXT
#define TRIANGLE_STAND_IN_END_OF_TEXT (-1)
#endif
const int end_of_text_byte = TRIANGLE_STAND_IN_END_OF_TEXT;

InputRead read_input(char* bytes, std::size_t size)
{
    ++input.reads;
    if (input.at == input.text.size())
        return input.error != 0 ? InputRead{InputRead::failed, 0, input.error}
                                : InputRead{InputRead::end, 0, 0};
    std::size_t end = input.text.size();
    const auto cut = std::upper_bound(input.cuts.begin(), input.cuts.end(), input.at);
    if (cut != input.cuts.end())
        end = std::min(end, *cut);
    const std::size_t n = std::min(size, end - input.at);
    std::memcpy(bytes, input.text.data() + input.at, n);
    input.at += n;
    return {InputRead::got, n, 0};
}

void leave_unread(std::size_t count)
{
    input.at -= count;
}

int write_out(const char* data, std::size_t size)
{
    output.calls.push_back({stand_in::Call::write, std::string(data, size), 1});
    return 0;
}

void write_err(const char*, std::size_t) {}

int gather_most()
{
    return output.gather_most;
}

int write_out_gathered(Piece*& piece, int& count)
{
    return stand_in::keep(stand_in::Call::gather, piece, count);
}

bool ready_output_for_pages()
{
    return output.takes_pages;
}

int hand_out_pages(Piece*& piece, int& count)
{
    if (output.pages_calls++ != output.refuse_at)
        return stand_in::keep(stand_in::Call::pages, piece, count);
    if (output.refuse_after > 0) {
        int taken = output.refuse_after;
        stand_in::keep(stand_in::Call::pages, piece, taken);
        count -= output.refuse_after;
    }
    return pages_refused;
}
