#include "options.h"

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

} // namespace

Request parse_arguments(int argc, const char* const argv[])
{
    bool help = false;
    bool version = false;
    bool options_ended = false; // by "--", as everywhere
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (!options_ended && std::strcmp(word, "--") == 0)
            options_ended = true;
        else if (!options_ended && is_help(word))
            help = true;
        else if (!options_ended && std::strcmp(word, "--version") == 0)
            version = true;
        // An operand: after "--" whatever it looks like, as naming an option
        // there would suggest the very word refused.
        else if (looks_like_height(word))
            return {Request::height_operand, word};
        else if (options_ended)
            return {Request::operand, word};
        else
            return {Request::unknown, word};
    }
    if (help)
        return {Request::help};
    if (version)
        return {Request::version};
    return {Request::draw};
}
