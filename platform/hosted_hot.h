// Inline cell and image access for the hosted platforms (terminal, virtual
// PC): both keep the cells and the document image in ordinary memory. A
// read outside the image is a fault of the core; it ends in
// document_read_outside instead of reading whatever lies there. Each routine
// does exactly what its DOS form in dos/hot.h does.
#pragma once

#include "platform/hosted_screen.h"

extern uint8_t* video_cells;           // VIDEO_BYTES of the selected screen
// Writes through video_write per cell, whichever screen is selected: the
// virtual PC reports them; the terminal leaves them unread.
extern uint32_t video_cell_writes[VIDEO_BYTES / 2];
extern const uint8_t* document_bytes;  // the document image
extern uint32_t document_size;         // its length in bytes
[[noreturn]] void document_read_outside(uint32_t pos);
void key_wait();

inline void video_write(uint16_t cell, uint8_t ch, Attribute attr)
{
    video_cells[2 * cell] = ch;
    video_cells[2 * cell + 1] = attr;
    ++video_cell_writes[cell];
}

inline uint16_t video_read(uint16_t cell)
{
    return (uint16_t)(video_cells[2 * cell] | video_cells[2 * cell + 1] << 8);
}

inline void video_fill(uint16_t cell, uint16_t count, uint8_t ch, Attribute attr)
{
    while (count--) video_write(cell++, ch, attr);
}

inline uint8_t doc_byte(TextPos pos)
{
    if (pos >= document_size) document_read_outside(pos);
    return document_bytes[pos];
}

inline uint16_t doc_word(TextPos pos)
{
    if (pos + 1u >= document_size) document_read_outside(pos + 1u);
    return read_le16(document_bytes + pos);
}

inline uint16_t video_copy_text(uint16_t cell, TextPos pos, uint16_t count, Attribute attr, uint8_t last_stop)
{
    uint16_t n = 0;
    for (; n < count; ++n) {
        uint8_t b = doc_byte((TextPos)(pos + n));
        if (b <= last_stop) break;
        video_write((uint16_t)(cell + n), b, attr);
    }
    return n;
}

inline uint16_t video_write_string(uint16_t cell, const uint8_t* s, Attribute attr)
{
    uint16_t n = 0;
    for (; s[n]; ++n) video_write((uint16_t)(cell + n), s[n], attr);
    return n;
}

inline uint16_t doc_sum_words(TextPos pos, uint16_t words)
{
    uint16_t sum = 0;
    do {
        sum = (uint16_t)(sum + doc_word(pos));
        pos = (TextPos)(pos + 2);
    } while (--words);
    return sum;
}

inline TextPos doc_skip_above(TextPos pos, uint8_t last_stop)
{
    while (doc_byte(pos) > last_stop) ++pos;
    return pos;
}

inline TextPos doc_find(TextPos pos, uint8_t a, uint8_t b, uint8_t last_stop)
{
    for (;; ++pos) {
        uint8_t c = doc_byte(pos);
        if (c == a || c == b || c <= last_stop) return pos;
    }
}
