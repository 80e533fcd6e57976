// The PC's character set (code page 437) and the bits of UTF-8 that the
// authoring tool and the terminal port need, with how their messages show
// characters. One table for the whole project.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The glyph each byte shows on a PC text screen. 0x00 is shown as a blank
// (U+0020); 0x01-0x1F and 0x7F are the PC's graphic glyphs, not controls.
extern const char32_t CP437_TO_UNICODE[256];

// A printable ASCII character that stands in for each byte's glyph where a
// character set lacks it: the character itself for 0x20-0x7E, + - | for the
// box drawing, # for the shades and blocks, the bare letter for an accented
// one, a look-alike or ? for the rest.
extern const char CP437_STAND_IN[257];

// The byte whose glyph is c, or -1 when code page 437 has none. Controls
// (U+0000-U+001F, U+007F) give -1: a byte below 0x20 is written with its
// glyph, e.g. U+263A for 0x01. A few look-alikes are accepted too
// (Greek beta and mu, the ohm sign, the n-ary sum, the empty set).
int unicode_to_cp437(char32_t c);

// Decodes one UTF-8 character from s[0..n). Returns the number of bytes it
// takes (1-4) and stores it in *out, or returns 0 for a malformed, overlong
// or surrogate sequence or one past U+10FFFF.
size_t utf8_decode(const char* s, size_t n, char32_t* out);

// Appends c to out as UTF-8.
void utf8_append(std::string& out, char32_t c);

// A character as an error message names it: 'é' (U+00E9), or "the control
// character U+001B" for one that must not reach the terminal raw.
std::string describe(char32_t c);

// Text as a message may echo it: a file name, the value of TERM, a piece of
// input. Each control character (U+0000-U+001F, U+007F-U+009F) is written
// as U+XXXX and each byte that is not UTF-8 as <XX>, so no name or input
// sends an escape sequence to the user's terminal. The tool and the
// terminal viewer echo every name through it.
std::string escaped(const std::string& text);
