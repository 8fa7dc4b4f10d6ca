// A fuzz target for the reader of the height (src/height.cpp), for
// libFuzzer: the reader, in process on the input stand-in, must read the
// height that C++'s own stream reads, and leave the input where it does.
// Built once for each system's rule of the byte that ends text input
// (TRIANGLE_STAND_IN_END_OF_TEXT), as the stand-in is.
//
// An input is the fuzzer's choice of where the reads end, then the text:
// its first byte says how many of the bytes after it (up to 15) are the
// lengths of the first reads, and the rest is the text.  A length byte
// below 128 is a read of one to three bytes, as a slow pipe or a terminal
// hands them over; one above is a read of up to 16 KiB, past the 8 KiB the
// reader asks for at a time.  Reads after those end only where the reader
// asks them to.

#include "height.h"

#include "stand_in.h"
#include "stream_reads.h"
#include "system.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t lengths = std::min<std::size_t>(data[0] % 16, size - 1);
    const auto* text = reinterpret_cast<const char*>(data + 1 + lengths);
    stand_in::Input& input = stand_in::input;
    input = stand_in::Input{};
    input.text.assign(text, size - 1 - lengths);
    std::size_t cut = 0;
    for (std::size_t i = 1; i <= lengths; ++i) {
        const std::uint8_t length = data[i];
        cut += length < 128 ? 1U + length % 3U : (length - 127U) * 128U;
        input.cuts.push_back(cut);
    }

    const stream_reads::Oracle expected = stream_reads::height_of(input.text, end_of_text_byte);
    const int height = read_height().value;
    if (height != expected.height || input.at != expected.left_at) {
        std::fprintf(stderr, "read %d, left at %zu; the stream reads %d, left at %zu\n", height,
                     input.at, expected.height, expected.left_at);
        std::abort();
    }
    return 0;
}
