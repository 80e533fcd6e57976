// A document image of the largest size a program carries: 65,536 bytes,
// its pad byte included. The last line ends with a word found nowhere else.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/image.h"

const char LARGEST_LAST_WORD[] = "ZEBRA";

inline std::vector<uint8_t> largest_image()
{
    // Header 7 bytes, two NULs and the pad byte leave 65,526 for the title
    // and the body; with an odd title length the pad byte is needed.
    const std::string title = "Largest";
    const std::string last = std::string("the last line ends with ") + LARGEST_LAST_WORD;
    const size_t body_bytes = 65526 - title.size();
    // Full lines of 80 bytes, then one last line of 1 to 80 bytes.
    const int full_lines = static_cast<int>((body_bytes - 1) / 80);
    std::string body;
    for (int line = 0; line < full_lines; ++line) {
        char text[16];
        std::snprintf(text, sizeof text, "Line %04d ", line);
        body += text + std::string(79 - 10, '-') + "\n";
    }
    body += std::string(body_bytes - body.size() - last.size(), '.') + last;
    return selfdoc::build_image(0x1F, 0x70, 0x4E, title, body);
}
