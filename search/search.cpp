#include "document/document.h"
#include "screen/screen.h"
#include "search/search.h"

static const uint8_t SEARCH_PROMPT[] = "Search: ";

// After the prompt on the status row.
FieldDescriptor search_field = {PATTERN_MAX, 9, VIDEO_STATUS_ROW + 1, 0, 0, {0}};

// Only a-z fold; CP437 letters from 0x80 up match only themselves.
static uint8_t fold(uint8_t b) { return (b >= 'a' && b <= 'z') ? (uint8_t)(b - 0x20) : b; }

static bool is_code(uint8_t b) { return b == CODE_ATTR || b == CODE_COLOR; }

void start_search()
{
    FieldDescriptor& f = search_field;
    f.exit_attr = status_attr();
    f.edit_attr = status_attr();
    draw_status_text(SEARCH_PROMPT, 0);
    uint8_t entered = edit_field(f);
    draw_title_bar();
    if (!entered) return;  // Esc keeps the current match and pattern

    uint8_t n = 0;
    for (; f.text[n]; ++n) viewer.pattern[n] = fold(f.text[n]);
    viewer.pattern[n] = 0;
    if (n == 0) {
        viewer.match_pos = 0;
        force_redraw();
        return;
    }
    viewer.pattern_len = n;
    // The title's NUL, so that the scan begins at text_start.
    viewer.match_pos = (TextPos)(viewer.text_start - 1);
    continue_search();
}

// The rest of the pattern matches from p, code pairs skipped.
static bool matches_at(TextPos p)
{
    TextPos q = p;
    for (uint8_t i = 1; i < viewer.pattern_len; ++i) {
        ++q;
        while (is_code(doc_byte(q))) q = (TextPos)(q + 2);
        uint8_t b = doc_byte(q);
        if (b == 0x00 || fold(b) != viewer.pattern[i]) return false;
    }
    return true;
}

void continue_search()
{
    if (viewer.match_pos == 0) return;
    // The pattern's first letter in both cases; the platform scan stops at
    // either, and at the NUL and the code bytes, whose parameters are skipped
    // here.
    uint8_t first = viewer.pattern[0];
    uint8_t other = (first >= 'A' && first <= 'Z') ? (uint8_t)(first + 0x20) : first;
    // One byte after the current match's first byte, so occurrences overlap.
    TextPos p = (TextPos)(viewer.match_pos + 1);
    for (;;) {
        p = doc_find(p, first, other, CODE_COLOR);
        uint8_t b = doc_byte(p);
        if (b == 0x00) break;
        if (is_code(b)) {
            p = (TextPos)(p + 2);
            continue;
        }
        if (matches_at(p)) {
            viewer.match_pos = p;
            if (has_full_page_below(p)) viewer.top_line = back_lines(p, 1);
            else go_last_page();
            force_redraw();
            return;
        }
        ++p;
    }
    viewer.match_pos = 0;
    force_redraw();
    beep();
}
