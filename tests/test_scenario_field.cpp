// The search prompt and its one-line field editor, on every machine. A
// script that stops inside the prompt leaves the editor open, so the field,
// the cursor and its shape can be read off the status row.
#include "tests/scenario.h"

namespace scenario {
namespace {

constexpr uint16_t OVERWRITE_SHAPE = 0x0707, INSERT_SHAPE = 0x0407, HIDDEN_SHAPE = 0x0200;
constexpr uint16_t FIELD_ROW = 24, FIELD_COLUMN = 8;

// The same keys with the Insert mode on.
std::vector<Key> ins(std::vector<Key> keys)
{
    // Keys come by value, so the caller's list is untouched; other shift bits are kept and only
    // the Insert bit is added.
    for (Key& k : keys) k.shift |= SHIFT_INSERT;
    return keys;
}
// Opens the prompt, leaves `text` in the field with Esc and opens it again:
// the editor is then entered with that text.
std::vector<Key> entered_with(const std::string& text, uint8_t shift = 0)
{
    // Esc in the first prompt keeps the typed text, so the second S opens the editor on it; shift
    // goes on every key, so the Insert mode holds throughout.
    return std::vector<Key>{ch('S', shift)} + typed(text, shift) + keys({KEY_CODE_ESC}, shift) +
           std::vector<Key>{ch('S', shift)};
}

// Twenty characters, the field's full width, as the padding to 20 cells in the test below shows.
const std::string TWENTY = "ABCDEFGHIJKLMNOPQRST";

// One row of the field table: the state the status row must show while the editor is still open
// after the last key.
struct FieldCase {
    const char* what;
    std::vector<Key> keys;  // from the start of the viewer; the last ones leave the editor open
    std::string field;      // expected text of the field
    int cursor;             // expected cursor index in the field
    uint16_t shape;
    // Bells the editor rings for refused characters; speaker beeps are checked separately and must
    // stay 0.
    int bells;
};

std::vector<FieldCase> field_cases()
{
    // Traces the table relies on: in overwrite mode a full field keeps its cursor on index 19, so
    // after TWENTY the keys U, V and W each replace that cell and only W stays; a field full at
    // entry puts the cursor on index 19, so Backspace removes index 18, the S, and leaves the
    // cursor at 18; the three 0x08 keys after ABCD remove D, C and B, leaving A with the cursor at
    // 1.
    return {
        {"S opens an empty field", {ch('S')}, "", 0, OVERWRITE_SHAPE, 0},
        {"s opens it too, insert shape when Insert is on", ins({ch('s')}), "", 0, INSERT_SHAPE, 0},
        {"insert: 20 fill the field, the 21st rings the bell and is dropped",
         ins(std::vector<Key>{ch('S')} + typed(TWENTY + "U")), TWENTY, 19, INSERT_SHAPE, 1},
        {"insert: a full field refuses a character in the middle too",
         ins(std::vector<Key>{ch('S')} + typed(TWENTY) + keys({KEY_CODE_LEFT, KEY_CODE_LEFT}) + typed("xy")), TWENTY,
         17, INSERT_SHAPE, 2},
        {"overwrite: 23 typed keep the first 19 and the 23rd, silently",
         std::vector<Key>{ch('S')} + typed(TWENTY + "UVW"), "ABCDEFGHIJKLMNOPQRSW", 19, OVERWRITE_SHAPE, 0},
        {"a shorter text leaves the cursor after its last character", std::vector<Key>{ch('S')} + typed("hello"),
         "hello", 5, OVERWRITE_SHAPE, 0},
        {"a full field at entry puts the cursor on its last character", entered_with(TWENTY), TWENTY, 19,
         OVERWRITE_SHAPE, 0},
        {"Backspace on a full field at entry removes the 19th and keeps the 20th",
         entered_with(TWENTY) + keys({KEY_CODE_BACKSPACE}), "ABCDEFGHIJKLMNOPQRT", 18, OVERWRITE_SHAPE, 0},
        {"insert x two places from the end",
         ins(std::vector<Key>{ch('S')} + typed("ABCDE") + keys({KEY_CODE_LEFT, KEY_CODE_LEFT}) + typed("x")), "ABCxDE",
         4, INSERT_SHAPE, 0},
        {"overwrite x two places from the end",
         std::vector<Key>{ch('S')} + typed("ABCDE") + keys({KEY_CODE_LEFT, KEY_CODE_LEFT}) + typed("x"), "ABCxE", 4,
         OVERWRITE_SHAPE, 0},
        {"overwrite in a full field replaces in place",
         std::vector<Key>{ch('S')} + typed(TWENTY) + keys({KEY_CODE_LEFT, KEY_CODE_LEFT, KEY_CODE_LEFT}) + typed("x"),
         "ABCDEFGHIJKLMNOPxRST", 17, OVERWRITE_SHAPE, 0},
        {"the mode is read at each typed character",
         std::vector<Key>{ch('S')} + typed("AB") + keys({KEY_CODE_LEFT}) + ins(typed("x")), "AxB", 2, INSERT_SHAPE, 0},
        {"Left stops at index 0",
         std::vector<Key>{ch('S')} + typed("AB") + keys({KEY_CODE_LEFT, KEY_CODE_LEFT, KEY_CODE_LEFT, KEY_CODE_LEFT}),
         "AB", 0, OVERWRITE_SHAPE, 0},
        {"Right stops after the text",
         std::vector<Key>{ch('S')} + typed("AB") +
             keys({KEY_CODE_LEFT, KEY_CODE_RIGHT, KEY_CODE_RIGHT, KEY_CODE_RIGHT}),
         "AB", 2, OVERWRITE_SHAPE, 0},
        {"Right stops on the last cell of a full field",
         entered_with(TWENTY) + keys({KEY_CODE_LEFT, KEY_CODE_RIGHT, KEY_CODE_RIGHT}), TWENTY, 19, OVERWRITE_SHAPE, 0},
        {"Backspace at index 0 does nothing",
         std::vector<Key>{ch('S')} + typed("AB") + keys({KEY_CODE_LEFT, KEY_CODE_LEFT, KEY_CODE_BACKSPACE}), "AB", 0,
         OVERWRITE_SHAPE, 0},
        {"Delete at the end does nothing: Left and Right still reach past the text",
         std::vector<Key>{ch('S')} + typed("AB") +
             keys({KEY_CODE_DELETE, KEY_CODE_DELETE, KEY_CODE_LEFT, KEY_CODE_RIGHT}),
         "AB", 2, OVERWRITE_SHAPE, 0},
        {"Delete removes the character under the cursor",
         std::vector<Key>{ch('S')} + typed("ABC") + keys({KEY_CODE_LEFT, KEY_CODE_LEFT, KEY_CODE_DELETE}), "AC", 1,
         OVERWRITE_SHAPE, 0},
        {"Backspace removes the character before the cursor",
         std::vector<Key>{ch('S')} + typed("ABC") + keys({KEY_CODE_LEFT, KEY_CODE_BACKSPACE}), "AC", 1, OVERWRITE_SHAPE,
         0},
        {"every key with character 0x08 is Backspace",
         std::vector<Key>{ch('S')} + typed("ABCD") + keys({KEY_CODE_CTRL_H, 0x0008, 0x5308}), "A", 1, OVERWRITE_SHAPE,
         0},
        {"Ctrl+X clears", entered_with("HELLO") + keys({KEY_CODE_CTRL_X}), "", 0, OVERWRITE_SHAPE, 0},
        {"Ctrl+X, typing, Ctrl+Q gives back the text at entry",
         entered_with("HELLO") + keys({KEY_CODE_CTRL_X}) + typed("zz") + keys({KEY_CODE_CTRL_Q}), "HELLO", 5,
         OVERWRITE_SHAPE, 0},
        {"Ctrl+Q puts the cursor back where it was at entry",
         entered_with("HELLO") + keys({KEY_CODE_LEFT, KEY_CODE_LEFT, KEY_CODE_LEFT, KEY_CODE_CTRL_Q}), "HELLO", 5,
         OVERWRITE_SHAPE, 0},
        {"Ctrl+Q on a full field at entry: cursor on the last character",
         entered_with(TWENTY) + keys({KEY_CODE_CTRL_X}) + typed("ab") + keys({KEY_CODE_LEFT, KEY_CODE_CTRL_Q}), TWENTY,
         19, OVERWRITE_SHAPE, 0},
        {"Ctrl+Q undoes only this prompt's edits",
         entered_with("one") + keys({KEY_CODE_CTRL_X}) + typed("two") +
             keys({KEY_CODE_ESC, 's', KEY_CODE_CTRL_X, KEY_CODE_CTRL_Q}),
         "two", 3, OVERWRITE_SHAPE, 0},
        {"Esc keeps the text for the next prompt", entered_with("KEEP"), "KEEP", 4, OVERWRITE_SHAPE, 0},
        {"Enter keeps the text for the next prompt too",
         std::vector<Key>{ch('S')} + typed("keep") + keys({KEY_CODE_ENTER, 's'}), "keep", 4, OVERWRITE_SHAPE, 0},
        {"characters 0x20 and 0x7F-0xFF are typed",
         std::vector<Key>{ch('S')} + keys({0x0085, 0x00FF, 0x3920, 0x007F, 0x00B7, 0x0080}), "\x85\xFF \x7F\xB7\x80", 6,
         OVERWRITE_SHAPE, 0},
        {"Tab, Home, End, Up, Down, F1, Insert, Ctrl+A and 0x0000 are ignored",
         std::vector<Key>{ch('S')} + typed("AB") +
             keys({KEY_CODE_LEFT, KEY_CODE_TAB, KEY_CODE_HOME, KEY_CODE_END, KEY_CODE_UP, KEY_CODE_DOWN, KEY_CODE_F1,
                   KEY_CODE_INSERT, KEY_CODE_CTRL_A, 0x0000, KEY_CODE_PAGE_UP, KEY_CODE_PAGE_DOWN}),
         "AB", 1, OVERWRITE_SHAPE, 0},
        {"Insert switched on by the BIOS shows the insert shape at once",
         std::vector<Key>{ch('S')} + typed("AB") + ins(keys({KEY_CODE_INSERT})), "AB", 2, INSERT_SHAPE, 0},
        {"Insert switched off shows the overwrite shape again",
         ins(std::vector<Key>{ch('S')} + typed("AB")) + keys({KEY_CODE_INSERT}), "AB", 2, OVERWRITE_SHAPE, 0},
    };
}

// Runs each FieldCase on each machine; row() gives the case for the current instance.
class Field : public MachineTable<FieldCase> {};

TEST_P(Field, ShowsTextCursorAndShapeWhileOpen)
{
    const FieldCase& c = row();
    // The body's first line is checked at the end to show that the editing left the page alone.
    Outcome out = run(doc("Title", "keep\nbody\n"), c.keys);
    // A set exit status means some key quit the viewer, and then nothing on the status row would
    // be the editor's.
    ASSERT_FALSE(out.exit_status.has_value()) << c.what;
    const std::string prompt = "Search: ";
    // Padding the expected text to the field's 20 cells makes trailing blanks part of the check
    // too.
    const std::string field = c.field + std::string(20 - c.field.size(), ' ');
    for (int col = 0; col < 80; ++col) {
        // Columns 0-7 hold the prompt, 8-27 the field and 28-79 blanks; every cell must also carry
        // the status attribute.
        char expected = col < 8 ? prompt[col] : col < 28 ? field[col - 8] : ' ';
        EXPECT_EQ(out.ch(24, col), static_cast<uint8_t>(expected)) << c.what << ", column " << col;
        EXPECT_EQ(out.attr(24, col), STATUS) << c.what << ", column " << col;
    }
    // The row goes in the high byte and the column in the low one; the index counts from the
    // field's first cell, so index 5 expects 24 << 8 | 13, that is 0x180D, and index 19 lands on
    // column 27, the last field cell.
    EXPECT_EQ(out.cursor_position, FIELD_ROW << 8 | (FIELD_COLUMN + c.cursor)) << c.what;
    EXPECT_EQ(out.cursor_shape, c.shape) << c.what;
    EXPECT_EQ(out.bells, c.bells) << c.what;
    // Beeps, the speaker tone a failed search gives, must not occur while the editor is open.
    EXPECT_EQ(out.beeps, 0) << c.what;
    EXPECT_EQ(trimmed_row(out, 0), "keep") << c.what << ": the page stays";
}
RUN_TABLE_ON_EVERY_MACHINE(Field, FieldCase, field_cases());

// Ending the edit: every key with character 0x0D is Enter, every key with
// 0x1B is Esc. Either way the title comes back and the cursor is hidden again
// at the position the viewer had given it; only Enter searches.
struct CloseCase {
    const char* what;
    // The whole key word; only its low byte, the character, decides between Enter and Esc, since
    // the high bytes vary across the rows.
    uint16_t key;
    // Whether the search runs and highlights its match.
    bool searches;
};

class Close : public MachineTable<CloseCase> {};

TEST_P(Close, TitleAndHiddenCursorComeBack)
{
    const CloseCase& c = row();
    // Each key is tried with Insert off and on, since the editor's mode must not change how the
    // prompt closes.
    for (uint8_t mode : {uint8_t{0}, SHIFT_INSERT}) {
        // The field gets "ab", which the body holds at columns 3 and 4 of its first row.
        Outcome out = run(doc("The Title", "xx ab\n"), std::vector<Key>{ch('S', mode)} + typed("ab", mode) +
                                                           keys({c.key}, mode));
        SCOPED_TRACE(testing::Message() << std::hex << "key 0x" << c.key << " mode 0x" << int(mode));
        ASSERT_FALSE(out.exit_status.has_value()) << "the prompt's Esc must not quit the viewer";
        EXPECT_EQ(trimmed_row(out, 24), "The Title");
        for (int col = 0; col < 80; ++col) EXPECT_EQ(out.attr(24, col), STATUS) << col;
        // The position the viewer had set before the prompt opened; the editor must hand it back
        // instead of leaving the field cursor.
        EXPECT_EQ(out.cursor_position, machine::USER_CURSOR_POSITION);
        EXPECT_EQ(out.cursor_shape, HIDDEN_SHAPE);
        EXPECT_EQ(out.bells + out.beeps, 0);
        // Only an Enter leaves the match highlighted; after an Esc all six cells stay in the text
        // attribute.
        for (int col = 0; col < 6; ++col)
            EXPECT_EQ(out.attr(0, col), c.searches && (col == 3 || col == 4) ? HIGHLIGHT : TEXT) << "column " << col;
    }
}
// Four rows with character 0x0D and three with 0x1B, differing only in the high byte.
RUN_TABLE_ON_EVERY_MACHINE(Close, CloseCase,
                           (std::vector<CloseCase>{{"Enter", KEY_CODE_ENTER, true},
                                                   {"keypad Enter 0xE00D", 0xE00D, true},
                                                   {"0x320D", 0x320D, true},
                                                   {"0x000D", 0x000D, true},
                                                   {"Esc", KEY_CODE_ESC, false},
                                                   {"0x001B", 0x001B, false},
                                                   {"0x1A1B", 0x1A1B, false}}));

// A fixture without a table, for single tests run once per machine.
class FieldRuns : public OnEveryMachine {};
RUN_ON_EVERY_MACHINE(FieldRuns);

// The cursor the editor hands back is the one it found: a second prompt
// after the first still returns to the viewer's hidden cursor.
TEST_P(FieldRuns, SecondPromptHandsBackTheHiddenCursorToo)
{
    // Insert is on throughout: the first prompt gets "te" and is left with Esc, the second opens
    // on "te" and Enter searches, so the highlight covers columns 0 and 1 of "text".
    Outcome out = run(doc("T", "text\n"),
                      ins(std::vector<Key>{ch('S')} + typed("te") + keys({KEY_CODE_ESC, 's', KEY_CODE_ENTER})));
    // Both rounds must end with the viewer's own hidden cursor.
    EXPECT_EQ(out.cursor_position, machine::USER_CURSOR_POSITION);
    EXPECT_EQ(out.cursor_shape, HIDDEN_SHAPE);
    EXPECT_EQ(out.attr(0, 0), HIGHLIGHT);
    EXPECT_EQ(out.attr(0, 1), HIGHLIGHT);
    EXPECT_EQ(out.attr(0, 2), TEXT);
}

// The shape is set when the editor opens and again only when the Insert mode
// changes; the hidden cursor at start-up is the run's first setting.
TEST_P(FieldRuns, TheCursorShapeIsSetOnlyWhenItChanges)
{
    std::vector<Key> steady = std::vector<Key>{ch('S')} + typed("abc") +
                              keys({KEY_CODE_LEFT, KEY_CODE_RIGHT, KEY_CODE_BACKSPACE, KEY_CODE_HOME});
    // Two settings: the hidden cursor at start-up and the shape set when S opens the editor; Left,
    // Right, Backspace and the ignored Home add none, with Insert off or on.
    EXPECT_EQ(run(doc("T", "text\n"), steady).cursor_shape_sets, 2);
    EXPECT_EQ(run(doc("T", "text\n"), ins(steady)).cursor_shape_sets, 2);
    std::vector<Key> toggled = std::vector<Key>{ch('S')} + typed("a") + ins(typed("bc")) + typed("d");
    Outcome out = run(doc("T", "text\n"), toggled);
    // Start-up hidden (1), overwrite at opening (2), insert when b is typed (3), nothing for c,
    // overwrite again for d (4).
    EXPECT_EQ(out.cursor_shape_sets, 4);
    // The last typed key, d, had Insert off.
    EXPECT_EQ(out.cursor_shape, OVERWRITE_SHAPE);
}

}  // namespace
}  // namespace scenario
