#pragma once

// The command line: --help and --version, and on Windows /? too.  The
// height itself is read from standard input, never from here.

// What the arguments asked for.
struct Answer {
    enum What {
        draw,     // nothing but perhaps "--": go on and draw
        answered, // the usage or the version was printed, or failed to be
        refused,  // something not understood, said on standard error
    };
    What what = draw;
    int write_error = 0; // answered: the errno of the print that failed, or 0
};

// Answers the program's arguments: prints the usage or the version, or says
// on standard error what it does not understand.
Answer answer_arguments(int argc, char* argv[]);
