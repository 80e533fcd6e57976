// Inline cell and image access for the hosted platforms (terminal, virtual
// PC): both keep the 2000 cells and the document image in ordinary memory.
#pragma once

extern uint8_t* video_cells;           // 4000 bytes of the selected screen
extern const uint8_t* document_bytes;  // the document image

inline void video_write(uint16_t cell, uint8_t ch, Attribute attr)
{
    video_cells[2 * cell] = ch;
    video_cells[2 * cell + 1] = attr;
}

inline uint16_t video_read(uint16_t cell)
{
    return (uint16_t)(video_cells[2 * cell] | video_cells[2 * cell + 1] << 8);
}

inline uint8_t doc_byte(TextPos pos) { return document_bytes[pos]; }
