// The embedded document image: header, title, body; the checksum test and
// movement through the body line by line.
#pragma once

#include "document/image_format.h"
#include "platform/platform.h"

inline Attribute text_attr() { return doc_byte(HEADER_TEXT_ATTR); }
inline Attribute status_attr() { return doc_byte(HEADER_STATUS_ATTR); }
inline Attribute highlight_attr() { return doc_byte(HEADER_HIGHLIGHT_ATTR); }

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

// First body byte: one past the title's NUL. Taken from the NUL and not from
// where the title bar stops drawing (at an LF), so that line navigation,
// which stops at NULs, never runs below the body.
TextPos body_start();
// Start of the line after the one holding p, or the body's NUL position.
TextPos next_line(TextPos p);
// Start of the line n (at least 1) lines below the one holding p; 0 when the
// body's NUL comes first.
TextPos line_below(TextPos p, uint8_t n);
// At least page_rows() LFs lie from p (inclusive) up to the body's NUL.
bool has_full_page_below(TextPos p);
// Start of the line n - 1 lines above the one holding p, or text_start.
TextPos back_lines(TextPos p, uint16_t n);
// top_line := the top line of the last page.
void go_last_page();
