// Keys by name, as the BIOS key read reports them: scan code in the high
// byte, character in the low byte (0 for extended keys such as the arrows).
// The core's key tables, the terminal's key mapping and the tests all use
// these names; no key code is written as a number anywhere else.
#pragma once

#include <stdint.h>

// Extended keys: character 0, told apart by the scan code alone.
const uint16_t KEY_CODE_HOME = 0x4700;
const uint16_t KEY_CODE_UP = 0x4800;
const uint16_t KEY_CODE_PAGE_UP = 0x4900;
const uint16_t KEY_CODE_LEFT = 0x4B00;
const uint16_t KEY_CODE_RIGHT = 0x4D00;
const uint16_t KEY_CODE_END = 0x4F00;
const uint16_t KEY_CODE_DOWN = 0x5000;
const uint16_t KEY_CODE_PAGE_DOWN = 0x5100;
const uint16_t KEY_CODE_INSERT = 0x5200;
const uint16_t KEY_CODE_DELETE = 0x5300;
const uint16_t KEY_CODE_F1 = 0x3B00;       // F1-F10 follow on: 0x3C00 ... 0x4400
const uint16_t KEY_CODE_F11 = 0x8500;
const uint16_t KEY_CODE_F12 = 0x8600;
const uint16_t KEY_CODE_SHIFT_TAB = 0x0F00;
const uint16_t KEY_CODE_ALT_S = 0x1F00;    // Alt+letter: the letter's scan code, character 0
const uint16_t KEY_CODE_KEYPAD_7 = 0x4737; // Home's key with Num Lock on: character '7'

// Control keys: a character below 0x20 with its own scan code.
const uint16_t KEY_CODE_ESC = 0x011B;
const uint16_t KEY_CODE_BACKSPACE = 0x0E08;
const uint16_t KEY_CODE_TAB = 0x0F09;
const uint16_t KEY_CODE_ENTER = 0x1C0D;
const uint16_t KEY_CODE_CTRL_A = 0x1E01;
const uint16_t KEY_CODE_CTRL_H = 0x2308;  // character 0x08, as Backspace, with H's scan code
const uint16_t KEY_CODE_CTRL_Q = 0x1011;
const uint16_t KEY_CODE_CTRL_X = 0x2D18;
const uint16_t KEY_CODE_SPACE = 0x3920;
// Ctrl+Break: the BIOS puts 0x0000 in the keyboard buffer, and DOS notes the
// break for its next character call.
const uint16_t KEY_CODE_CTRL_BREAK = 0x0000;
// Ctrl+C: an ordinary key to the BIOS; DOS takes it as a break when it finds
// it first in the keyboard buffer during a character call.
const uint16_t KEY_CODE_CTRL_C = 0x2E03;

// The character byte of the control keys, which is what the field editor and
// the key table compare (any scan code goes), and the bell character.
const uint8_t CHAR_BELL = 0x07;     // written to the console, rings its bell
const uint8_t CHAR_BACKSPACE = 0x08;
const uint8_t CHAR_ENTER = 0x0D;
const uint8_t CHAR_CTRL_Q = 0x11;
const uint8_t CHAR_CTRL_X = 0x18;
const uint8_t CHAR_ESC = 0x1B;

// The BIOS shift flags, as shift_state_read reports them.
const uint8_t SHIFT_RIGHT = 0x01;
const uint8_t SHIFT_LEFT = 0x02;
const uint8_t SHIFT_EITHER = SHIFT_RIGHT | SHIFT_LEFT;
const uint8_t SHIFT_CTRL = 0x04;
const uint8_t SHIFT_INSERT = 0x80;  // insert mode, toggled by the Insert key

constexpr uint8_t key_scan(uint16_t key) { return (uint8_t)(key >> 8); }
constexpr uint8_t key_char(uint16_t key) { return (uint8_t)key; }
