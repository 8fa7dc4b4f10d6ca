#pragma once

#include <cstddef>

// Standard input, for the reading of the height (height.cpp): each system
// has its own file.

// Reads up to `size` bytes into `bytes`, waiting for them as long as it
// takes; returns how many it read, or 0 at the end of the input, or when it
// cannot be read at all.
std::size_t read_input(char* bytes, std::size_t size);

// Gives back the last `count` bytes read, where the input can take them
// back: a file's offset is left just past what was used, so that whoever
// reads the file next starts there.  Elsewhere they are gone.
void leave_unread(std::size_t count);

// The byte that ends text input wherever it stands on this system, or -1.
extern const int end_of_text_byte;
