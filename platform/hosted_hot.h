// Inline cell and image access for the hosted platforms (terminal, virtual
// PC): both keep the 2000 cells and the document image in ordinary memory.
// A read outside the image is a fault of the core; it ends in
// document_read_outside instead of reading whatever lies there.
#pragma once

#include "document/image_format.h"

extern uint8_t* video_cells;           // 4000 bytes of the selected screen
extern const uint8_t* document_bytes;  // the document image
extern uint32_t document_size;         // its length in bytes
[[noreturn]] void document_read_outside(uint32_t pos);
void key_wait();

inline void video_write(uint16_t cell, uint8_t ch, Attribute attr)
{
    video_cells[2 * cell] = ch;
    video_cells[2 * cell + 1] = attr;
}

inline uint16_t video_read(uint16_t cell)
{
    return (uint16_t)(video_cells[2 * cell] | video_cells[2 * cell + 1] << 8);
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
