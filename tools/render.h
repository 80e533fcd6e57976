// Pictures of a document as a PC shows it: the viewer runs on the virtual PC
// with scripted keys, and the screen it is left showing is drawn as a VGA
// text screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vpc/virtual_pc.h"
#include "tools/problems.h"

namespace selfdoc {

// The keys of a --keys text, separated by blanks: the names PgDn, PgUp, Up,
// Down, Home, End, Left, Right, Insert, Delete, Backspace, Esc, Enter, Space,
// S-Up and S-Down (Shift held), in any case, or one character as typed
// ("s t h e Enter" searches for "the"; a character outside ASCII is typed as
// its CP437 byte). An unknown key adds "--keys: key N 'WORD' is neither ...".
std::vector<vpc::Key> parse_keys(const std::string& text, Problems& problems);

// The screen the viewer shows once it has taken every key. When the viewer
// ends before the last key, adds "FILE: --keys: the viewer ends at key ...".
vpc::Cells screen_after_keys(const std::vector<uint8_t>& image, const std::vector<vpc::Key>& keys,
                             const std::string& file, Problems& problems);

// The cells as a 640x400 PNG in the IBM PC's 8x16 font and 16 colours.
// Attribute bit 7 is blink, as DOS sets up the display: blinking cells are
// drawn in their visible phase, on the dark background. Adds
// "selfdoc: cannot ..." when the picture cannot be made.
std::vector<uint8_t> screen_png(const vpc::Cells& cells, Problems& problems);

}  // namespace selfdoc
