// The document image format, for the viewer core, the tool, the terminal
// port and the tests alike: the code bytes, the TAB width, the screen size,
// where the header's fields lie, and the one little-endian word reader and
// writer.
#pragma once

#include <stdint.h>

const uint8_t CODE_ATTR = 0x01;   // next byte becomes the current attribute
const uint8_t CODE_COLOR = 0x02;  // next byte changes the current attribute
const uint8_t TAB_WIDTH = 8;      // cells a TAB takes on screen
// The PC's text screen. The core takes its page's height from the platform
// (page_rows() in platform.h): PAGE_ROWS on DOS, the window's in a terminal.
const uint8_t SCREEN_COLS = 80;
const uint8_t SCREEN_ROWS = 25;
const uint8_t PAGE_ROWS = 24;     // rows 0-23 show the body
const uint8_t STATUS_ROW = 24;    // the title bar, help line or search prompt

// Offsets of the seven-byte header's fields.
const uint16_t HEADER_CHECKSUM = 0;     // 16-bit sum of the covered words
const uint16_t HEADER_WORD_COUNT = 2;   // words covered, counted from offset 4
const uint16_t HEADER_TEXT_ATTR = 4;
const uint16_t HEADER_STATUS_ATTR = 5;
const uint16_t HEADER_HIGHLIGHT_ATTR = 6;
const uint16_t HEADER_BYTES = 7;        // the title starts here
const uint16_t CHECKSUM_FROM = 4;       // first byte the checksum covers

// The largest image whose every position fits a 16-bit offset.
const uint32_t MAX_IMAGE_BYTES = 65536;

// The 16-bit little-endian word at bytes[0], bytes[1].
inline uint16_t read_le16(const uint8_t* bytes) { return (uint16_t)(bytes[0] | bytes[1] << 8); }

// Stores value as the 16-bit little-endian word at bytes[0], bytes[1].
inline void write_le16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = (uint8_t)value;
    bytes[1] = (uint8_t)(value >> 8);
}
