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
// anything else through code page 437.
PcKey pc_key_from_character(char32_t ch);

// Learns the codes curses gives the xterm-style Shift+Up and Shift+Down
// keys of the current terminal; call once curses has started.
void learn_shifted_arrows();
