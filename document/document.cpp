#include "document/document.h"

#include "document/viewer_state.h"

bool verify_document()
{
    uint16_t expected = doc_word(HEADER_CHECKSUM);
    uint16_t words = doc_word(HEADER_WORD_COUNT);
    if (words == 0 || CHECKSUM_FROM + 2 * (uint32_t)words > document_length()) return false;
    uint16_t sum = 0;
    TextPos p = CHECKSUM_FROM;
    do {
        sum = (uint16_t)(sum + doc_word(p));
        p = (TextPos)(p + 2);
    } while (--words != 0);
    return sum == expected;
}

// The first NUL at or after p.
static TextPos find_nul(TextPos p)
{
    while (doc_byte(p) != 0x00) ++p;
    return p;
}

TextPos body_start() { return (TextPos)(find_nul(HEADER_BYTES) + 1); }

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
// reads below the body, whatever bytes the title holds.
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
    // The NUL lies in the last line; 24 lines back from it counts that line.
    viewer.top_line = back_lines(find_nul(viewer.top_line), PAGE_ROWS);
}
