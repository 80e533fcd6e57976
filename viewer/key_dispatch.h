// The viewer's key lookup: a key table binds keys to commands, and
// dispatch_key runs the command of the row that matches a key. The key loop
// and the search field's editor each look their keys up so.
#pragma once

#include "platform/key_codes.h"

// One row of a key table, packed to six bytes on DOS. A row with scan byte 0
// matches its character with any scan code (letters, Esc, the control keys);
// an extended key matches by its scan code with character 0. No row holds
// both, which rows_hold_one_byte checks at compile time.
struct KeyBinding {
    uint16_t key_code;
    void (*command)();
} __attribute__((packed));

// True when every row of `table` before its key code 0 holds exactly one of
// a scan byte and a character.
constexpr bool rows_hold_one_byte(const KeyBinding* row)
{
    return row->key_code == 0 ||
           ((key_scan(row->key_code) == 0) != (key_char(row->key_code) == 0) && rows_hold_one_byte(row + 1));
}

// True when no row of `table` before its key code 0 holds a small letter:
// dispatch_key looks letters up as capitals.
constexpr bool rows_hold_no_small_letter(const KeyBinding* row)
{
    return row->key_code == 0 ||
           (!(key_char(row->key_code) >= 'a' && key_char(row->key_code) <= 'z') && rows_hold_no_small_letter(row + 1));
}

// Runs the command of the first row of `table` that matches `key`; the table
// ends with a row of key code 0. A key no row matches does nothing. Since no
// row holds both bytes, a key with a character can match only a character
// row, on that character, and a key without one only the row of its whole
// code: one comparison a row finds the same row. Letters work in either
// case, so a table names each letter once, as a capital. Not inlined: the
// viewer's key loop and the field editor share one copy.
__attribute__((noinline)) inline void dispatch_key(const KeyBinding* table, uint16_t key)
{
    uint16_t wanted = key_char(key) ? key_char(key) : key;
    if (wanted >= 'a' && wanted <= 'z') wanted = (uint16_t)(wanted - ('a' - 'A'));
    for (const KeyBinding* row = table; row->key_code != 0; ++row) {
        if (row->key_code == wanted) {
            row->command();
            return;
        }
    }
}
