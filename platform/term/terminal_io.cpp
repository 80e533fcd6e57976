#include "platform/term/terminal_io.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "charset/cp437.h"
#include "document/image_format.h"
#include "platform/term/colours.h"
#include "platform/term/terminal.h"

namespace {


// Esc alone must answer at once; the rest of an escape sequence arrives
// well within this many milliseconds.
const int ESCAPE_DELAY_MS = 25;

bool started;
bool too_small;
int colours;              // 0: no colour
attr_t attrs_of[256];     // curses attributes of each PC attribute
short pair_of[256];       // colour pair of each PC attribute
int shown_visibility = -1;
uint8_t shown_cells[sizeof pc_screen.cells];  // the cells last handed to curses
bool shown_valid;
uint8_t page_attribute = 0x07;                // the colours of most of the screen
short page_pair = -1;                         // the colour pair that pair 0 stands for
bool erases_in_colour;                        // the terminal has back colour erase
wchar_t glyph_of[256];                        // what is written for each CP437 byte

volatile sig_atomic_t quit_signal;
volatile sig_atomic_t resized;
volatile sig_atomic_t suspend_asked;
volatile sig_atomic_t child_ended;
int wake_pipe[2] = {-1, -1};

// The terminal's save and restore cursor sequences. Curses sends a carriage
// return after leaving the alternate screen, which would put the user's
// cursor in column 0; restoring it once more puts it back where it was.
std::string user_cursor_save;
std::string user_cursor_restore;

std::string terminal_type;   // the terminal description curses uses
bool has_alternate_screen;
std::string clear_sequence;  // clears the screen and puts the cursor top left
std::string reset_attributes;
std::string leave_alternate_screen;  // inside GNU screen, sent after curses has ended

const char* capability(const char* name)
{
    const char* s = tigetstr(name);
    return s == nullptr || s == (const char*)-1 ? nullptr : s;
}

// A capability written out directly, without its padding ("$<50>" in the
// vt100's clear), which only terminals of old needed and which would
// otherwise reach the screen as it stands.
std::string without_padding(const char* sequence)
{
    std::string out;
    for (const char* p = sequence; *p; ++p) {
        const char* end = p[0] == '$' && p[1] == '<' ? std::strchr(p, '>') : nullptr;
        if (end) p = end;
        else out += *p;
    }
    return out;
}

// ---- the window's size -----------------------------------------------------

bool big_enough(int width, int height) { return width >= SCREEN_COLS && height >= MIN_TERMINAL_ROWS; }

// The page takes every row above the status row, up to the tallest page the
// core can show; rows beyond that stay blank above the status row.
uint8_t page_rows_of(int height) { return (uint8_t)std::min(height - 1, (int)MAX_PAGE_ROWS); }

// xterm's alternate scroll mode: on the alternate screen the mouse wheel
// sends Up and Down, as many terminals do of their own. Terminals without
// it ignore the private mode.
const char ALTERNATE_SCROLL_ON[] = "\x1b[?1007h";
const char ALTERNATE_SCROLL_OFF[] = "\x1b[?1007l";

void set_alternate_scroll(bool on)
{
    if (!has_alternate_screen) return;
    std::fputs(on ? ALTERNATE_SCROLL_ON : ALTERNATE_SCROLL_OFF, stdout);
    std::fflush(stdout);
}

// ---- failures before the screen is taken --------------------------------

// A name in a message (the program's, TERM's value) goes through escaped().
[[noreturn]] void refuse(int status, const char* format, ...)
{
    std::fprintf(stderr, "%s: ", escaped(program_invocation_short_name).c_str());
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::exit(status);
}

[[noreturn]] void refuse_size(int width, int height)
{
    refuse(EXIT_TERMINAL_TOO_SMALL, "the terminal is %dx%d; at least %dx%d are needed", width, height, SCREEN_COLS,
           MIN_TERMINAL_ROWS);
}

// GNU screen announces itself with STY. It sets the same terminal types as
// tmux but erases in the default colours unless told otherwise. With its
// alternate screen off (its default) it ignores the switch to it, so the
// page is drawn over the user's screen; with it on, it puts the cursor back
// itself on leaving but keeps no ESC 7 position across it.
bool inside_gnu_screen() { return std::getenv("STY") != nullptr; }

bool inside_tmux() { return std::getenv("TMUX") != nullptr && !inside_gnu_screen(); }

void check_terminal()
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        refuse(EXIT_NOT_A_TERMINAL, "standard input and standard output must be a terminal");
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == 0) refuse(EXIT_NOT_A_TERMINAL, "TERM is not set");
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK)
        refuse(EXIT_NOT_A_TERMINAL, "terminal type '%s' is unknown", escaped(type).c_str());
    bool can_move = capability("cup") != nullptr;
    has_alternate_screen = capability("smcup") != nullptr;
    if (capability("clear")) clear_sequence = without_padding(capability("clear"));
    if (capability("sgr0")) reset_attributes = without_padding(capability("sgr0"));
    terminal_type = type;
    if (!tigetflag("bce") && inside_tmux()) {
        // tmux erases in the current background colour (back colour
        // erase), although the types it sets do not say so; where a type
        // has a twin that says so (screen-256color-bce), curses takes that
        // one and clears the ends of rows instead of sending their blanks.
        std::string twin = std::string(type) + "-bce";
        TERMINAL* described = cur_term;
        if (setupterm(twin.c_str(), STDOUT_FILENO, &error) == OK) {
            terminal_type = twin;
            del_curterm(cur_term);
        }
        set_curterm(described);
    }
    if (capability("sc") && capability("rc")) {
        user_cursor_save = without_padding(capability("sc"));
        user_cursor_restore = without_padding(capability("rc"));
    }
    del_curterm(cur_term);
    if (!can_move) refuse(EXIT_NOT_A_TERMINAL, "terminal type '%s' cannot place the cursor", escaped(type).c_str());
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && !big_enough(size.ws_col, size.ws_row))
        refuse_size(size.ws_col, size.ws_row);
}

