#include "screen/screen.h"

#include "document/viewer_state.h"

uint16_t save_buffer;
static CursorState saved_cursor;

void detect_video()
{
    // Bits 4-5 both set: the initial video mode is 80x25 monochrome.
    video_select((equipment_read() & 0x30) == 0x30 ? 0xB000 : 0xB800);
}

void save_screen()
{
    saved_cursor = cursor_read();
    video_save(save_buffer);
    cursor_set_shape(CURSOR_HIDDEN);
}

void restore_screen()
{
    video_restore(save_buffer);
    cursor_set_position(saved_cursor.position);
    cursor_set_shape(saved_cursor.shape);
}

// The viewer's own texts hold plain characters only, so they are copied as
// they are. In the document, runs of plain characters go to the screen in
// one platform copy; everything else (codes, TAB, LF, NUL, the glyphs 03-08,
// the highlighted run) is taken one byte at a time below it. A run stops at
// the highlight's first byte, so the highlight starts there as it would byte
// by byte. Cells past column 79 are dropped: a line wider than the screen is
// cut at the end of its row instead of spilling into the next one. The
// blanks after the line's last cell come last, so each cell of the row is
// written once: a row is never blank on screen before its text arrives.
uint16_t draw_line(uint8_t row, ByteString s, uint16_t pos)
{
    Attribute base = text_attr();
    TextPos highlight = viewer.match_pos;
    if (row == VIDEO_STATUS_ROW) {
        base = status_attr();
        highlight = NO_HIGHLIGHT;
    }
    uint16_t cell = (uint16_t)(row * SCREEN_COLS);
    uint16_t row_end = (uint16_t)(cell + SCREEN_COLS);
    Attribute current = base;
    uint8_t highlight_left = 0;
    if (s != DOCUMENT) {
        for (uint8_t b; (b = s[pos]) != 0; ++pos) video_write(cell++, b, base);
    } else {
        for (;;) {
            if (highlight_left == 0) {
                // A highlight behind pos gives a distance beyond any row.
                uint16_t count = (uint16_t)(row_end - cell);
                uint16_t to_highlight = (uint16_t)(highlight - pos);
                if (to_highlight < count) count = to_highlight;
                uint16_t n = video_copy_text(cell, pos, count, current, 0x0A);
                cell = (uint16_t)(cell + n);
                pos = (uint16_t)(pos + n);
            }
            uint8_t b = doc_byte(pos);
            if (b == 0x00) break;
            ++pos;
            if (b == 0x0A) break;
            if (b <= CODE_COLOR) {
                uint8_t p = doc_byte(pos++);
                current = b == CODE_ATTR ? p : code_color(current, base, p);
                continue;
            }
            // No position drawn here is 0, so NO_HIGHLIGHT never equals one.
            if ((uint16_t)(pos - 1) == highlight) highlight_left = viewer.pattern_len;
            Attribute attr = highlight_left ? highlight_attr() : current;
            uint8_t width = 1;
            if (b == 0x09) {
                b = ' ';
                width = TAB_WIDTH;
            }
            while (width--) {
                if (cell < row_end) video_write(cell++, b, attr);
            }
            if (highlight_left) --highlight_left;
        }
    }
    video_fill(cell, (uint16_t)(row_end - cell), ' ', base);
    return pos;
}

uint16_t draw_status_text(ByteString s, uint16_t pos) { return draw_line(VIDEO_STATUS_ROW, s, pos); }

void draw_title_bar() { draw_status_text(DOCUMENT, HEADER_BYTES); }

void redraw_page()
{
    if (viewer.top_line == viewer.drawn_top) return;
    viewer.drawn_top = viewer.top_line;
    wait_retrace();
    TextPos pos = viewer.top_line;
    for (uint8_t row = 0; row < page_rows(); ++row) pos = draw_line(row, DOCUMENT, pos);
}

void force_redraw()
{
    viewer.drawn_top = 0;
    redraw_page();
}
