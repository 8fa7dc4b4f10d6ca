/*
 * Gets an errno's text by making the program's own write fail with it and cutting the words out of
 * its error line; strerror's text stands wherever that cannot be done.
 */
#include "expect.h"

#include <cerrno>
#include <cstring>
#include <map>

namespace expect {

namespace {

// The errors the suite asks the words of, by the names strace takes.
const char* name_of(int error)
{
    switch (error) {
    case EPERM:
        return "EPERM";
    case EBADF:
        return "EBADF";
    case EIO:
        return "EIO";
    case ENOSPC:
        return "ENOSPC";
    case EPIPE:
        return "EPIPE";
    case EISDIR:
        return "EISDIR";
    case EINVAL:
        return "EINVAL";
    default:
        return nullptr;
    }
}

} // namespace

std::string words_for(int error)
{
    static std::map<int, std::string> said;
    if (const auto known = said.find(error); known != said.end())
        return known->second;
    // Copied at once, as a later strerror call may overwrite its buffer.
    std::string words = std::strerror(error);
    const char* name = name_of(error);
    if (name != nullptr && !windows_target && proc::on_path("strace")) {
        proc::Options options;
        options.input.text = "3\n";
        options.start.wrapper =
            proc::traced("/dev/null", "write", std::string("write:error=") + name + ":when=1");
        const proc::Result run = proc::run(options);
        // Taken only from a single, ended line with words after the prefix: "triangle: write
        // error: X\n" gives "X".
        const std::string before = "triangle: write error: ";
        if (run.err.rfind(before, 0) == 0 && run.err.size() > before.size() + 1 &&
            run.err.find('\n') == run.err.size() - 1)
            words = run.err.substr(before.size(), run.err.size() - before.size() - 1);
    }
    // The fallback is kept too, so a trace that gave nothing is not run again.
    said.emplace(error, words);
    return words;
}

} // namespace expect
