// How terminal keys become the PC's key codes and PC attributes become
// curses colours, without a terminal.
#include <curses.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/term/colours.h"
#include "platform/term/keys.h"

namespace {

TEST(TerminalKeys, FunctionKeysBecomeBiosScanCodes)
{
    struct Case {
        int curses_key;
        uint16_t code;
        bool shifted;
    };
    const Case cases[] = {
        {KEY_UP, KEY_CODE_UP, false},
        {KEY_DOWN, KEY_CODE_DOWN, false},
        {KEY_LEFT, KEY_CODE_LEFT, false},
        {KEY_RIGHT, KEY_CODE_RIGHT, false},
        {KEY_PPAGE, KEY_CODE_PAGE_UP, false},
        {KEY_NPAGE, KEY_CODE_PAGE_DOWN, false},
        {KEY_HOME, KEY_CODE_HOME, false},
        {KEY_END, KEY_CODE_END, false},
        {KEY_IC, KEY_CODE_INSERT, false},
        {KEY_DC, KEY_CODE_DELETE, false},
        {KEY_F(1), KEY_CODE_F1, false},
        {KEY_F(10), 0x4400, false},  // the tenth after F1's scan code 0x3B
        {KEY_F(12), KEY_CODE_F12, false},
        {KEY_BACKSPACE, KEY_CODE_BACKSPACE, false},
        {KEY_ENTER, KEY_CODE_ENTER, false},
        // Shift+Up and Shift+Down as the terminal reports them
        {KEY_SR, KEY_CODE_UP, true},
        {KEY_SF, KEY_CODE_DOWN, true},
        // No PC counterpart: dropped
        {KEY_MOUSE, 0, false},
    };
    for (const Case& c : cases) {
        PcKey key = pc_key_from_function_key(c.curses_key);
        EXPECT_EQ(key.code, c.code) << "curses key " << c.curses_key;
        EXPECT_EQ(key.shifted, c.shifted) << "curses key " << c.curses_key;
    }
}

// Curses started on a pipe, for one terminal type: what it makes of the
// bytes written into the pipe, as the viewer's key reading sees them.
class CursesOnAPipe {
public:
    explicit CursesOnAPipe(const char* term)
    {
        if (pipe(fds_) != 0) return;
        in_ = fdopen(fds_[0], "r");
        out_ = std::fopen("/dev/null", "w");
        screen_ = newterm(term, out_, in_);
        if (screen_ == nullptr) return;
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);
        learn_terminal_keys();
    }
    ~CursesOnAPipe()
    {
        if (screen_) {
            endwin();
            delscreen(screen_);
        }
        if (in_) std::fclose(in_);
        if (out_) std::fclose(out_);
        close(fds_[1]);
    }
    bool started() const { return screen_ != nullptr; }

    // The key the bytes make, or {0, false} when they are no function key
    // (a lone Esc and the rest as characters); what is left is read away.
    PcKey key_of(const std::string& bytes)
    {
        if (write(fds_[1], bytes.data(), bytes.size()) != (ssize_t)bytes.size()) return {0, false};
        wint_t ch;
        int r = wget_wch(stdscr, &ch);
        PcKey key = r == KEY_CODE_YES ? pc_key_from_function_key((int)ch) : PcKey{0, false};
        while (wget_wch(stdscr, &ch) != ERR) {
        }
        return key;
    }

private:
    int fds_[2] = {-1, -1};
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    SCREEN* screen_ = nullptr;
};

// What terminals send for Home, End and the rest, whatever their TERM says:
// tmux sends ESC [ 1 ~ for Home and ESC [ 1 ; 2 A for Shift+Up under every
// type, which xterm-256color and screen-256color do not declare.
TEST(TerminalKeys, CommonSequencesAreKeysUnderEveryTerminalType)
{
    struct Case {
        const char* sequence;
        uint16_t code;  // 0: no key
        bool shifted;
    };
    const Case cases[] = {
        {"\x1b[1~", KEY_CODE_HOME, false},     {"\x1b[7~", KEY_CODE_HOME, false},
        {"\x1b[H", KEY_CODE_HOME, false},      {"\x1bOH", KEY_CODE_HOME, false},
        {"\x1b[4~", KEY_CODE_END, false},      {"\x1b[8~", KEY_CODE_END, false},
        {"\x1b[F", KEY_CODE_END, false},       {"\x1bOF", KEY_CODE_END, false},
        {"\x1b[5~", KEY_CODE_PAGE_UP, false},  {"\x1b[6~", KEY_CODE_PAGE_DOWN, false},
        {"\x1b[2~", KEY_CODE_INSERT, false},   {"\x1b[3~", KEY_CODE_DELETE, false},
        {"\x1b[A", KEY_CODE_UP, false},        {"\x1bOB", KEY_CODE_DOWN, false},
        {"\x1b[1;2A", KEY_CODE_UP, true},      {"\x1b[1;2B", KEY_CODE_DOWN, true},
        {"\x1b[a", KEY_CODE_UP, true},         {"\x1b[b", KEY_CODE_DOWN, true},
        // Beside the table: no key (the viewer skips the sequence)
        {"\x1b[9~", 0, false},                 {"\x1b[1;5A", 0, false},
    };
    for (const char* term : {"xterm-256color", "screen-256color", "tmux-256color", "screen", "linux", "vt220"}) {
        CursesOnAPipe curses(term);
        ASSERT_TRUE(curses.started()) << term;
        for (const Case& c : cases) {
            std::string shown = std::string("ESC") + (c.sequence + 1);
            PcKey key = curses.key_of(c.sequence);
            EXPECT_EQ(key.code, c.code) << term << " " << shown;
            EXPECT_EQ(key.shifted, c.shifted) << term << " " << shown;
        }
    }
}

