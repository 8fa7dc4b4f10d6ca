/*
 * Carries out the common code's system calls in memory, over the two globals `input` and `output`.
 * Reads move `input.at` through the text, while writes, gathers and the pieces taken as pages are
 * appended to `output.calls`. Both globals keep their state between calls, so a test assigns fresh
 * ones before each run.
 */
#include "stand_in.h"

#include "system.h"

#include <algorithm>
#include <cstring>

namespace stand_in {

Input input;
Output output;

std::string kinds()
{
    // Indexed by Call::Kind, so the order must match that enum.
    static const char* const names[] = {"write", "gather", "pages"};
    std::string all;
    for (const Call& call : output.calls)
        all += (all.empty() ? "" : " ") + std::string(names[call.kind]);
    return all;
}

namespace {

// Keeps the call, and takes its pieces as all out.
Handed keep(Call::Kind kind, Batch batch)
{
    std::string bytes;
    for (int i = 0; i < batch.count; ++i)
        bytes.append(batch.first[i].data, batch.first[i].size);
    output.calls.push_back({kind, bytes, batch.count});
    return {Handed::done, 0, {batch.first + batch.count, 0}};
}

} // namespace

} // namespace stand_in

using stand_in::input;
using stand_in::output;

// As on POSIX systems, no byte ends the input but its end; or, built for
// the rule of another system, the byte that does there.
#ifdef TRIANGLE_STAND_IN_END_OF_TEXT
const std::optional<unsigned char> end_of_text_byte = TRIANGLE_STAND_IN_END_OF_TEXT;
#else
const std::optional<unsigned char> end_of_text_byte;
#endif

InputRead read_input(char* bytes, std::size_t size)
{
    ++input.reads;
    if (input.at == input.text.size())
        return input.error != 0 ? InputRead{InputRead::failed, 0, input.error}
                                : InputRead{InputRead::end, 0, 0};
    std::size_t end = input.text.size();
    // The first cut strictly past `at`, so a cut already reached cannot make an empty read: with
    // cuts 2, 3 and 8 and `at` 2, the read ends at 3. The search needs the cuts ascending.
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
    // `count` must not exceed `at`, which is unsigned and would wrap.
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

Handed write_out_gathered(Batch batch)
{
    return stand_in::keep(stand_in::Call::gather, batch);
}

bool ready_output_for_pages()
{
    return output.takes_pages;
}

Handed hand_out_pages(Batch batch)
{
    // The count starts at 0 and only rises, so a `refuse_at` of -1 matches no call.
    if (output.pages_calls++ != output.refuse_at)
        return stand_in::keep(stand_in::Call::pages, batch);
    // The first pieces taken, the rest refused.
    if (output.refuse_after > 0) {
        // Only the pieces taken are recorded: a call refused with `refuse_after` 0 adds nothing to
        // kinds().
        stand_in::keep(stand_in::Call::pages, {batch.first, output.refuse_after});
        batch = {batch.first + output.refuse_after, batch.count - output.refuse_after};
    }
    return {Handed::pages_refused, 0, batch};
}