// Whether the locale's character set writes c, in bytes none of which is
// 0x80-0x9F: an 8-bit terminal takes those as controls (0x9B as CSI, 0x9D
// as OSC), so that a document could make it erase or answer.
bool writable_in_locale(wchar_t c)
{
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    size_t n = std::wcrtomb(bytes, c, &state);
    if (n == (size_t)-1) return false;
    for (size_t i = 0; i < n; ++i)
        if ((unsigned char)bytes[i] >= 0x80 && (unsigned char)bytes[i] <= 0x9F) return false;
    return true;
}

// The glyphs follow the locale: each in Unicode where it is UTF-8; elsewhere
// each that its character set has, and an ASCII stand-in for the rest.
void choose_glyphs()
{
    std::setlocale(LC_ALL, "");
    bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    for (int b = 0; b < 256; ++b) {
        wchar_t glyph = (wchar_t)CP437_TO_UNICODE[b];
        glyph_of[b] = utf8 || writable_in_locale(glyph) ? glyph : (wchar_t)CP437_STAND_IN[b];
    }
}

// ---- drawing -------------------------------------------------------------

void prepare_styles()
{
    colours = 0;
    if (has_colors()) {
        start_color();
        // Colour pair 0 is the terminal's own colours: a blank of pair 0
        // is erased with one short sequence instead of spaces, and curses
        // goes back to it after each update with one short sequence too.
        use_default_colors();
        colours = COLORS;
    }
    short pair_by_colours[16][8] = {};
    short next_pair = 1;
    for (int a = 0; a < 256; ++a) {
        CellStyle s = cell_style((uint8_t)a, colours);
        attrs_of[a] = (s.bold ? A_BOLD : 0) | (s.blink ? A_BLINK : 0) | (s.reverse ? A_REVERSE : 0) |
                      (s.underline ? A_UNDERLINE : 0);
        pair_of[a] = 0;
        if (colours == 0) continue;
        short& pair = pair_by_colours[s.fg & 15][s.bg & 7];
        if (pair == 0 && next_pair < COLOR_PAIRS) {
            init_pair(next_pair, s.fg, s.bg);
            pair = next_pair++;
        }
        pair_of[a] = pair;
    }
}

