#include "document/document.h"

#include "viewer/viewer_state.h"

bool verify_document()
{
    uint16_t expected = (uint16_t)(doc_byte(0) | doc_byte(1) << 8);
    uint16_t words = (uint16_t)(doc_byte(2) | doc_byte(3) << 8);
    if (words == 0 || 4 + 2 * (uint32_t)words > document_length()) return false;
    uint16_t sum = 0;
    TextPos p = 4;
    do {
        sum = (uint16_t)(sum + (doc_byte(p) | doc_byte((TextPos)(p + 1)) << 8));
        p = (TextPos)(p + 2);
    } while (--words != 0);
    return sum == expected;
}

TextPos next_line(TextPos p)
{
    for (;;) {
        uint8_t b = doc_byte(p);
        if (b == 0x00) return p;  // the NUL is never passed
        ++p;
        if (b == 0x0A) return p;
    }
}

bool has_full_page_below(TextPos p)
{
    uint8_t count = PAGE_ROWS;
    for (;;) {
        uint8_t b = doc_byte(p++);
        if (b == 0x00) return false;
        if (b == 0x0A && --count == 0) return true;
    }
}

// The scan stops at the title's NUL right before text_start, so it never
// reads below the body.
TextPos back_lines(TextPos p, uint16_t n)
{
    for (;;) {
        uint8_t b = doc_byte(--p);
        if (b == 0x00) return (TextPos)(p + 1);
        if (b == 0x0A && --n == 0) return (TextPos)(p + 1);
    }
}

void go_last_page()
{
    TextPos p = viewer.top_line;
    while (doc_byte(p) != 0x00) ++p;
    // The NUL lies in the last line; 24 lines back from it counts that line.
    viewer.top_line = back_lines(p, PAGE_ROWS);
}
