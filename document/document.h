// The embedded document image: header, title, body; the checksum test and
// movement through the body line by line.
#pragma once

#include "platform/platform.h"

const uint8_t CODE_ATTR = 0x01;   // next byte becomes the current attribute
const uint8_t CODE_COLOR = 0x02;  // next byte changes the current attribute
const uint8_t TAB_WIDTH = 8;
const uint8_t SCREEN_COLS = 80;
const uint8_t SCREEN_ROWS = 25;
const uint8_t PAGE_ROWS = 24;
const uint8_t STATUS_ROW = 24;

// Offsets 0-6 of the image.
struct DocumentHeader {
    uint16_t checksum;
    uint16_t word_count;     // 16-bit words covered, counted from offset 4
    Attribute text_attr;
    Attribute status_attr;
    Attribute highlight_attr;
} __attribute__((packed));

const TextPos TITLE_POS = 7;  // the title follows the seven-byte header

inline Attribute text_attr() { return doc_byte(4); }
inline Attribute status_attr() { return doc_byte(5); }
inline Attribute highlight_attr() { return doc_byte(6); }

// New current attribute after CODE_COLOR p, starting from `current`; `base`
// is the line's base attribute.
inline Attribute code_color(Attribute current, Attribute base, uint8_t p)
{
    if (p == 0xFF) return base;
    if (p == 0xFE) return 0x00;
    if ((p & 0xF0) == 0x20) return (Attribute)((current & 0x0F) | (p & 0x0F) << 4);
    return (Attribute)((current & 0xF0) | (p & 0x0F));
}

// True when the covered words add up to the checksum. Also false when the
// covered region is empty or reaches past the image, so nothing is ever read
// outside it.
bool verify_document();

// Start of the line after the one holding p, or the body's NUL position.
TextPos next_line(TextPos p);
// At least PAGE_ROWS LFs lie from p (inclusive) up to the body's NUL.
bool has_full_page_below(TextPos p);
// Start of the line n - 1 lines above the one holding p, or text_start.
TextPos back_lines(TextPos p, uint16_t n);
// top_line := the top line of the last page.
void go_last_page();
