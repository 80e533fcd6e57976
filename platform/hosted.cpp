// The seam's routines on a hosted platform: each hands the call to the
// platform chosen for the run. The state the inline accessors use lives
// here, once, whichever platforms a program links.
#include "platform/hosted.h"

#include <cstdlib>

Platform* platform;
uint8_t page_row_count = PAGE_ROWS;
uint8_t* video_cells;
uint32_t video_cell_writes[VIDEO_BYTES / 2];
const uint8_t* document_bytes;
uint32_t document_size;

void console_write(const char* text) { platform->console_write(text); }
void console_char(uint8_t ch) { platform->console_char(ch); }
void printer_char(uint8_t ch) { platform->printer_char(ch); }
uint16_t memory_alloc(uint16_t paragraphs) { return platform->memory_alloc(paragraphs); }
void memory_free(uint16_t segment) { platform->memory_free(segment); }
FarPtr error_vector_read() { return platform->error_vector_read(); }
void error_vector_set(FarPtr handler) { platform->error_vector_set(handler); }
FarPtr error_handler_address() { return platform->error_handler_address(); }
FarPtr break_vector_read() { return platform->break_vector_read(); }
void break_vector_set(FarPtr handler) { platform->break_vector_set(handler); }
FarPtr break_handler_address() { return platform->break_handler_address(); }
void break_check() { platform->break_check(); }

// A platform whose exit came back would let the core run on past its end.
void program_exit(uint8_t code)
{
    platform->program_exit(code);
    std::abort();
}

CursorState cursor_read() { return platform->cursor_read(); }
void cursor_set_position(uint16_t position) { platform->cursor_set_position(position); }
void cursor_set_shape(uint16_t shape) { platform->cursor_set_shape(shape); }
uint16_t equipment_read() { return platform->equipment_read(); }
KeyCode key_read() { return platform->key_read(); }
bool key_check() { return platform->key_check(); }
void key_wait() { platform->key_wait(); }
ShiftState shift_state_read() { return platform->shift_state_read(); }
PrinterStatus printer_status() { return platform->printer_status(); }
void wait_retrace() { platform->wait_retrace(); }
void beep() { platform->beep(); }

void video_select(uint16_t segment) { platform->video_select(segment); }
void video_save(uint16_t block_segment) { platform->video_save(block_segment); }
void video_restore(uint16_t block_segment) { platform->video_restore(block_segment); }
uint32_t document_length() { return platform->document_length(); }

void document_read_outside(uint32_t pos)
{
    platform->document_read_outside(pos);
    std::abort();
}
