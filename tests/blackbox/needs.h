#pragma once

// What a test needs of where it runs, said one way: NEEDS(...) at the top
// of the test, which skips it, saying why, where a need is not met.

#include <initializer_list>
#include <string>

namespace needs {

enum class Need {
    posix,           // the program under test is a POSIX one, not the Windows program
    windows,         // it is the Windows program, run under wine
    native,          // it runs on this machine itself, not under an emulator
    strace,          // strace is on the PATH
    bash,            // bash is on the PATH
    root,            // the tests run as root
    mount_namespace, // root can make a mount namespace of its own here (no chroot)
    refusing_calls,  // the helper that makes the program's calls fail is built here
    pages,           // the program hands a pipe its pages, which the helper can refuse
    no_descriptors,  // the program can start with no descriptor left to open
};

// Why a test that needs `needs` cannot run here, the first need not met;
// "" where all are.
std::string unmet(std::initializer_list<Need> needs);

} // namespace needs

// Skips the test, saying why, unless every need named is met here.
#define NEEDS(...)                                                                                 \
    do {                                                                                           \
        if (const std::string unmet_need = ::needs::unmet({__VA_ARGS__}); !unmet_need.empty())     \
            GTEST_SKIP() << unmet_need;                                                            \
    } while (false)
