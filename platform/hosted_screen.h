// The screen of the hosted platforms (terminal, virtual PC): a page whose
// height the platform sets, from 1 row up to MAX_PAGE_ROWS, with the status
// row below it. The status row keeps one place in the cells whatever the
// height, below the tallest page, so that a change of height moves nothing
// drawn on it, nor the search field's cursor; the platform shows it below
// the page.
#pragma once

#include <stdint.h>

#include "document/image_format.h"

// cmd_page_down counts up to two pages of lines less one in a byte.
const uint8_t MAX_PAGE_ROWS = 128;
const uint8_t VIDEO_STATUS_ROW = MAX_PAGE_ROWS;
const uint16_t VIDEO_BYTES = 2 * SCREEN_COLS * (VIDEO_STATUS_ROW + 1);

extern uint8_t page_row_count;  // set by the platform; PAGE_ROWS until then
inline uint8_t page_rows() { return page_row_count; }

// The row of the cells that row `row` of a screen of page_rows() + 1 rows
// shows: the page's rows, then the status row.
inline uint8_t video_row(uint8_t row) { return row == page_rows() ? VIDEO_STATUS_ROW : row; }
// The other way round: the screen row that shows row `row` of the cells.
inline uint8_t screen_row(uint8_t row) { return row == VIDEO_STATUS_ROW ? page_rows() : row; }
