#include "platform/term/keys.h"

#include <curses.h>
#include <term.h>

#include <cstring>

#include "charset/cp437.h"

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
    {KEY_UP, KEY_CODE_UP},
    {KEY_DOWN, KEY_CODE_DOWN},
    {KEY_LEFT, KEY_CODE_LEFT},
    {KEY_RIGHT, KEY_CODE_RIGHT},
    {KEY_PPAGE, KEY_CODE_PAGE_UP},
    {KEY_NPAGE, KEY_CODE_PAGE_DOWN},
    {KEY_HOME, KEY_CODE_HOME},
    {KEY_END, KEY_CODE_END},
    {KEY_IC, KEY_CODE_INSERT},
    {KEY_DC, KEY_CODE_DELETE},
    {KEY_BACKSPACE, KEY_CODE_BACKSPACE},
    {KEY_ENTER, KEY_CODE_ENTER},
    {KEY_BTAB, KEY_CODE_SHIFT_TAB},
    // Keypad corners and the keys some terminals send for Home and End.
    {KEY_A1, KEY_CODE_HOME},
    {KEY_C1, KEY_CODE_END},
    {KEY_A3, KEY_CODE_PAGE_UP},
    {KEY_C3, KEY_CODE_PAGE_DOWN},
    {KEY_FIND, KEY_CODE_HOME},
    {KEY_SELECT, KEY_CODE_END},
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
    if (c == ' ') return key_scan(KEY_CODE_SPACE);
    for (const ScanRow& row : SCAN_ROWS) {
        if (const char* p = std::strchr(row.plain, c)) return (uint8_t)(row.first_scan + (p - row.plain));
        if (const char* p = std::strchr(row.shifted, c)) return (uint8_t)(row.first_scan + (p - row.shifted));
    }
    return 0;
}

// What terminals commonly send for these keys, whatever their terminal
// description declares: tmux sends Home as ESC [ 1 ~ and Shift+Up as
// ESC [ 1 ; 2 A under any TERM, rxvt its own Home and Shift+Up, and a
// terminal with cursor keys in the other mode than curses asked for sends
// the other form. Each is given the curses code whose key it is.
struct CommonSequence {
    const char* sequence;
    int curses_key;
};

const CommonSequence COMMON_SEQUENCES[] = {
    {"\x1b[1~", KEY_HOME},  {"\x1b[7~", KEY_HOME},  {"\x1b[H", KEY_HOME},    {"\x1bOH", KEY_HOME},
    {"\x1b[4~", KEY_END},   {"\x1b[8~", KEY_END},   {"\x1b[F", KEY_END},     {"\x1bOF", KEY_END},
    {"\x1b[5~", KEY_PPAGE}, {"\x1b[6~", KEY_NPAGE}, {"\x1b[2~", KEY_IC},     {"\x1b[3~", KEY_DC},
    {"\x1b[A", KEY_UP},     {"\x1b[B", KEY_DOWN},   {"\x1b[C", KEY_RIGHT},   {"\x1b[D", KEY_LEFT},
    {"\x1bOA", KEY_UP},     {"\x1bOB", KEY_DOWN},   {"\x1bOC", KEY_RIGHT},   {"\x1bOD", KEY_LEFT},
    {"\x1b[1;2A", KEY_SR},  {"\x1b[1;2B", KEY_SF},  {"\x1b[a", KEY_SR},      {"\x1b[b", KEY_SF},
};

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
    if (key == KEY_SR || (key == shift_up_key && key != -1)) return {KEY_CODE_UP, true};
    if (key == KEY_SF || (key == shift_down_key && key != -1)) return {KEY_CODE_DOWN, true};
    if (key >= KEY_F(1) && key <= KEY_F(10)) return {(uint16_t)(KEY_CODE_F1 + ((key - KEY_F(1)) << 8)), false};
    if (key == KEY_F(11)) return {KEY_CODE_F11, false};
    if (key == KEY_F(12)) return {KEY_CODE_F12, false};
    for (const FunctionKey& f : FUNCTION_KEYS)
        if (f.curses_key == key) return {f.code, false};
    return {0, false};
}

PcKey pc_key_from_character(char32_t ch)
{
    switch (ch) {
    case CHAR_ESC: return {KEY_CODE_ESC, false};
    case CHAR_ENTER:
    case 0x0A: return {KEY_CODE_ENTER, false};
    case 0x09: return {KEY_CODE_TAB, false};
    case CHAR_BACKSPACE:
    case 0x7F: return {KEY_CODE_BACKSPACE, false};
    }
    if (ch >= 0x01 && ch <= 0x1A) {
        // Ctrl+letter: the letter's scan code with the control character.
        return {(uint16_t)(scan_code_of((char)('a' + ch - 1)) << 8 | ch), false};
    }
    if (ch >= 0x20 && ch < 0x7F) return {(uint16_t)(scan_code_of((char)ch) << 8 | ch), false};
    if (ch < 0x80) return {0, false};
    int byte = unicode_to_cp437(ch);
    if (byte < 0x20) return {0, false};  // no CP437 glyph, or the glyph of a control code
    return {(uint16_t)byte, false};
}

PcKey pc_key_from_alt(char32_t ch)
{
    bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    if (!letter) return {0, false};
    return {(uint16_t)(scan_code_of((char)ch) << 8), false};
}

void learn_terminal_keys()
{
    // A sequence the description declares keeps its meaning; key_defined is
    // 0 for a sequence curses does not know, -1 for one that would clash.
    for (const CommonSequence& c : COMMON_SEQUENCES)
        if (key_defined(c.sequence) == 0) define_key(c.sequence, c.curses_key);
    shift_up_key = key_code_of_capability("kUP");
    shift_down_key = key_code_of_capability("kDN");
}
