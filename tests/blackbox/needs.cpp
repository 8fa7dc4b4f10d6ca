/*
 * Decides whether the machine and the program under test offer what a test asks for, and words the
 * reason where they do not. unmet takes the needs in the order given and stops at the first for
 * which why_not returns a sentence; NEEDS then uses that sentence as its skip message. Some
 * answers rest on constants in expect, others are probed when asked, such as the PATH or the
 * effective user.
 */
#include "needs.h"

#include "expect.h"
#include "process.h"

#include <unistd.h>

#include <cstdlib>

namespace needs {
namespace {

// Why `need` is not met here, or nullptr where it is.
const char* why_not(Need need)
{
    switch (need) {
    case Need::posix:
        return expect::windows_target
                   ? "for a POSIX program: the program under test is the Windows one"
                   : nullptr;
    case Need::windows:
        return !expect::windows_target
                   ? "for the Windows program: elsewhere the pause is the program's own"
                   : nullptr;
    case Need::native:
        return expect::emulated ? "not under an emulator, whose calls, stack and words strace "
                                  "and the test would see"
                                : nullptr;
    case Need::strace:
        return !proc::on_path("strace") ? "needs strace, which is not on the PATH" : nullptr;
    case Need::bash:
        return !proc::on_path("bash") ? "needs bash, which is not on the PATH" : nullptr;
    case Need::root:
        return geteuid() != 0 ? "needs root" : nullptr;
    // The static keeps the answer, so the trial unshare, which starts a shell, runs at most once
    // per process. Without root the && stops before anything is run.
    case Need::mount_namespace: {
        // Not in a chroot, say, where / is no mount point to make private.
        static const bool can = geteuid() == 0 && proc::on_path("unshare") &&
                                proc::on_path("mount") &&
                                std::system("unshare -m true >/dev/null 2>&1") == 0;
        return !can ? "needs a mount namespace of its own: root, unshare and mount, not in a "
                      "chroot"
                    : nullptr;
    }
    case Need::refusing_calls:
        return proc::refusing("ENOSYS", "select").empty()
                   ? "needs the helper that makes calls fail, built here for Linux programs"
                   : nullptr;
    case Need::pages:
        return proc::refusing_splice().empty()
                   ? "needs a program that hands a pipe its pages, as on Linux"
                   : nullptr;
    case Need::no_descriptors:
        return proc::with_no_descriptors().empty()
                   ? "the program cannot start with no descriptor left to open here"
                   : nullptr;
    }
    // Each case returns, so only a value outside the enumeration gets here, and it counts as met.
    return nullptr;
}

} // namespace

std::string unmet(std::initializer_list<Need> needs)
{
    // Needs after the first unmet one are not probed.
    for (const Need need : needs)
        if (const char* why = why_not(need))
            return why;
    return "";
}

} // namespace needs
