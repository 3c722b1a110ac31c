// Counts, indices and numbers of points read from structure files: every
// reader takes them through read_int_word, so that a number beyond the range
// of its field refuses the file with a message that names the field, where
// sscanf's "%d" and "%i" would store it modulo 2^32.
#pragma once

#include <cstdio>

// Set when a reader met a number outside the range of its field (the
// message named it). readdata clears it before a reader runs and refuses
// the file when it is set afterwards, whatever the reader made of the rest.
extern bool structure_field_out_of_range;

// The number at the start of `text` into `out`, read as "%d" (base 10) or
// "%i" (base 0) reads it: 1 when read; 0 when the text begins with no number
// (out unchanged, as sscanf's 0); -1 for a number outside the range of int
// (out unchanged): the message "The <field> ... lies outside the range of its
// field" is printed and structure_field_out_of_range set, so that a reader
// that stops there or takes it for no number is refused all the same. `end`,
// when given, is set after the digits, for the reading of the rest.
int read_int_word(const char *text, int &out, const char *field, int base = 10, const char **end = nullptr);

// The same for the number that fscanf's "%d" (base 10) or "%i" (base 0)
// would read next from `f`: white space, line ends among it, skipped, then
// the characters of the number taken from the stream and the one after them
// left in it.
int read_int_word(FILE *f, int &out, const char *field, int base = 10);

// A word of a file that must be a whole number and nothing else: 1 read;
// 0 when it is no number or has text after it (out unchanged); -1 for a
// number outside the range of int (out unchanged), reported as above.
int whole_int_word(const char *text, int &out, const char *field, int base = 10);
