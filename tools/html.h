// The whole document as one self-contained web page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/problems.h"

namespace selfdoc {

// Every body line as the viewer draws it, 80 cells each: character,
// attribute, character, ...; and the title bar as the status row shows it.
struct DocumentCells {
    std::vector<std::vector<uint8_t>> lines;
    std::vector<uint8_t> title_bar;
};

// Runs the viewer on the virtual PC, scrolling one line at a time from the
// first page to the last, and keeps each line as it comes into view.
// `image` must be sound (as load_document gives it); should the viewer end
// before the last line, adds "FILE: the viewer ended ...".
DocumentCells document_cells(const std::vector<uint8_t>& image, const std::string& file, Problems& problems);

// The page: the body lines in their colours, the title bar fixed at the
// bottom of the window, each byte as its CP437 glyph in Unicode, a monospace
// font, blinking cells blinking by CSS. It loads nothing from elsewhere.
std::string document_html(const DocumentCells& cells);

}  // namespace selfdoc
