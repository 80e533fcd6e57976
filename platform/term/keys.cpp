#include "platform/term/keys.h"

#include <curses.h>
#include <term.h>

#include <cstring>

#include "tools/cp437.h"

namespace {

// Curses codes of Shift+Up and Shift+Down beyond KEY_SR and KEY_SF: the
// extended keys that xterm-like terminals define ("kUP" and "kDN").
int shift_up_key = -1;
int shift_down_key = -1;

struct FunctionKey {
    int curses_key;
    uint16_t code;
};

const FunctionKey FUNCTION_KEYS[] = {
    {KEY_UP, 0x4800},        {KEY_DOWN, 0x5000},   {KEY_LEFT, 0x4B00},   {KEY_RIGHT, 0x4D00},
    {KEY_PPAGE, 0x4900},     {KEY_NPAGE, 0x5100},  {KEY_HOME, 0x4700},   {KEY_END, 0x4F00},
    {KEY_IC, 0x5200},        {KEY_DC, 0x5300},     {KEY_BACKSPACE, 0x0E08}, {KEY_ENTER, 0x1C0D},
    {KEY_BTAB, 0x0F00},
    // Keypad corners and the keys some terminals send for Home and End.
    {KEY_A1, 0x4700},        {KEY_C1, 0x4F00},     {KEY_A3, 0x4900},     {KEY_C3, 0x5100},
    {KEY_FIND, 0x4700},      {KEY_SELECT, 0x4F00},
};

// Scan codes of a US keyboard, by row: the unshifted and shifted characters
// of a row share their scan codes.
struct ScanRow {
    const char* plain;
    const char* shifted;
    uint8_t first_scan;
};

const ScanRow SCAN_ROWS[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

uint8_t scan_code_of(char c)
{
    if (c == ' ') return 0x39;
    for (const ScanRow& row : SCAN_ROWS) {
        if (const char* p = std::strchr(row.plain, c)) return (uint8_t)(row.first_scan + (p - row.plain));
        if (const char* p = std::strchr(row.shifted, c)) return (uint8_t)(row.first_scan + (p - row.shifted));
    }
    return 0;
}

int key_code_of_capability(const char* name)
{
    const char* sequence = tigetstr(name);
    if (sequence == nullptr || sequence == (const char*)-1) return -1;
    int code = key_defined(sequence);
    return code > 0 ? code : -1;
}

}  // namespace

PcKey pc_key_from_function_key(int key)
{
    if (key == KEY_SR || (key == shift_up_key && key != -1)) return {0x4800, true};
    if (key == KEY_SF || (key == shift_down_key && key != -1)) return {0x5000, true};
    if (key >= KEY_F(1) && key <= KEY_F(10)) return {(uint16_t)((0x3B + key - KEY_F(1)) << 8), false};
    if (key == KEY_F(11)) return {0x8500, false};
    if (key == KEY_F(12)) return {0x8600, false};
    for (const FunctionKey& f : FUNCTION_KEYS)
        if (f.curses_key == key) return {f.code, false};
    return {0, false};
}

PcKey pc_key_from_character(char32_t ch)
{
    switch (ch) {
    case 0x1B: return {0x011B, false};
    case 0x0D:
    case 0x0A: return {0x1C0D, false};
    case 0x09: return {0x0F09, false};
    case 0x08:
    case 0x7F: return {0x0E08, false};
    }
    if (ch >= 0x01 && ch <= 0x1A) {
        // Ctrl+letter: the letter's scan code with the control character.
        return {(uint16_t)(scan_code_of((char)('a' + ch - 1)) << 8 | ch), false};
    }
    if (ch >= 0x20 && ch < 0x7F) return {(uint16_t)(scan_code_of((char)ch) << 8 | ch), false};
    if (ch < 0x80) return {0, false};
    int byte = unicode_to_cp437(ch);
    if (byte < 0) return {0, false};
    return {(uint16_t)byte, false};
}

void learn_shifted_arrows()
{
    shift_up_key = key_code_of_capability("kUP");
    shift_down_key = key_code_of_capability("kDN");
}
