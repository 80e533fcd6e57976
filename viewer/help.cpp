/*
 * Shows the help lines on the status row one at a time, reading a key after each, then redraws the
 * title bar; Esc ends the help early.
 */
#include "document/document.h"
#include "screen/screen.h"
#include "viewer/viewer.h"

// The three lines one after another, each ending with its NUL.
static const uint8_t HELP_LINES[] =
    "Help line #1: Use ARROW UP/DOWN, PAGE UP/DOWN, HOME/END to scroll text\0"
    "Help line #2: P to print, S to search, C to continue search (during edit use\0"
    "Help line #3: CTRL+X to clear, CTRL+Q to undo), ?/H for help, ESC/Q to quit ";
const uint8_t HELP_LINE_COUNT = 3;

static bool is_escape(KeyCode key) { return key_char(key) == CHAR_ESC; }

void show_help()
{
    uint16_t pos = 0;
    for (uint8_t line = 0; line < HELP_LINE_COUNT; ++line) {
        pos = (uint16_t)(draw_status_text(HELP_LINES, pos) + 1);  // past the NUL
        // Any other key shows the next line; after the last line the loop ends by itself.
        if (is_escape(key_read())) break;
    }
    draw_title_bar();
}