// Cursor visibility from the BIOS shape: start line after end line (or
// bit 5 of the start) hides it; a start line above 6 is the thin cursor,
// anything taller the very visible one.
int visibility_of(uint16_t shape)
{
    int start = shape >> 8, end = shape & 0x1F;
    if ((start & 0x20) || (start & 0x1F) > end) return 0;
    return (start & 0x1F) >= 6 ? 1 : 2;
}

void set_visibility(int visibility)
{
    if (visibility == shown_visibility) return;
    // Some terminals' "very visible" sequence only changes the cursor's
    // look and does not show a hidden cursor, so it goes after the normal one.
    if (visibility == 2) curs_set(1);
    curs_set(visibility);
    shown_visibility = visibility;
}

// On a terminal that erases in the current background colour (back colour
// erase), colour pair 0 becomes the page's colours. Curses then clears the
// ends of rows and scrolls new rows in with them instead of sending their
// blanks, and text in them needs no colour change before or after. Elsewhere
// pair 0 stays the terminal's own colours, which it erases with.
void use_page_colours()
{
    if (colours == 0 || !erases_in_colour) return;
    CellStyle style = cell_style(page_attribute, colours);
    assume_default_colors(style.fg, style.bg);
    page_pair = pair_of[page_attribute];
}

// Empties the curses screen; every row is handed to curses again at the
// next present.
void forget_screen()
{
    erase();
    shown_valid = false;
}

void drop_waiting_keys()
{
    wint_t ch;
    while (wget_wch(stdscr, &ch) != ERR) {
    }
}

void show_notice()
{
    forget_screen();
    set_visibility(0);
    char notice[64];
    std::snprintf(notice, sizeof notice, "Terminal too small: at least %dx%d needed", SCREEN_COLS, MIN_TERMINAL_ROWS);
    mvaddnstr(0, 0, notice, COLS);
    refresh();
}

void adapt_to_size()
{
    resized = 0;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0) return;
    resize_term(size.ws_row, size.ws_col);
    // Keys typed while the notice was up are dropped, also those that the
    // viewer had no chance to read before the terminal grew again.
    if (too_small) drop_waiting_keys();
    too_small = !big_enough(size.ws_col, size.ws_row);
    if (!too_small && page_rows_of(size.ws_row) != page_row_count) {
        page_row_count = page_rows_of(size.ws_row);
        page_height_changed();
    }
    forget_screen();
    clearok(curscr, TRUE);
    terminal_present();
}

// Inside GNU screen the viewer leaves the alternate screen itself, once it
// has blanked the page row by row: with the alternate screen off, that
// leaves nothing of the document on the screen and the prompt top left
// (screen has moved the user's lines into its scrollback when curses
// cleared the screen); with it on, screen brings them and the cursor back.
// Clearing the screen, or deleting its rows, would put the page into
// screen's scrollback.
void take_over_leaving_gnu_screen()
{
    if (!inside_gnu_screen() || !has_alternate_screen || !capability("el")) return;
    std::string home = without_padding(capability("home") ? capability("home") : "\x1b[H");
    std::string blank_rows = reset_attributes + home;
    for (int r = 0; r < LINES; ++r) blank_rows += without_padding(capability("el")) + (r + 1 < LINES ? "\r\n" : "\r");
    // Curses keeps the description's strings in its own copy, which
    // tigetstr gives; emptied in place, curses's own sends nothing.
    char* leave = tigetstr("rmcup");
    if (leave == nullptr || leave == (char*)-1) return;
    leave_alternate_screen = blank_rows + home + without_padding(leave);
    leave[0] = 0;
}

// Leaves curses. With an alternate screen the terminal brings the user's
// screen back, and the cursor goes back where it was. Without one (the
// Linux console) the user's screen is gone: the document is cleared away
// and the cursor put top left, so that nothing of it stays under the prompt.
void give_screen_back()
{
    endwin();
    set_alternate_scroll(false);
    if (!has_alternate_screen) std::fputs(clear_sequence.c_str(), stdout);
    else if (!leave_alternate_screen.empty()) std::fputs(leave_alternate_screen.c_str(), stdout);
    else std::fputs(user_cursor_restore.c_str(), stdout);
    std::fflush(stdout);
}

