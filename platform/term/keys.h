// Terminal keys as the PC's BIOS reports them: scan code << 8 | character.
#pragma once

#include <cstdint>

#include "platform/key_codes.h"

// One key as the BIOS keyboard buffer would hold it. code 0: the terminal
// key has no PC counterpart and is dropped.
struct PcKey {
    uint16_t code;
    bool shifted;  // Shift was held (the terminal tells only for a few keys)
};

// A curses function key (KEY_UP, KEY_F(1), ...).
PcKey pc_key_from_function_key(int key);

// A typed character: ASCII with its scan code, Ctrl+letters as 0x01-0x1A,
// anything else through code page 437. A character whose CP437 byte is a
// control code (the glyphs of 0x01-0x1F, such as the arrow of 0x1B) is
// dropped: typed or pasted text never acts as Esc, Enter or a Ctrl key.
PcKey pc_key_from_character(char32_t ch);

// Alt with a character, as terminals send it (Esc first). A letter gives
// the PC's Alt code: its scan code with character 0 (Alt+S is
// KEY_CODE_ALT_S); any other character is dropped.
PcKey pc_key_from_alt(char32_t ch);

// Teaches curses the sequences terminals commonly send for Home, End, the
// page keys, Insert, Delete, the arrows and Shift+Up/Down beside those the
// terminal's description declares, and learns the codes curses gives the
// xterm-style Shift+Up and Shift+Down keys it declares; call once curses
// has started, with the keypad on.
void learn_terminal_keys();
