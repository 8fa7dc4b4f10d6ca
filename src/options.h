#pragma once

// The command line: --help and --version, and on Windows /? too.  The
// height itself is read from standard input, never from here.

// What the arguments ask for.
struct Request {
    enum What {
        draw,           // nothing but perhaps "--": go on and draw
        help,           // the usage
        version,        // the version
        unknown,        // `word`, taken for an option, is none
        operand,        // `word` is an operand, which the program takes none of
        height_operand, // `word` is an operand that looks like a height
    };
    What what = draw;
    const char* word = nullptr; // unknown, operand, height_operand: the first refused
};

// What the program's arguments ask for; it prints nothing.
Request parse_arguments(int argc, const char* const argv[]);
