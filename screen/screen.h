// The text screen: choosing the video buffer, saving and restoring the
// user's screen and cursor, and drawing body lines, the page (page_rows()
// rows from the top) and the status row (row VIDEO_STATUS_ROW of the cells).
#pragma once

#include "document/document.h"

// A byte string for draw_line: one of the viewer's own NUL-terminated texts,
// or 0 for the document image.
typedef const uint8_t* ByteString;
const ByteString DOCUMENT = 0;

inline uint8_t string_byte(ByteString s, uint16_t pos) { return s ? s[pos] : doc_byte(pos); }

const uint16_t CURSOR_HIDDEN = 0x0200;  // start line 2 after end line 0

extern uint16_t save_buffer;  // segment of the screen save block; 0: none held

void detect_video();
void save_screen();
void restore_screen();
// Draws one line from s at pos on a row, starting in the row's base
// attribute (status on the status row, text above it); on a page row the
// pattern_len characters from the current match (none when NO_HIGHLIGHT)
// take the highlight attribute. The rest of the row is blank in the base
// attribute. Returns the position after the line's LF, or its NUL's.
const TextPos NO_HIGHLIGHT = 0;
uint16_t draw_line(uint8_t row, ByteString s, uint16_t pos);
uint16_t draw_status_text(ByteString s, uint16_t pos);  // returns as draw_line
void draw_title_bar();
void redraw_page();
void force_redraw();
