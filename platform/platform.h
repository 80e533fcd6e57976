// The seam between the viewer core and the machine it runs on.
//
// Every DOS, BIOS and hardware operation the core uses is one plain function
// here. On DOS the build links them in directly; on a host they hand the call
// to the platform the run has chosen, the terminal or the tests' virtual PC
// (platform/hosted.h). The two hot accesses, a video cell and a byte of the
// document image, are inline and come from the platform's own header at the
// end of this file: on DOS each is a single access through a segment
// register.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/key_codes.h"

typedef uint16_t TextPos;     // byte offset from the document image's first byte
typedef uint8_t Attribute;    // PC text attribute: fg bits 0-3, bg 4-6, blink 7
typedef uint16_t KeyCode;     // BIOS key: scan code high byte, character low byte
typedef uint8_t ShiftState;   // BIOS shift flags: SHIFT_LEFT, SHIFT_INSERT, ...
typedef uint8_t PrinterStatus;  // BIOS printer status of LPT1, the bits below

const PrinterStatus PRINTER_TIME_OUT = 0x01;
const PrinterStatus PRINTER_IO_ERROR = 0x08;
const PrinterStatus PRINTER_SELECTED = 0x10;
const PrinterStatus PRINTER_OUT_OF_PAPER = 0x20;
const PrinterStatus PRINTER_NOT_BUSY = 0x80;

// A real-mode address, as an interrupt vector holds it.
struct FarPtr {
    uint16_t offset;
    uint16_t segment;
};

// Cursor as the BIOS reports it: position row << 8 | column (0-based),
// shape start scan line << 8 | end scan line.
struct CursorState {
    uint16_t position;
    uint16_t shape;
};

// ---- DOS services ---------------------------------------------------------

void console_write(const char* text);   // text ends with '$', which is not shown
void console_char(uint8_t ch);          // 0x07 rings the console bell
void printer_char(uint8_t ch);          // one byte to the printer device
uint16_t memory_alloc(uint16_t paragraphs);  // block segment, 0 on failure
void memory_free(uint16_t segment);
FarPtr error_vector_read();             // critical-error vector (24h)
void error_vector_set(FarPtr handler);
FarPtr error_handler_address();         // where critical_error_handler lives
FarPtr break_vector_read();             // Ctrl+Break vector (23h)
void break_vector_set(FarPtr handler);
FarPtr break_handler_address();         // a handler that ignores the break
// A character call in which DOS acts on a Ctrl+C or Ctrl+Break it holds,
// through vector 23h. On DOS it writes a CR to the console, which only moves
// the cursor to the start of its row: DOSBox-X keeps a Ctrl+C until a
// console write, where INT 21h/0Bh does not clear it.
void break_check();
[[noreturn]] void program_exit(uint8_t code);

// ---- BIOS and hardware ----------------------------------------------------

CursorState cursor_read();
void cursor_set_position(uint16_t position);
void cursor_set_shape(uint16_t shape);
uint16_t equipment_read();
KeyCode key_read();                     // waits for a key and takes it
bool key_check();                       // a key waits; it stays queued
ShiftState shift_state_read();
PrinterStatus printer_status();         // LPT1, asked without sending a byte
void wait_retrace();                    // returns at the start of a retrace
void beep();                            // a short speaker tone

// The text screen: video_select picks the segment (0xB800 colour, 0xB000
// monochrome); the save routines copy its 4000 bytes to or from a block
// obtained with memory_alloc.
void video_select(uint16_t segment);
void video_save(uint16_t block_segment);
void video_restore(uint16_t block_segment);

// Bytes the document image may occupy, from its first byte; the checksum test
// never reads beyond them.
uint32_t document_length();

// The platform's inline accesses, one instruction or one string-instruction
// loop each on DOS:
//   void video_write(uint16_t cell, uint8_t ch, Attribute attr);
//   uint16_t video_read(uint16_t cell);          // ch | attr << 8
//   // count cells from cell := ch in attr
//   void video_fill(uint16_t cell, uint16_t count, uint8_t ch, Attribute attr);
//   // Image bytes from pos into cells from cell as characters in attr, at
//   // most count of them, up to the first byte <= last_stop (not written);
//   // returns how many were written.
//   uint16_t video_copy_text(uint16_t cell, TextPos pos, uint16_t count, Attribute attr, uint8_t last_stop);
//   // The NUL-terminated s into cells from cell as characters in attr;
//   // returns how many were written.
//   uint16_t video_write_string(uint16_t cell, const uint8_t* s, Attribute attr);
//   uint8_t doc_byte(TextPos pos);
//   uint16_t doc_word(TextPos pos);              // doc_byte(pos) | doc_byte(pos + 1) << 8
//   // 16-bit sum of `words` (at least 1) words from pos
//   uint16_t doc_sum_words(TextPos pos, uint16_t words);
//   // The first position from pos whose byte is <= last_stop
//   TextPos doc_skip_above(TextPos pos, uint8_t last_stop);
//   // The first position from pos whose byte is a, b, or <= last_stop
//   TextPos doc_find(TextPos pos, uint8_t a, uint8_t b, uint8_t last_stop);
//   void key_wait();        // waits until a key is queued; it stays queued
//   uint8_t page_rows();    // rows of the page, from row 0, at most MAX_PAGE_ROWS
// and two constants:
//   MAX_PAGE_ROWS           // the tallest page
//   VIDEO_STATUS_ROW        // the row of the cells that holds the status row
// The scans rely on such a byte lying ahead: the body ends with a NUL.
#if defined(SELFDOC_DOS)
#include "platform/dos/hot.h"
#else
#include "platform/hosted_hot.h"
#endif
