#include "document/document.h"
#include "screen/screen.h"
#include "viewer/viewer.h"
#include "document/viewer_state.h"

static bool shift_held() { return (shift_state_read() & SHIFT_EITHER) != 0; }

void cmd_line_up()
{
    if (shift_held()) return cmd_page_up();
    viewer.top_line = back_lines(viewer.top_line, 2);
    redraw_page();
}

void cmd_line_down()
{
    if (shift_held()) return cmd_page_down();
    if (has_full_page_below(viewer.top_line)) viewer.top_line = next_line(viewer.top_line);
    redraw_page();
}

// back_lines counts the line holding its position as the first, so a page
// and one lands a page up.
void cmd_page_up()
{
    viewer.top_line = back_lines(viewer.top_line, page_rows() + 1);
    redraw_page();
}

// Stepping down while has_full_page_below says yes, in one pass over the
// lines ahead: with a page of n rows, line k below the top has a full page
// below exactly when the body holds at least k + n LFs from the top, so
// every LF beyond the (n - 1)th moves the top one line further, up to n
// lines.
void cmd_page_down()
{
    TextPos starts[MAX_PAGE_ROWS];  // starts[i]: the line i + 1 below the top
    TextPos p = viewer.top_line;
    uint8_t found = 0;  // lines found below the top; 2n - 1 give the n steps
    while (found < 2 * page_rows() - 1 && (p = line_below(p, 1)) != 0) {
        if (found < page_rows()) starts[found] = p;
        ++found;
    }
    if (found >= page_rows()) viewer.top_line = starts[found - page_rows()];
    redraw_page();
}

void cmd_home()
{
    viewer.top_line = viewer.text_start;
    redraw_page();
}

void cmd_end()
{
    go_last_page();
    redraw_page();
}