// ---- signals ---------------------------------------------------------------

void on_signal(int signal_number)
{
    int saved_errno = errno;
    if (signal_number == SIGWINCH) resized = 1;
    else if (signal_number == SIGCHLD) child_ended = 1;
    else if (signal_number == SIGTSTP) suspend_asked = 1;
    else quit_signal = signal_number;
    char byte = 0;
    if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

[[noreturn]] void end_by_signal(int signal_number)
{
    terminal_end();
    std::signal(signal_number, SIG_DFL);
    raise(signal_number);
    _exit(128 + signal_number);
}

// Ctrl+Z: the user's screen comes back while the viewer is stopped, and
// the viewer's comes back when it continues. The cursor is saved anew,
// since the shell has written meanwhile.
void suspend()
{
    suspend_asked = 0;
    give_screen_back();
    struct sigaction stop{}, ours{};
    stop.sa_handler = SIG_DFL;
    sigaction(SIGTSTP, &stop, &ours);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    std::fputs(user_cursor_save.c_str(), stdout);
    std::fflush(stdout);
    set_alternate_scroll(true);
    shown_visibility = -1;
    clearok(curscr, TRUE);
    resized = 1;  // the size may have changed meanwhile
}

// ---- keys ------------------------------------------------------------------

// An escape sequence that curses does not know would otherwise arrive as a
// lone Esc, which quits the viewer; its remaining bytes are already waiting.
void skip_escape_sequence(wint_t introducer)
{
    wint_t ch;
    if (introducer == 'O') {
        wget_wch(stdscr, &ch);
        return;
    }
    for (int i = 0; i < 16; ++i) {
        int r = wget_wch(stdscr, &ch);
        if (r == ERR || (r == OK && ch >= 0x40 && ch <= 0x7E)) return;
    }
}

// Esc with the rest of a key already waiting is not the Esc key: either an
// escape sequence curses does not know, or Alt with a character.
PcKey key_of_character(wint_t ch)
{
    if (ch == CHAR_ESC) {
        wint_t next;
        int r = wget_wch(stdscr, &next);
        if (r == OK && (next == '[' || next == 'O')) {
            skip_escape_sequence(next);
            return {0, false};
        }
        if (r == OK && next == CHAR_ESC) unget_wch((wchar_t)next);  // Esc twice
        else if (r == OK) return pc_key_from_alt((char32_t)next);
        else if (r == KEY_CODE_YES) return {0, false};  // Alt with a function key: no PC code here
    }
    return pc_key_from_character((char32_t)ch);
}

}  // namespace

// ---- the interface ---------------------------------------------------------

void terminal_set_page_attribute(uint8_t attribute) { page_attribute = attribute; }

