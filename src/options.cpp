#include "options.h"

#include "report.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

#ifdef _WIN32
constexpr const char* help_words[] = {"--help", "-h", "/?"};
const char help_options[] = "  -h, --help, /?  show this help and exit\n"
                            "      --version   show the version and exit\n";
const char more[] = "The README beside the program says more.\n";
#else
constexpr const char* help_words[] = {"--help", "-h"};
const char help_options[] = "  -h, --help     show this help and exit\n"
                            "      --version  show the version and exit\n";
const char more[] = "The manual page says more: man triangle\n";
#endif

const char usage[] = "Usage: triangle [--help | --version]\n"
                     "\n"
                     "Asks for a height, reads one integer from standard input, and draws a\n"
                     "centred triangle of asterisks that many rows high on standard output.\n"
                     "When both are a terminal it then waits for a key.\n"
                     "\n"
                     "Options:\n";

bool is_help(const char* word)
{
    for (const char* help : help_words)
        if (std::strcmp(word, help) == 0)
            return true;
    return false;
}

// A sign and digits: what someone who meant a height would type.
bool looks_like_height(const char* word)
{
    if (*word == '+' || *word == '-')
        ++word;
    if (*word == '\0')
        return false;
    for (; *word != '\0'; ++word)
        if (std::isdigit(static_cast<unsigned char>(*word)) == 0)
            return false;
    return true;
}

// The argument as it can be shown on a terminal: a byte that is not
// printable is shown as its code, so that no argument can move the cursor
// or change the terminal's colours when it is named.
std::string shown(const char* word)
{
    std::string text = "'";
    for (; *word != '\0'; ++word) {
        const auto byte = static_cast<unsigned char>(*word);
        if (std::isprint(byte) != 0) {
            text += *word;
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            text += code;
        }
    }
    return text + "'";
}

int print(const char* const* texts, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        std::fputs(texts[i], stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        return report_write_error(errno != 0 ? errno : EIO);
    return 0;
}

} // namespace

int answer_arguments(int argc, char* argv[])
{
    bool help = false;
    bool version = false;
    bool options_ended = false; // by "--", as everywhere
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (!options_ended && std::strcmp(word, "--") == 0) {
            options_ended = true;
        } else if (!options_ended && is_help(word)) {
            help = true;
        } else if (!options_ended && std::strcmp(word, "--version") == 0) {
            version = true;
        } else if (looks_like_height(word)) {
            std::fprintf(stderr,
                         "triangle: unexpected argument %s: the height is read from standard "
                         "input, as in: echo %s | triangle\n",
                         shown(word).c_str(), word);
            return 2;
        } else {
            std::fprintf(stderr, "triangle: unknown argument %s; try 'triangle --help'\n",
                         shown(word).c_str());
            return 2;
        }
    }
    if (help) {
        const char* const texts[] = {usage, help_options, "\n", more};
        return print(texts, sizeof texts / sizeof texts[0]);
    }
    if (version) {
        const char* const texts[] = {"triangle " TRIANGLE_VERSION "\n"};
        return print(texts, 1);
    }
    return keep_drawing;
}
