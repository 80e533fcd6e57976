#include "document/document.h"
#include "screen/screen.h"
#include "viewer/viewer.h"

// Each line is at least as long as the one before, so drawing it over its
// predecessor leaves nothing of the old one.
static const uint8_t HELP_LINE_1[] =
    "Help line #1: Use ARROW UP/DOWN, PAGE UP/DOWN, HOME/END to scroll text";
static const uint8_t HELP_LINE_2[] =
    "Help line #2: P to print, S to search, C to continue search (during edit use";
static const uint8_t HELP_LINE_3[] =
    "Help line #3: CTRL+X to clear, CTRL+Q to undo), ?/H for help, ESC/Q to quit ";

static bool is_escape(KeyCode key) { return key_char(key) == CHAR_ESC; }

void show_help()
{
    clear_status_row();
    draw_status_text(HELP_LINE_1, 0);
    if (!is_escape(key_read())) {
        draw_status_text(HELP_LINE_2, 0);
        if (!is_escape(key_read())) {
            draw_status_text(HELP_LINE_3, 0);
            key_read();
        }
    }
    draw_title_bar();
}
