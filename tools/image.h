// Building and checking document images on the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/image_format.h"
#include "tools/problems.h"

namespace selfdoc {

// Header, title, NUL, body, NUL, a pad byte when the count from offset 4 is
// odd; then word_count and checksum over the covered region. Title and body
// are raw image bytes (CP437, codes included).
std::vector<uint8_t> build_image(uint8_t text_attr, uint8_t status_attr, uint8_t highlight_attr,
                                 const std::string& title, const std::string& body);

// The 16-bit sum of the word_count words from offset 4; none when the image
// is too short to hold its header or the covered region reaches past its end.
std::optional<uint16_t> image_sum(const std::vector<uint8_t>& image);

// True when the image's covered region lies inside it and sums to checksum.
bool verify_checksum(const std::vector<uint8_t>& image);

// Where the parts of an image lie. Found by scanning for the raw NUL bytes,
// as line navigation does; meaningful once check_image has passed.
struct ImageLayout {
    uint16_t checksum = 0;
    uint16_t word_count = 0;
    uint8_t text_attr = 0, status_attr = 0, highlight_attr = 0;
    size_t title_pos = 7, title_len = 0;  // title bytes, NUL not counted
    size_t body_pos = 0, body_len = 0;    // body bytes (body_pos is text_start)
    bool has_pad = false;
};
ImageLayout image_layout(const std::vector<uint8_t>& image);

// Cells a line takes on screen: one per character, 8 per TAB, none for a
// code with its parameter. Stops at LF or NUL.
int line_cells(const uint8_t* line, size_t len);

// Checks the layout and the rules of a well-formed image: no LF in the title
// (a parameter byte is not an LF); no code parameter 0x00 or 0x0A; title and
// body lines at most 80 cells; word_count at least 1 with the covered region
// inside the image, ending at the body's NUL or its pad byte; the image at
// most 65,536 bytes. Adds one line per problem ("FILE: offset N: ..."). Does
// not test the checksum.
void check_image(const std::vector<uint8_t>& image, const std::string& file, Problems& problems);

}  // namespace selfdoc
