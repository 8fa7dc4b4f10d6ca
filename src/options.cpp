#include "options.h"

#include "output.h"
#include "report.h"
#include "words.h"

#include <cstring>

namespace {

// A sign and digits: what someone who meant a height would type.
bool looks_like_height(const char* word)
{
    if (*word == '+' || *word == '-')
        ++word;
    if (*word == '\0')
        return false;
    for (; *word != '\0'; ++word)
        if (*word < '0' || *word > '9')
            return false;
    return true;
}

int print(const char* text, std::size_t size)
{
    const int error = write_out(text, size);
    return error != 0 ? report_write_error(error) : 0;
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
            // Nothing but a sign and digits, so it can be shown as it is.
            return Message()
                .add("triangle: unexpected argument ")
                .add_shown(word)
                .add(": the height is read from standard input, as in: echo ")
                .add(word)
                .add(" | triangle")
                .end(2);
        } else if (options_ended) {
            // An operand, whatever it looks like: naming an option here
            // would suggest the very word refused.
            return Message()
                .add("triangle: unexpected argument ")
                .add_shown(word)
                .add(": the height is read from standard input")
                .end(2);
        } else {
            return Message()
                .add("triangle: unknown argument ")
                .add_shown(word)
                .add("; try '")
                .add(help_form)
                .add("'")
                .end(2);
        }
    }
    if (help)
        return print(help_text, help_size);
    if (version) {
        static const char name[] = "triangle " TRIANGLE_VERSION;
        char text[sizeof name + 2];
        std::memcpy(text, name, sizeof name - 1);
        std::strcpy(text + sizeof name - 1, line_end);
        return print(text, std::strlen(text));
    }
    return keep_drawing;
}
