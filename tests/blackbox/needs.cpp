#include "needs.h"

#include "expect.h"
#include "process.h"

#include <unistd.h>

#include <cstdlib>

namespace needs {
namespace {

bool met(Need need)
{
    switch (need) {
    case Need::posix:
        return !expect::windows_target;
    case Need::windows:
        return expect::windows_target;
    case Need::native:
        return !expect::emulated;
    case Need::strace:
        return proc::on_path("strace");
    case Need::bash:
        return proc::on_path("bash");
    case Need::root:
        return geteuid() == 0;
    case Need::mount_namespace: {
        // Not in a chroot, say, where / is no mount point to make private.
        static const bool can = geteuid() == 0 && proc::on_path("unshare") &&
                                proc::on_path("mount") &&
                                std::system("unshare -m true >/dev/null 2>&1") == 0;
        return can;
    }
    case Need::refusing_calls:
        return !proc::refusing("ENOSYS", "select").empty();
    case Need::pages:
        return !proc::refusing_splice().empty();
    case Need::no_descriptors:
        return !proc::with_no_descriptors().empty();
    }
    return false;
}

const char* why_not(Need need)
{
    switch (need) {
    case Need::posix:
        return "for a POSIX program: the program under test is the Windows one";
    case Need::windows:
        return "for the Windows program: elsewhere the pause is the program's own";
    case Need::native:
        return "not under an emulator, whose calls, stack and words strace and the test would see";
    case Need::strace:
        return "needs strace, which is not on the PATH";
    case Need::bash:
        return "needs bash, which is not on the PATH";
    case Need::root:
        return "needs root";
    case Need::mount_namespace:
        return "needs a mount namespace of its own: root, unshare and mount, not in a chroot";
    case Need::refusing_calls:
        return "needs the helper that makes calls fail, built here for Linux programs";
    case Need::pages:
        return "needs a program that hands a pipe its pages, as on Linux";
    case Need::no_descriptors:
        return "the program cannot start with no descriptor left to open here";
    }
    return "";
}

} // namespace

std::string unmet(std::initializer_list<Need> needs)
{
    for (const Need need : needs)
        if (!met(need))
            return why_not(need);
    return "";
}

} // namespace needs
