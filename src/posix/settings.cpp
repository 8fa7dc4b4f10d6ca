#include "settings.h"

#include <cstring>

namespace {

// The control characters a terminal has, as this system names them: POSIX's,
// and those of the systems that add their own.
constexpr int named_characters[] = {
    VEOF,     VEOL, VERASE, VINTR, VKILL, VMIN, VQUIT, VSTART, VSTOP, VSUSP, VTIME,
#ifdef VEOL2
    VEOL2,
#endif
#ifdef VWERASE
    VWERASE,
#endif
#ifdef VREPRINT
    VREPRINT,
#endif
#ifdef VLNEXT
    VLNEXT,
#endif
#ifdef VDISCARD
    VDISCARD,
#endif
#ifdef VSWTC
    VSWTC,
#endif
#ifdef VDSUSP
    VDSUSP,
#endif
#ifdef VSTATUS
    VSTATUS,
#endif
};

} // namespace

bool read_settings(int fd, termios& settings)
{
    std::memset(&settings, 0, sizeof settings); // its padding too
    return tcgetattr(fd, &settings) == 0;
}

bool same_settings(const termios& a, const termios& b)
{
    if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag ||
        a.c_lflag != b.c_lflag)
        return false;
    for (const int at : named_characters)
        if (a.c_cc[at] != b.c_cc[at])
            return false;
    return true;
}
