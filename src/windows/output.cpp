#include "system.h"

#include "errors.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>

// Straight to WriteFile on the standard handles: no stream, and no
// text-mode translation that would scan and copy every byte to find the
// "\n" in it.  The texts carry their own "\r\n".

namespace {

// Older consoles pass each write through a heap of 64 KiB that they share
// with everything else they are asked, widened to twice its size as UTF-16;
// writes of a few tens of KiB fail there with "not enough memory".  8 KiB
// leaves room to spare, and a console shows text far more slowly than such
// writes cost.  Pipes and files take whole rows.  A console is known by
// being a character device: a handle opened for writing only can be asked
// nothing else of it.
constexpr DWORD console_most = 8 * 1024; // an eighth of an old console's 64 KiB

DWORD most_per_call(HANDLE handle)
{
    return GetFileType(handle) == FILE_TYPE_CHAR ? console_most : MAXDWORD;
}

// Writes all `size` bytes, going on where a short write stopped; a write
// that failed is not tried again.
int write_all(HANDLE handle, DWORD most, const char* data, std::size_t size)
{
    while (size > 0) {
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, most));
        DWORD done = 0;
        if (WriteFile(handle, data, asked, &done, nullptr) == 0)
            return errno_of(GetLastError());
        if (done == 0)
            return EIO;
        data += done;
        size -= done;
    }
    return 0;
}

// Standard output, found at the first write.
HANDLE out = nullptr;
DWORD out_most = 0;

} // namespace

int write_out(const char* data, std::size_t size)
{
    if (out_most == 0) {
        out = GetStdHandle(STD_OUTPUT_HANDLE);
        out_most = most_per_call(out);
    }
    return write_all(out, out_most, data, size);
}

void write_err(const char* data, std::size_t size)
{
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    static_cast<void>(write_all(err, most_per_call(err), data, size));
}

// No gather, and so no bound: each piece is a write of its own.
int gather_most()
{
    return INT_MAX;
}

Handed write_out_gathered(Batch batch)
{
    for (; batch.count > 0; ++batch.first, --batch.count)
        if (const int error = write_out(batch.first->data, batch.first->size); error != 0)
            return {Handed::failed, error, batch};
    return {Handed::done, 0, batch};
}