void terminal_catch_signals()
{
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    struct sigaction action{};
    action.sa_handler = on_signal;
    // Calls under way go on (a write of the page); a wait for input ends.
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH, SIGCHLD}) {
        struct sigaction old{};
        sigaction(s, nullptr, &old);
        // A program started with a signal ignored (nohup, a shell without
        // job control) keeps ignoring it.
        if (old.sa_handler == SIG_IGN && s != SIGWINCH && s != SIGCHLD) continue;
        sigaction(s, &action, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

void terminal_start()
{
    if (started) return;
    check_terminal();
    choose_glyphs();
    set_escdelay(ESCAPE_DELAY_MS);
    std::fputs(user_cursor_save.c_str(), stdout);
    std::fflush(stdout);
    if (newterm(terminal_type.c_str(), stdout, stdin) == nullptr)
        refuse(EXIT_NOT_A_TERMINAL, "cannot start the terminal screen");
    started = true;
    take_over_leaving_gnu_screen();
    set_alternate_scroll(true);
    // Raw input so that Ctrl+Q and Ctrl+S reach the search field instead of
    // the terminal's flow control, but Ctrl+C still interrupts. A line feed
    // goes out as it is (curses sets that too): it moves the cursor down.
    raw();
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_lflag |= ISIG;
        modes.c_oflag &= ~ONLCR;
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
        def_prog_mode();
    }
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    erases_in_colour = tigetflag("bce") > 0;
    prepare_styles();
    use_page_colours();
    learn_terminal_keys();
    // The size that curses found, when the terminal did not tell it above.
    if (!big_enough(COLS, LINES)) {
        int width = COLS, height = LINES;
        terminal_end();
        refuse_size(width, height);
    }
    page_row_count = page_rows_of(LINES);
}

void terminal_present()
{
    if (!started) return;
    if (too_small) {
        show_notice();
        return;
    }
    // The status row goes on the window's bottom row, which is the row
    // below the page unless the window is taller than any page.
    cchar_t row[SCREEN_COLS];
    for (int r = 0; r <= page_rows(); ++r) {
        size_t offset = 2 * SCREEN_COLS * video_row((uint8_t)r);
        const uint8_t* cells = pc_screen.cells + offset;
        if (shown_valid && std::memcmp(cells, shown_cells + offset, 2 * SCREEN_COLS) == 0) continue;
        for (int c = 0; c < SCREEN_COLS; ++c) {
            wchar_t glyph[2] = {glyph_of[cells[2 * c]], 0};
            uint8_t attr = cells[2 * c + 1];
            setcchar(&row[c], glyph, attrs_of[attr], pair_of[attr] == page_pair ? 0 : pair_of[attr], nullptr);
        }
        mvadd_wchnstr(r < page_rows() ? r : LINES - 1, 0, row, SCREEN_COLS);
    }
    std::memcpy(shown_cells, pc_screen.cells, sizeof shown_cells);
    shown_valid = true;
    int visibility = visibility_of(pc_screen.cursor_shape);
    int cursor_row = pc_screen.cursor_position >> 8, cursor_col = pc_screen.cursor_position & 0xFF;
    if (cursor_row == VIDEO_STATUS_ROW) cursor_row = LINES - 1;
    else if (cursor_row >= page_rows()) visibility = 0;
    if (cursor_col >= SCREEN_COLS) visibility = 0;
    // A hidden cursor stays wherever the last change left it.
    leaveok(stdscr, visibility == 0);
    if (visibility) move(cursor_row, cursor_col);
    set_visibility(visibility);
    refresh();
}

void terminal_bell()
{
    terminal_present();
    if (started) beep();
}

void terminal_wait_for_input()
{
    terminal_present();
    for (;;) {
        if (quit_signal) end_by_signal(quit_signal);
        if (suspend_asked) suspend();
        if (resized) {
            adapt_to_size();
            continue;
        }
        if (child_ended) {
            child_ended = 0;
            return;
        }
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        int ready = poll(fds, wake_pipe[0] >= 0 ? 2 : 1, -1);
        char drained[64];
        while (wake_pipe[0] >= 0 && read(wake_pipe[0], drained, sizeof drained) > 0) {
        }
        if (ready <= 0) continue;
        // The terminal has gone away: leave as after a hangup.
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) end_by_signal(SIGHUP);
        if (fds[0].revents & POLLIN) return;
    }
}

bool terminal_take_keys(std::deque<PcKey>& keys)
{
    if (!started) return false;
    // Curses brings the screen up to date in its key read; the cells go to
    // it first, so that it never draws a screen the viewer has not shown.
    terminal_present();
    bool any = false;
    for (;;) {
        wint_t ch;
        int r = wget_wch(stdscr, &ch);
        if (r == ERR) return any;
        any = true;
        if (too_small) continue;  // the notice hides the page: keys act on nothing
        PcKey key = r == KEY_CODE_YES ? pc_key_from_function_key((int)ch) : key_of_character(ch);
        if (key.code != 0) keys.push_back(key);
    }
}

void terminal_end()
{
    if (!started) return;
    started = false;
    give_screen_back();
}