TEST(TerminalKeys, CharactersKeepTheirPcScanCodesAndCp437Bytes)
{
    struct Case {
        char32_t ch;
        uint16_t code;
    };
    const Case cases[] = {
        {CHAR_ESC, KEY_CODE_ESC},
        {'\r', KEY_CODE_ENTER},
        {'\t', KEY_CODE_TAB},
        {0x7F, KEY_CODE_BACKSPACE},  // Backspace as most terminals send it
        {CHAR_BACKSPACE, KEY_CODE_BACKSPACE},  // as some others do
        {'q', 0x1071},    {'Q', 0x1051}, {'S', 0x1F53}, {' ', KEY_CODE_SPACE}, {'?', 0x353F},
        {CHAR_CTRL_X, KEY_CODE_CTRL_X},
        {CHAR_CTRL_Q, KEY_CODE_CTRL_Q},
        {0x00E0, 0x0085}, // a grave, CP437 0x85, no scan code
        {0x25A0, 0x00FE}, // black square
        {0x4E2D, 0},      // no CP437 glyph: dropped
        {0x0085, 0},      // a C1 control: dropped
        // Glyphs of control bytes, typed or pasted, never act as keys
        {0x2190, 0},      // left arrow, CP437 0x1B (Esc)
        {0x266A, 0},      // note, 0x0D (Enter)
        {0x25D8, 0},      // inverse bullet, 0x08 (Backspace)
        {0x2191, 0},      // up arrow, 0x18 (Ctrl+X)
        {0x25C4, 0},      // left pointer, 0x11 (Ctrl+Q)
        {0x263A, 0},      // smiley, 0x01
        {0x25BC, 0},      // down triangle, 0x1F
        {0x2302, 0x007F}, // house, 0x7F: a glyph like any other
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc_key_from_character(c.ch).code, c.code) << "U+" << std::hex << (unsigned)c.ch;
}

TEST(TerminalKeys, AltWithALetterIsThePcAltCode)
{
    struct Case {
        char32_t ch;
        uint16_t code;
    };
    const Case cases[] = {
        {'s', 0x1F00}, {'S', 0x1F00},  // the same key with Shift
        {'q', 0x1000}, {'x', 0x2D00}, {'a', 0x1E00}, {'m', 0x3200},
        // No PC Alt code here: dropped, never the Esc key
        {'1', 0}, {'?', 0}, {' ', 0}, {0x00E9, 0}, {'\r', 0}, {0x18, 0},
    };
    for (const Case& c : cases) {
        PcKey key = pc_key_from_alt(c.ch);
        EXPECT_EQ(key.code, c.code) << "Alt+" << (char)c.ch;
        EXPECT_EQ(key_char(key.code), 0) << "Alt+" << (char)c.ch;
    }
    EXPECT_EQ(pc_key_from_alt('s').code, KEY_CODE_ALT_S);
}

TEST(TerminalColours, PcAttributesMapToCursesColours)
{
    struct Case {
        uint8_t attr;
        int colours;
        CellStyle style;
    };
    const Case cases[] = {
        // 16 colours and more: bright foregrounds are colours 8-15
        {0x1F, 256, {COLOR_WHITE + 8, COLOR_BLUE, false, false, false, false}},
        {0x4E, 256, {COLOR_YELLOW + 8, COLOR_RED, false, false, false, false}},
        {0x9A, 16, {COLOR_GREEN + 8, COLOR_BLUE, false, true, false, false}},
        // 8 colours: bright is bold; PC brown/cyan are curses yellow/cyan
        {0x1F, 8, {COLOR_WHITE, COLOR_BLUE, true, false, false, false}},
        {0x36, 8, {COLOR_YELLOW, COLOR_CYAN, false, false, false, false}},
        {0x70, 8, {COLOR_BLACK, COLOR_WHITE, false, false, false, false}},
        // no colour: the monochrome display's rules
        {0x70, 0, {-1, -1, false, false, true, false}},
        {0x01, 0, {-1, -1, false, false, false, true}},
        {0x8F, 0, {-1, -1, true, true, false, false}},
    };
    for (const Case& c : cases) {
        CellStyle s = cell_style(c.attr, c.colours);
        std::string where = "attr " + std::to_string(c.attr) + " with " + std::to_string(c.colours) + " colours";
        EXPECT_EQ(s.fg, c.style.fg) << where;
        EXPECT_EQ(s.bg, c.style.bg) << where;
        EXPECT_EQ(s.bold, c.style.bold) << where;
        EXPECT_EQ(s.blink, c.style.blink) << where;
        EXPECT_EQ(s.reverse, c.style.reverse) << where;
        EXPECT_EQ(s.underline, c.style.underline) << where;
    }
}

}  // namespace
