#include "options.h"

#include "report.h"
#include "system.h"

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

Answer print(const char* text, std::size_t size)
{
    return {Answer::answered, write_out(text, size)};
}

} // namespace

Answer answer_arguments(int argc, char* argv[])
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
        } else if (options_ended || looks_like_height(word)) {
            // An operand: after "--" whatever it looks like, as naming an
            // option there would suggest the very word refused.  A height,
            // nothing but a sign and digits, can be shown as it is.
            Message message;
            message.add("triangle: unexpected argument ")
                .add_shown(word)
                .add(": the height is read from standard input");
            if (looks_like_height(word))
                message.add(", as in: echo ").add(word).add(" | triangle");
            message.end();
            return {Answer::refused};
        } else {
            Message()
                .add("triangle: unknown argument ")
                .add_shown(word)
                .add("; try '")
                .add(help_form)
                .add("'")
                .end();
            return {Answer::refused};
        }
    }
    if (help)
        return print(help_text, help_size);
    if (version) {
        static const char name[] = "triangle " TRIANGLE_VERSION;
        // The name, the longest line end ("\r\n") and a null.
        char text[sizeof name + 2];
        std::memcpy(text, name, sizeof name - 1);
        std::strcpy(text + sizeof name - 1, line_end);
        return print(text, std::strlen(text));
    }
    return {Answer::draw};
}
