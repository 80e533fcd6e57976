#include "document/document.h"
#include "screen/screen.h"
#include "search/search.h"
#include "viewer/key_dispatch.h"

const uint16_t CURSOR_OVERWRITE = 0x0707;  // lines 7-7
const uint16_t CURSOR_INSERT = 0x0407;     // lines 4-7, a taller cursor
const uint16_t NOT_SET = 0xFFFF;  // no row has 0xFF

// The editor's working state, set up afresh at each entry.
static struct {
    uint8_t row;           // screen row, from 0
    uint8_t column;        // screen column of the first cell, from 0
    uint8_t max_len;
    Attribute exit_attr;
    Attribute edit_attr;
    uint8_t* text;
    uint8_t undo[PATTERN_MAX + 1];  // the text as it was at entry
    uint8_t length;
    uint8_t cursor;        // index in text of the character under the cursor
    CursorState entry_cursor;
    uint16_t shown;        // row << 8 | start line last given to the cursor
} ed;

static bool insert_mode() { return (shift_state_read() & SHIFT_INSERT) != 0; }

// Copies a NUL-terminated text with its NUL; returns its length.
static uint8_t copy_text(uint8_t* to, const uint8_t* from)
{
    uint8_t n = 0;
    while ((to[n] = from[n]) != 0) ++n;
    return n;
}

// The cursor rests after the text only while the text is shorter than the
// field; on a full field it stays on the last cell.
static void cursor_to_end() { ed.cursor = ed.length < ed.max_len ? ed.length : (uint8_t)(ed.max_len - 1); }

void place_field_cursor()
{
    cursor_set_position((uint16_t)(ed.row << 8 | (ed.column + ed.cursor)));
    uint16_t shape = insert_mode() ? CURSOR_INSERT : CURSOR_OVERWRITE;
    uint16_t shown = (uint16_t)(ed.row << 8 | shape >> 8);
    if (shown != ed.shown) {
        cursor_set_shape(shape);
        ed.shown = shown;
    }
}

void draw_field(Attribute attr)
{
    uint16_t cell = (uint16_t)(ed.row * SCREEN_COLS + ed.column);
    uint16_t n = video_write_string(cell, ed.text, attr);
    video_fill((uint16_t)(cell + n), (uint16_t)(ed.max_len - n), ' ', attr);
}

static void redraw_field() { draw_field(ed.edit_attr); }

static void cursor_left()
{
    if (ed.cursor > 0) --ed.cursor;
}

static void cursor_right()
{
    if (ed.cursor < ed.length && ed.cursor < ed.max_len - 1) ++ed.cursor;
}

static void clear_text()
{
    ed.text[0] = 0;
    ed.length = 0;
    ed.cursor = 0;
    redraw_field();
}

static void undo_text()
{
    ed.length = copy_text(ed.text, ed.undo);
    cursor_to_end();
    redraw_field();
}

static void delete_at_cursor()
{
    uint8_t* at = ed.text + ed.cursor;
    if (ed.cursor < ed.length) ed.length = (uint8_t)(ed.cursor + copy_text(at, at + 1));
    redraw_field();
}

static void delete_before_cursor()
{
    if (ed.cursor == 0) return;
    --ed.cursor;
    delete_at_cursor();
}

static void type_char(uint8_t ch)
{
    uint8_t* at = ed.text + ed.cursor;
    if (insert_mode()) {
        if (ed.length >= ed.max_len) {
            console_char(CHAR_BELL);  // the console bell, not the speaker tone
            return;
        }
        // The rest of the text moves one place right, its NUL with it.
        for (uint8_t i = (uint8_t)(ed.length - ed.cursor + 1); i > 0; --i) at[i] = at[i - 1];
        ++ed.length;
    } else if (ed.cursor == ed.length) {  // appended after the last character
        at[1] = 0;
        ++ed.length;
    }
    *at = ch;
    redraw_field();
    cursor_right();
}

// Enter and Esc end the edit and typed characters go into the text; the
// rest is looked up here.
static constexpr KeyBinding FIELD_KEYS[] = {
    {CHAR_CTRL_X, clear_text},
    {CHAR_CTRL_Q, undo_text},
    {CHAR_BACKSPACE, delete_before_cursor},
    {KEY_CODE_DELETE, delete_at_cursor},
    {KEY_CODE_LEFT, cursor_left},
    {KEY_CODE_RIGHT, cursor_right},
    {0, 0},
};
static_assert(rows_hold_one_byte(FIELD_KEYS), "a field key row with both a scan code and a character");
static_assert(rows_hold_no_small_letter(FIELD_KEYS), "a field key row with a small letter");

uint8_t edit_field(FieldDescriptor& f)
{
    ed.shown = NOT_SET;
    ed.max_len = f.max_len;
    ed.exit_attr = f.exit_attr;
    ed.edit_attr = f.edit_attr;
    ed.row = (uint8_t)(f.row - 1);
    ed.column = (uint8_t)(f.column - 1);
    ed.text = f.text;
    ed.length = copy_text(ed.undo, f.text);
    cursor_to_end();
    ed.entry_cursor = cursor_read();
    redraw_field();

    uint8_t result;
    for (;;) {
        place_field_cursor();
        key_wait();
        KeyCode key = key_read();
        uint8_t ch = key_char(key);
        if (ch == CHAR_ENTER) {
            result = 1;
            break;
        }
        if (ch == CHAR_ESC) {
            result = 0;
            break;
        }
        if (ch >= ' ') type_char(ch);
        else dispatch_key(FIELD_KEYS, key);
    }
    draw_field(ed.exit_attr);
    cursor_set_position(ed.entry_cursor.position);
    cursor_set_shape(ed.entry_cursor.shape);
    return result;
}
