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

// back_lines counts the line holding its position as the first, so 25 lands
// 24 lines up.
void cmd_page_up()
{
    viewer.top_line = back_lines(viewer.top_line, PAGE_ROWS + 1);
    redraw_page();
}

void cmd_page_down()
{
    TextPos p = viewer.top_line;
    for (uint8_t i = 0; i < PAGE_ROWS && has_full_page_below(p); ++i) p = next_line(p);
    viewer.top_line = p;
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
