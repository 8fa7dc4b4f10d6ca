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

bool taken_in_part(const termios& now, const termios& found, const termios& asked)
{
    // A bit is someone else's where it differs from both.
    const auto as_either = [](tcflag_t now_flags, tcflag_t found_flags, tcflag_t asked_flags) {
        return ((now_flags ^ found_flags) & (now_flags ^ asked_flags)) == 0;
    };
    if (!as_either(now.c_iflag, found.c_iflag, asked.c_iflag) ||
        !as_either(now.c_oflag, found.c_oflag, asked.c_oflag) ||
        !as_either(now.c_cflag, found.c_cflag, asked.c_cflag) ||
        !as_either(now.c_lflag, found.c_lflag, asked.c_lflag))
        return false;
    for (const int at : named_characters)
        if (now.c_cc[at] != found.c_cc[at] && now.c_cc[at] != asked.c_cc[at])
            return false;
    return true;
}
