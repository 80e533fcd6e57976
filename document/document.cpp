#include "document/document.h"

#include "document/viewer_state.h"

bool verify_document()
{
    uint16_t words = doc_word(HEADER_WORD_COUNT);
    if (words == 0 || CHECKSUM_FROM + 2 * (uint32_t)words > document_length()) return false;
    return doc_sum_words(CHECKSUM_FROM, words) == doc_word(HEADER_CHECKSUM);
}

// The first NUL at or after p.
static TextPos find_nul(TextPos p) { return doc_skip_above(p, 0x00); }

TextPos body_start() { return (TextPos)(find_nul(HEADER_BYTES) + 1); }

// The LF or NUL that ends the line holding p. The platform scan stops at
// every byte up to LF, so codes, TABs and the glyphs 03-08 are stepped over
// here.
static TextPos line_end(TextPos p)
{
    for (;;) {
        p = doc_skip_above(p, 0x0A);
        uint8_t b = doc_byte(p);
        if (b == 0x00 || b == 0x0A) return p;
        ++p;
    }
}

TextPos next_line(TextPos p)
{
    p = line_end(p);
    return doc_byte(p) ? (TextPos)(p + 1) : p;  // the NUL is never passed
}

TextPos line_below(TextPos p, uint8_t n)
{
    do {
        p = line_end(p);
        if (doc_byte(p) == 0x00) return 0;
        ++p;
    } while (--n != 0);
    return p;
}

bool has_full_page_below(TextPos p) { return line_below(p, page_rows()) != 0; }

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
    // The NUL lies in the last line; a page of lines back from it counts
    // that line.
    viewer.top_line = back_lines(find_nul(viewer.top_line), page_rows());
}
