// The platform seam on a Linux terminal. The core writes its cells and
// moves its cursor exactly as on a PC; they are shown through curses right
// before every wait for a key, a bell, and resize. Memory, the critical-error
// vector and the retrace have no counterpart here and only keep up the
// appearances the core relies on.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "document/image_format.h"
#include "platform/hosted.h"
#include "platform/term/printer.h"
#include "platform/term/terminal.h"
#include "platform/term/terminal_io.h"
#include "viewer/viewer.h"

PcScreen pc_screen;

namespace {

const uint16_t SAVE_SEGMENT = 0x2000;  // any non-zero segment will do
const uint16_t NORMAL_CURSOR = 0x0607;

uint8_t save_block[sizeof pc_screen.cells];
bool save_block_held;
FarPtr error_vector;
FarPtr break_vector;

std::deque<PcKey> typed;
uint8_t shift_state = SHIFT_INSERT;  // the terminal starts in insert mode

// Waits until at least one key is typed. A print job that found no lp, or
// an lp that failed, rings the bell meanwhile, as the DOS program sounds
// when no printer is ready.
void wait_for_key()
{
    while (typed.empty()) {
        terminal_wait_for_input();
        if (spool_refused()) terminal_bell();
        terminal_take_keys(typed);
    }
}

struct Terminal final : Platform {
    void console_write(const char* text) override;
    void console_char(uint8_t ch) override;
    void printer_char(uint8_t ch) override;
    uint16_t memory_alloc(uint16_t paragraphs) override;
    void memory_free(uint16_t segment) override;
    FarPtr error_vector_read() override { return error_vector; }
    void error_vector_set(FarPtr handler) override { error_vector = handler; }
    FarPtr error_handler_address() override { return FarPtr{0x0024, SAVE_SEGMENT - 1}; }
    // Ctrl+C is a signal here; the vector is only kept for the core's sake.
    FarPtr break_vector_read() override { return break_vector; }
    void break_vector_set(FarPtr handler) override { break_vector = handler; }
    FarPtr break_handler_address() override { return FarPtr{0x0023, SAVE_SEGMENT - 1}; }
    void break_check() override {}
    void program_exit(uint8_t code) override;

    CursorState cursor_read() override;
    void cursor_set_position(uint16_t position) override { pc_screen.cursor_position = position; }
    void cursor_set_shape(uint16_t shape) override { pc_screen.cursor_shape = shape; }
    uint16_t equipment_read() override { return 0x0020; }  // initial mode 80x25 colour
    KeyCode key_read() override;
    bool key_check() override;
    void key_wait() override;
    ShiftState shift_state_read() override { return shift_state; }
    PrinterStatus printer_status() override;
    // A terminal has no retrace to wait for; curses paces its own output.
    void wait_retrace() override {}
    void beep() override { terminal_bell(); }

    // Both segments select the same cells.
    void video_select(uint16_t) override { video_cells = pc_screen.cells; }
    void video_save(uint16_t) override { std::memcpy(save_block, pc_screen.cells, sizeof save_block); }
    void video_restore(uint16_t) override { std::memcpy(pc_screen.cells, save_block, sizeof save_block); }
    uint32_t document_length() override { return document_size; }
    void document_read_outside(uint32_t pos) override;
} terminal;

}  // namespace

void page_height_changed() { fit_page_to_height(); }

[[noreturn]] void run_terminal_viewer(const std::vector<uint8_t>& image)
{
    document_bytes = image.data();
    document_size = (uint32_t)image.size();
    std::memset(pc_screen.cells, 0, sizeof pc_screen.cells);
    for (size_t i = 1; i < sizeof pc_screen.cells; i += 2) pc_screen.cells[i] = 0x07;
    pc_screen.cursor_position = 0;
    pc_screen.cursor_shape = NORMAL_CURSOR;
    if (image.size() > HEADER_TEXT_ATTR) terminal_set_page_attribute(image[HEADER_TEXT_ATTR]);
    terminal_catch_signals();
    platform = &terminal;
    viewer_main();
}

namespace {

// ---- DOS services ----------------------------------------------------------

void Terminal::console_write(const char* text)
{
    const char* end = std::strchr(text, '$');
    std::fwrite(text, 1, end ? (size_t)(end - text) : std::strlen(text), stdout);
    std::fflush(stdout);
}

void Terminal::console_char(uint8_t ch)
{
    if (ch == CHAR_BELL) terminal_bell();
}

void Terminal::printer_char(uint8_t ch) { spool_byte(ch); }

// The spooler takes every job at once; a child hands it to lp.
PrinterStatus Terminal::printer_status() { return PRINTER_SELECTED | PRINTER_NOT_BUSY; }

uint16_t Terminal::memory_alloc(uint16_t paragraphs)
{
    if (save_block_held || paragraphs * 16u > sizeof save_block + 16u) return 0;
    save_block_held = true;
    return SAVE_SEGMENT;
}

void Terminal::memory_free(uint16_t) { save_block_held = false; }

void Terminal::program_exit(uint8_t code)
{
    // The user's screen comes back with the terminal's own alternate
    // screen, so the restored cells need not be drawn first.
    spool_finish();
    terminal_end();
    std::fflush(stdout);
    std::exit(code);
}

// ---- BIOS and hardware -----------------------------------------------------

// The core's first look at the cursor is where it takes over the screen:
// curses starts here and not earlier, so that a refusal before it (the
// damaged-document message) leaves the terminal as it was.
CursorState Terminal::cursor_read()
{
    terminal_start();
    return CursorState{pc_screen.cursor_position, pc_screen.cursor_shape};
}

KeyCode Terminal::key_read()
{
    spool_finish();
    terminal_take_keys(typed);
    wait_for_key();
    PcKey key = typed.front();
    typed.pop_front();
    shift_state = (uint8_t)((shift_state & ~SHIFT_EITHER) | (key.shifted ? SHIFT_LEFT : 0));
    if (key.code == KEY_CODE_INSERT) shift_state ^= SHIFT_INSERT;
    return key.code;
}

bool Terminal::key_check()
{
    spool_finish();
    terminal_take_keys(typed);
    return !typed.empty();
}

// Asleep until a key is typed, where DOS polls key_check.
void Terminal::key_wait()
{
    spool_finish();
    terminal_take_keys(typed);
    wait_for_key();
}

// The viewer has checked the image before it runs, so this is a fault of the
// core: the terminal is given back before the program stops.
void Terminal::document_read_outside(uint32_t pos)
{
    terminal_end();
    std::fprintf(stderr, "selfdoc: the viewer read the document at %u, outside its %u bytes\n", (unsigned)pos,
                 (unsigned)document_size);
    std::abort();
}

}  // namespace
