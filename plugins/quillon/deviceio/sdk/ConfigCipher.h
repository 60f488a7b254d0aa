// The byte substitution that keeps the model file "sdkconfig" from being
// read or edited as plain text by accident. The library only unscrambles;
// the sdkconfig tool scrambles with the same table, so both always agree.
#pragma once

#include <cstddef>

// Turns stored bytes into plain text, in place. The substitution is a fixed
// permutation, so every plain byte has exactly one stored form.
void config_unscramble(unsigned char* data, std::size_t length);

// Turns plain text into its stored form, in place (the inverse of the above).
void config_scramble(unsigned char* data, std::size_t length);
