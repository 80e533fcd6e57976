// Start-up, rendering, the key loop and quit, on every machine.
#include <algorithm>

#include "tests/scenario.h"

namespace scenario {
namespace {

// Spine adds nothing to OnEveryMachine; the line after it runs each of its TEST_P bodies on every
// machine.
class Spine : public OnEveryMachine {};
RUN_ON_EVERY_MACHINE(Spine);

TEST_P(Spine, FirstPageAndTitleAreDrawnInTheirColoursBeforeAnyKey)
{
    // The body begins with an LF, so row 0 stays empty and the two lines land on rows 1 and 2; the
    // title goes to row 24, the status row below the 24 page rows.
    Outcome out = run(doc("My Title", "\nFirst line\nSecond line\n"), {});
    EXPECT_FALSE(out.exit_status.has_value());
    EXPECT_EQ(trimmed_row(out, 0), "");
    EXPECT_EQ(trimmed_row(out, 1), "First line");
    EXPECT_EQ(trimmed_row(out, 2), "Second line");
    EXPECT_EQ(trimmed_row(out, 24), "My Title");
    // All 24 page rows carry TEXT across all 80 columns, including blank cells past the text,
    // while row 24 carries STATUS.
    for (int row = 0; row < 24; ++row)
        for (int col = 0; col < 80; ++col) ASSERT_EQ(out.attr(row, col), TEXT) << row << "," << col;
    for (int col = 0; col < 80; ++col) EXPECT_EQ(out.attr(24, col), STATUS) << col;
    for (int row = 3; row < 24; ++row) EXPECT_EQ(trimmed_row(out, row), "") << row;
    EXPECT_EQ(out.cursor_shape, 0x0200);
    // A single retrace means the start-up draw was the only page draw.
    EXPECT_EQ(out.retraces, 1);
    EXPECT_EQ(out.beeps + out.bells, 0);
    // The vector must differ from the user's while the viewer runs; matching it would mean the
    // handler was not installed.
    EXPECT_EQ(out.vector_segment == machine::USER_VECTOR_SEGMENT &&
                  out.vector_offset == machine::USER_VECTOR_OFFSET,
              false)
        << "the critical-error handler is installed while the viewer runs";
}

// One line of the body, drawn on row 0, and the attributes its cells get.
struct LineCase {
    const char* what;
    std::string title;
    std::string body;
    // The row to read: 0 to 23 are page rows, 24 is the title row.
    int row;
    std::string cells;                 // expected characters from column 0
    // Must hold at least as many entries as cells has characters, because the test indexes both by
    // the same column.
    std::vector<uint8_t> attrs;        // expected attributes of those cells
};

class Lines : public MachineTable<LineCase> {};

std::vector<LineCase> line_cases()
{
    // Eight blanks, what one TAB expands to in every case below.
    const std::string b8(8, ' ');
    return {
        {"CODE_ATTR changes the next cells", "T", "A\x01\x4E" "BC", 0, "ABC", {TEXT, 0x4E, 0x4E}},
        {"a line that begins with a code", "T", "\x01\x2F" "ab\ncd", 0, "ab", {0x2F, 0x2F}},
        {"the next line starts in text_attr again", "T", "\x01\x2F" "ab\ncd", 1, "cd", {TEXT, TEXT}},
        {"CODE_COLOR 0x2C on 0x1F gives 0xCF", "T", "a\x02\x2C" "b", 0, "ab", {TEXT, 0xCF}},
        {"CODE_COLOR 0x1B on 0x9E gives 0x9B", "T", "\x01\x9E" "a\x02\x1B" "b", 0, "ab", {0x9E, 0x9B}},
        {"CODE_COLOR 0x3E on 0x1F gives 0x1E", "T", "a\x02\x3E" "b", 0, "ab", {TEXT, 0x1E}},
        {"CODE_COLOR 0xFE gives 0x00", "T", "\x01\x9E" "a\x02\xFE" "b", 0, "ab", {0x9E, 0x00}},
        {"CODE_COLOR 0xFF returns to text_attr", "T", "\x01\x9E" "a\x02\xFF" "b", 0, "ab", {0x9E, TEXT}},
        {"CODE_COLOR 0xFF in the title returns to status_attr", "a\x01\x1E" "b\x02\xFF" "c", "x", 24, "abc",
         {STATUS, 0x1E, STATUS}},
        {"a TAB at column 3 fills columns 3-10", "T", "abc\tX", 0, "abc" + b8 + "X",
         std::vector<uint8_t>(12, TEXT)},
        {"two TABs give 16 blanks", "T", "\t\tY", 0, b8 + b8 + "Y", std::vector<uint8_t>(17, TEXT)},
        {"a TAB in the title gives 8 blanks", "a\tb", "x", 24, "a" + b8 + "b", std::vector<uint8_t>(10, STATUS)},
        {"CR and BEL are visible glyphs", "T", "a\rb\x07" "c\x7F\xFE", 0, "a\rb\x07" "c\x7F\xFE",
         std::vector<uint8_t>(7, TEXT)},
        {"the glyphs 03-08 between plain characters", "T", "ab\x03\x04\x05\x06\x07\x08" "cd", 0,
         "ab\x03\x04\x05\x06\x07\x08" "cd", std::vector<uint8_t>(10, TEXT)},
        {"a TAB and a glyph right after a code keep its attribute", "T", "\x01\x4E\tb\x02\x1B\x03", 0, b8 + "b\x03",
         {0x4E, 0x4E, 0x4E, 0x4E, 0x4E, 0x4E, 0x4E, 0x4E, 0x4E, 0x4B}},
        {"code parameters that look like a TAB or a glyph", "T", "a\x01\x09" "b\x01\x03" "c\x02\x2F" "d", 0, "abcd",
         {TEXT, 0x09, 0x03, 0xF3}},
        {"a body with CR LF line ends shows the CR glyph last", "T", "ab\r\ncd\r\n", 1, "cd\r", {TEXT, TEXT, TEXT}},
    };
}

TEST_P(Lines, DrawsCellsAndAttributes)
{
    const LineCase& c = row();
    Outcome out = run(doc(c.title, c.body), {});
    // Only the first cells.size() columns are checked; cells after them on the row are not
    // compared.
    for (size_t i = 0; i < c.cells.size(); ++i) {
        EXPECT_EQ(out.ch(c.row, static_cast<int>(i)), static_cast<uint8_t>(c.cells[i])) << c.what << ", column " << i;
        EXPECT_EQ(out.attr(c.row, static_cast<int>(i)), c.attrs[i]) << c.what << ", column " << i;
    }
    EXPECT_EQ(out.beeps + out.bells, 0) << c.what;
}
RUN_TABLE_ON_EVERY_MACHINE(Lines, LineCase, line_cases());

TEST_P(Spine, ShortAndEmptyBodiesLeaveTheRestOfThePageBlankInTextAttr)
{
    // Two bodies: the empty one must leave all 24 rows blank; "one\ntwo" fills rows 0 and 1 only.
    // Each literal is copied into body.
    for (const std::string body : {"", "one\ntwo"}) {
        Outcome out = run(doc("T", body), {});
        for (int row = 0; row < 24; ++row) {
            // Rows 0 and 1 expect "one" and "two" only for the non-empty body; every other row,
            // and every row of the empty body, expects "".
            std::string expected = row == 0 && !body.empty() ? "one" : row == 1 && !body.empty() ? "two" : "";
            EXPECT_EQ(trimmed_row(out, row), expected) << "row " << row;
            for (int col = 0; col < 80; ++col) ASSERT_EQ(out.attr(row, col), TEXT);
        }
        EXPECT_EQ(trimmed_row(out, 24), "T");
    }
}

TEST_P(Spine, LinesWiderThanTheScreenAreCutAtTheEndOfTheirRow)
{
    std::string wide(100, 'w');
    // A 100-character line, a 90-character title, and 20 TABs: 20 × 8 = 160 blank columns, so the
    // "z" after them lies past column 79.
    Outcome out = run(doc(std::string(90, 't'), wide + "\nnext\n" + std::string(20, '\t') + "z"), {});
    EXPECT_EQ(out.row_text(0), std::string(80, 'w'));
    EXPECT_EQ(trimmed_row(out, 1), "next");
    // Row 2 holds only the TABs' blanks; the "z" is cut off with the rest of the row.
    EXPECT_EQ(trimmed_row(out, 2), "");
    EXPECT_EQ(out.row_text(24), std::string(80, 't'));
}

TEST_P(Spine, QuitKeysRestoreTheUsersScreenCursorAndVector)
{
    // Q and q quit whatever scan code comes with them.
    for (uint16_t key : {KEY_CODE_ESC, uint16_t{0x1051}, uint16_t{0x1071}, uint16_t{0x0051}, uint16_t{0x0071},
                         uint16_t{0x2271}, uint16_t{0x7F1B}}) {
        // PgDn first, so the quit key is pressed on a page other than the first; the Down after it
        // must have no effect because the viewer has already exited.
        Outcome out = run(doc("Title", numbered_body(40)), {Key{KEY_CODE_PAGE_DOWN}, Key{key}, Key{KEY_CODE_DOWN}});
        // On failure, the key is printed in hex to identify which code did not quit.
        ASSERT_TRUE(out.exit_status.has_value()) << std::hex << key;
        EXPECT_EQ(*out.exit_status, 0);
        expect_user_screen_back(out);
    }
}

TEST_P(Spine, WithoutMemoryForTheSaveBufferItSaysSoAndTouchesNothing)
{
    machine::RunOptions options;
    // Every allocation fails, so the viewer has to stop before it takes over the screen.
    options.alloc_fails = true;
    Outcome out = run(doc("Title", "body\n"), {Key{KEY_CODE_ESC}}, options);
    EXPECT_EQ(out.console, "Not enough memory\r\n");
    ASSERT_TRUE(out.exit_status.has_value());
    EXPECT_EQ(*out.exit_status, 1);
    expect_user_screen_back(out);
    // No retrace was waited for, so no page was drawn.
    EXPECT_EQ(out.retraces, 0);
}

// The save buffer is one request for 251 paragraphs (4016 bytes): with 250
// free it fails, with 251 the viewer runs.
TEST_P(Spine, TheSaveBufferIsOneRequestFor251Paragraphs)
{
    machine::RunOptions options;
    // Exactly 251 paragraphs free: the one request must fit and the viewer runs.
    options.free_paragraphs = 251;
    Outcome out = run(doc("Title", "body\n"), {}, options);
    // One request of 251 paragraphs, and no other request.
    EXPECT_EQ(out.alloc_requests, std::vector<uint16_t>{251});
    EXPECT_FALSE(out.exit_status.has_value());
    EXPECT_EQ(trimmed_row(out, 0), "body");

    // One paragraph short, the same request fails, with the same message and status as a failed
    // allocation.
    options.free_paragraphs = 250;
    out = run(doc("Title", "body\n"), {}, options);
    EXPECT_EQ(out.console, "Not enough memory\r\n");
    EXPECT_EQ(out.exit_status, std::optional<int>{1});
    expect_user_screen_back(out);
}

TEST_P(Spine, ADamagedImageIsNeverShown)
{
    std::vector<uint8_t> damaged = doc("Title", "body\n");
    // Three copies of one image, each damaged differently: a bit flipped in byte 9, bytes 2 and 3
    // zeroed, and byte 2 set to 0xFF.
    damaged[9] ^= 0x20;
    std::vector<uint8_t> zero_words = doc("Title", "body\n");
    zero_words[2] = zero_words[3] = 0;
    std::vector<uint8_t> past_end = doc("Title", "body\n");
    past_end[2] = 0xFF;
    // Each damaged image gives exit status 2, the checksum message, and the user's screen
    // restored; Esc is queued but the run ends first.
    for (const auto& image : {damaged, zero_words, past_end}) {
        Outcome out = run(image, {Key{KEY_CODE_ESC}});
        ASSERT_TRUE(out.exit_status.has_value());
        EXPECT_EQ(*out.exit_status, 2);
        EXPECT_EQ(out.console, "Document image damaged: checksum test failed\r\n");
        expect_user_screen_back(out);
    }
}

TEST_P(Spine, UnboundKeysDrawNothingAndSoundNothing)
{
    std::vector<uint8_t> image = doc("Title", numbered_body(40));
    // The run with no keys is the baseline; the keys below must leave its screen, retrace count
    // and cursor unchanged.
    Outcome before = run(image, {});
    Outcome after =
        run(image, {Key{0x0000}, Key{KEY_CODE_KEYPAD_7}, Key{KEY_CODE_F1}, Key{KEY_CODE_ENTER}, Key{KEY_CODE_SPACE},
                    Key{KEY_CODE_TAB}, Key{0x4800 | 'x'}, Key{0x5100 | 'a'}, Key{0x3B00 | 'z'}, ch('x')});
    EXPECT_FALSE(after.exit_status.has_value());
    EXPECT_TRUE(after.screen() == before.screen());
    EXPECT_EQ(after.retraces, before.retraces);
    EXPECT_EQ(after.beeps + after.bells, 0);
    EXPECT_EQ(after.cursor_shape, 0x0200);
}

TEST_P(Spine, AMonochromeDisplayIsDrawnAtSegmentB000)
{
    machine::RunOptions options;
    // With the monochrome equipment value, the page and title must appear in out.mono, and the
    // colour buffer must stay all zero.
    options.display = machine::DISPLAY_80X25_MONO;
    Outcome out = run(doc("Mono", "text\n"), {}, options);
    EXPECT_EQ(trimmed_row(out, 0), "text");
    EXPECT_EQ(trimmed_row(out, 24), "Mono");
    EXPECT_TRUE(std::all_of(out.colour.begin(), out.colour.end(), [](uint8_t b) { return b == 0; }))
        << "nothing may be written to the colour buffer";
    // A second run adds Esc to check that quitting restores the user's screen on this display too.
    out = run(doc("Mono", "text\n"), {Key{KEY_CODE_ESC}}, options);
    expect_user_screen_back(out);
}

// Only bits 4-5 = 11 (80x25 monochrome) mean segment 0xB000; the three other
// values all mean a colour adapter at 0xB800.
TEST_P(Spine, EquipmentBits4And5ChooseTheVideoSegment)
{
    // One run for each of the four equipment values; only DISPLAY_80X25_MONO selects the mono
    // buffer.
    for (uint8_t display : {machine::DISPLAY_EGA, machine::DISPLAY_40X25_COLOUR, machine::DISPLAY_80X25_COLOUR,
                            machine::DISPLAY_80X25_MONO}) {
        SCOPED_TRACE(testing::Message() << "equipment bits 4-5 = " << (display >> 4));
        machine::RunOptions options;
        options.display = display;
        Outcome out = run(doc("Shown", "text\n"), {}, options);
        bool mono = display == machine::DISPLAY_80X25_MONO;
        // drawn is the buffer the page must appear in; other must stay all zero.
        const std::array<uint8_t, 4000>& drawn = mono ? out.mono : out.colour;
        const std::array<uint8_t, 4000>& other = mono ? out.colour : out.mono;
        // Byte 0 is the character of row 0, column 0, the "t" of "text".
        EXPECT_EQ(drawn[0], 't');
        // Each cell takes two bytes (character, attribute), so row 24, column 0 is at byte 2 × 24
        // × 80 = 3840, the "S" of the title "Shown".
        EXPECT_EQ(drawn[2 * 24 * 80], 'S');
        EXPECT_TRUE(std::all_of(other.begin(), other.end(), [](uint8_t b) { return b == 0; }))
            << "nothing may be written to the other buffer";
    }
}

}  // namespace
}  // namespace scenario
