// The six scrolling commands, with and without Shift, on every machine.
#include <cstdio>

#include "tests/scenario.h"

namespace scenario {
namespace {

struct ScrollCase {
    const char* what;
    int lfs;                 // body of numbered lines ending with LF
    std::vector<Key> keys;
    int top;                 // line expected on row 0
    long retraces;           // page draws, the one at start-up included
};

std::vector<Key> times(int n, Key key) { return std::vector<Key>(n, key); }

// The cases for a page of n rows: on the PC's (n = 24) a body of n + 5 LFs
// has 29, its last page starts at line 6; 2n + 12 LFs are 60, the last page
// at line n + 13, 37.
std::vector<ScrollCase> scroll_cases(int n)
{
    const int short_body = n + 5, long_body = 2 * n + 12, long_last = n + 13;
    return {
        {"a one-page body: no key moves or draws", n / 2,
         {Key{KEY_CODE_DOWN}, Key{KEY_CODE_PAGE_DOWN}, Key{KEY_CODE_END}, Key{KEY_CODE_UP}, Key{KEY_CODE_PAGE_UP},
          Key{KEY_CODE_HOME}, Key{KEY_CODE_DOWN, SHIFT_LEFT}},
         0, 1},
        {"PgDn on the first page goes straight to the last page", short_body, {Key{KEY_CODE_PAGE_DOWN}}, 6, 2},
        {"PgUp from the last page goes back to line 0", short_body, {Key{KEY_CODE_PAGE_DOWN}, Key{KEY_CODE_PAGE_UP}},
         0, 3},
        {"six Downs reach the last page", short_body, times(6, Key{KEY_CODE_DOWN}), 6, 7},
        {"a seventh Down does nothing", short_body, times(7, Key{KEY_CODE_DOWN}), 6, 7},
        {"End reaches the same page", short_body, {Key{KEY_CODE_END}}, 6, 2},
        {"End on the last page does not draw", short_body,
         {Key{KEY_CODE_END}, Key{KEY_CODE_END}, Key{KEY_CODE_PAGE_DOWN}, Key{KEY_CODE_DOWN}},
         6, 2},
        {"Home on the first page does not draw", short_body,
         {Key{KEY_CODE_HOME}, Key{KEY_CODE_UP}, Key{KEY_CODE_PAGE_UP}},
         0, 1},
        {"Home from the last page", short_body, {Key{KEY_CODE_END}, Key{KEY_CODE_HOME}}, 0, 3},
        {"Up on line 1 goes to line 0", short_body, {Key{KEY_CODE_DOWN}, Key{KEY_CODE_UP}}, 0, 3},
        {"PgUp from a page and 6 lines down goes to line 6", long_body,
         times(n + 6, Key{KEY_CODE_DOWN}) + std::vector<Key>{Key{KEY_CODE_PAGE_UP}}, 6, n + 8},
        {"PgUp from less than a page down goes to line 0", long_body,
         times(n / 2 - 2, Key{KEY_CODE_DOWN}) + std::vector<Key>{Key{KEY_CODE_PAGE_UP}}, 0, n / 2},
        {"PgDn moves a page while the last page is further", long_body, {Key{KEY_CODE_PAGE_DOWN}}, n, 2},
        // 2.5 pages of LFs: the last page is more than a page and less than
        // two below the first.
        {"a second PgDn stops on the last page", 5 * n / 2, {Key{KEY_CODE_PAGE_DOWN}, Key{KEY_CODE_PAGE_DOWN}},
         5 * n / 2 - (n - 1), 3},
        {"Down and PgDn and End agree on a long body", long_body, times(long_last + 3, Key{KEY_CODE_DOWN}), long_last,
         long_last + 1},
        {"right Shift with Down moves a page", long_body, {Key{KEY_CODE_DOWN, SHIFT_RIGHT}}, n, 2},
        {"left Shift with Up moves a page back", long_body, {Key{KEY_CODE_END}, Key{KEY_CODE_UP, SHIFT_LEFT}},
         long_last - n, 3},
        {"Ctrl, Alt and the lock states do not make a page move", long_body,
         {Key{KEY_CODE_DOWN, SHIFT_CTRL}, Key{KEY_CODE_DOWN, 0x08}, Key{KEY_CODE_DOWN, 0x70},
          Key{KEY_CODE_DOWN, SHIFT_INSERT}},
         4, 5},
        {"Shift with PgDn is still one page", long_body, {Key{KEY_CODE_PAGE_DOWN, SHIFT_LEFT}}, n, 2},
        // PgDn from the top of a body of k LFs moves min(n, k - (n - 1)) lines.
        {"PgDn with n - 1 LFs: the first page is the last", n - 1, {Key{KEY_CODE_PAGE_DOWN}}, 0, 1},
        {"PgDn with n LFs moves one line", n, {Key{KEY_CODE_PAGE_DOWN}}, 1, 2},
        {"PgDn with 2n - 2 LFs moves n - 1 lines", 2 * n - 2, {Key{KEY_CODE_PAGE_DOWN}}, n - 1, 2},
        {"PgDn with 2n - 1 LFs moves a whole page", 2 * n - 1, {Key{KEY_CODE_PAGE_DOWN}}, n, 2},
        {"PgDn with 2n LFs moves a whole page", 2 * n, {Key{KEY_CODE_PAGE_DOWN}}, n, 2},
        {"PgDn from line 5 of 2n - 1 LFs stops on the last page", 2 * n - 1,
         times(5, Key{KEY_CODE_DOWN}) + std::vector<Key>{Key{KEY_CODE_PAGE_DOWN}}, n, 7},
        {"n text lines: the last page starts at line 1", n, {Key{KEY_CODE_END}}, 1, 2},
    };
}

class Scroll : public MachineTable<ScrollCase> {};

// The page's n rows show lines from the top line on, the title right below
// them.
TEST_P(Scroll, MovesTheTopLineAndDrawsOnlyWhenItMoves)
{
    const ScrollCase& c = row();
    const int n = page_rows();
    Outcome out = run(doc("Scrolling", numbered_body(c.lfs)), c.keys);
    ASSERT_FALSE(out.exit_status.has_value()) << c.what;
    for (int r = 0; r < n; ++r) {
        char expected[16] = "";
        if (c.top + r < c.lfs) std::snprintf(expected, sizeof expected, "Line %02d", c.top + r);
        EXPECT_EQ(trimmed_row(out, r), expected) << c.what << ", row " << r;
    }
    EXPECT_EQ(trimmed_row(out, n), "Scrolling") << c.what;
    EXPECT_EQ(out.retraces, c.retraces) << c.what;
    EXPECT_EQ(out.beeps + out.bells, 0) << c.what;
}

RUN_TABLE_ON_EVERY_MACHINE_AND_HEIGHT(Scroll, ScrollCase, scroll_cases);

// Each byte of the page is written once per draw, its blanks with it: a row
// blanked first and then drawn would show empty while the beam passed it.
struct WritesCase {
    const char* what;
    std::vector<uint8_t> image;
    std::vector<Key> keys;        // the counts cover what the last key set off
    int status_writes;            // writes of each status row byte; -1: not compared
    uint8_t display = machine::DISPLAY_80X25_COLOUR;
};

// Lines wider than the screen, a TAB across its right edge, colour codes
// and short lines, over more than two pages.
std::string ragged_body()
{
    std::string body;
    for (int i = 0; i < 60; ++i) {
        if (i % 3 == 0) body += std::string(100, 'w');
        if (i % 3 == 1) body += std::string(77, 'x') + "\t" + "after the edge";
        if (i % 3 == 2) body += "\x01\x4E" "red\x02\x0F" "text";
        body += '\n';
    }
    return body;
}

std::vector<WritesCase> writes_cases()
{
    std::vector<uint8_t> intro = shipped_image("intro");
    std::vector<uint8_t> ragged = doc("Ragged", ragged_body());
    std::vector<Key> search = std::vector<Key>{ch('s')} + typed("red") + std::vector<Key>{Key{KEY_CODE_ENTER}};
    return {
        {"start-up: the first page and the title bar", intro, {}, 1},
        {"start-up on a monochrome display", intro, {}, 1, machine::DISPLAY_80X25_MONO},
        {"start-up: a short body leaves blank rows", doc("T", "one\ntwo"), {}, 1},
        {"PgDn on the introduction", intro, {Key{KEY_CODE_PAGE_DOWN}}, 0},
        {"PgUp back on the introduction", intro, {Key{KEY_CODE_PAGE_DOWN}, Key{KEY_CODE_PAGE_UP}}, 0},
        {"Down moves one line", intro, {Key{KEY_CODE_DOWN}}, 0},
        {"End onto a last page with a blank row", intro, {Key{KEY_CODE_END}}, 0},
        {"PgDn over wide lines, TABs and codes", ragged, {Key{KEY_CODE_PAGE_DOWN}}, 0},
        // The field's cells get the prompt's blanks, the field and the title.
        {"a found match is drawn with its highlight", ragged, search, -1},
    };
}

class Writes : public MachineTable<WritesCase> {};

TEST_P(Writes, EachPageByteIsWrittenOncePerDraw)
{
    const WritesCase& c = row();
    machine::RunOptions options;
    options.display = c.display;
    Outcome out = run(c.image, c.keys, options);
    ASSERT_FALSE(out.exit_status.has_value()) << c.what;
    for (int byte = 0; byte < 4000; ++byte) {
        int row = byte / 160;
        if (row == 24 && c.status_writes < 0) break;
        int expected = row == 24 ? c.status_writes : 1;
        ASSERT_EQ(out.video_writes[byte], expected) << c.what << ", row " << row << ", byte " << byte % 160;
    }
}

RUN_TABLE_ON_EVERY_MACHINE(Writes, WritesCase, writes_cases());

class ScrollKeys : public OnEveryMachine {};
RUN_ON_EVERY_MACHINE(ScrollKeys);

// The introduction has 29 LFs: its last page starts at line 6, reached alike
// by Down, PgDn and End; the one-page release note never moves.
TEST_P(ScrollKeys, TheShippedDocumentsScrollToTheSameLastPage)
{
    std::vector<uint8_t> intro = shipped_image("intro");
    Outcome first = run(intro, {});
    Outcome last = run(intro, {Key{KEY_CODE_END}});
    EXPECT_NE(last.screen(), first.screen());
    EXPECT_EQ(last.row_text(0), first.row_text(6));
    EXPECT_EQ(trimmed_row(last, 23), "");
    for (const std::vector<Key>& keys :
         {std::vector<Key>(7, Key{KEY_CODE_DOWN}), std::vector<Key>{Key{KEY_CODE_PAGE_DOWN}, Key{KEY_CODE_PAGE_DOWN}},
          std::vector<Key>{Key{KEY_CODE_DOWN}, Key{KEY_CODE_PAGE_DOWN}, Key{KEY_CODE_END}}}) {
        Outcome out = run(intro, keys);
        EXPECT_TRUE(out.screen() == last.screen());
    }
    EXPECT_TRUE(run(intro, {Key{KEY_CODE_END}, Key{KEY_CODE_PAGE_UP}}).screen() == first.screen());

    std::vector<uint8_t> notes = shipped_image("notes");
    Outcome notes_first = run(notes, {});
    Outcome moved = run(notes, {Key{KEY_CODE_DOWN}, Key{KEY_CODE_PAGE_DOWN}, Key{KEY_CODE_END}, Key{KEY_CODE_UP},
                                Key{KEY_CODE_PAGE_UP}, Key{KEY_CODE_HOME}});
    EXPECT_TRUE(moved.screen() == notes_first.screen());
    EXPECT_EQ(moved.retraces, notes_first.retraces);
}

TEST_P(ScrollKeys, KeysTypedDuringADrawAreEachCarriedOut)
{
    Outcome out = run(doc("T", numbered_body(100)), {Key{KEY_CODE_PAGE_DOWN}, Key{KEY_CODE_PAGE_DOWN}});
    EXPECT_EQ(trimmed_row(out, 0), "Line 48");
}

// Images whose title holds an LF right after a code's parameter: the tool
// refuses them, but a damaged or hand-made image may still pass the checksum
// test. The status row stops at the LF, yet the body starts after the
// title's NUL, and no key takes the page above it. On the virtual PC a read
// outside the image fails the test.
struct OddTitleCase {
    const char* what;
    std::vector<uint8_t> image;
    std::string first_line;
};

std::vector<uint8_t> from_hex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<OddTitleCase> odd_title_cases()
{
    return {
        {"an LF after 02 01, a 16-word image",
         from_hex("e78b10001f707002010a5400626f6479206c696e65206f6e650a6c696e652074776f0a00"), "body line one"},
        {"an LF after 02 01, over 256 words", doc("\x02\x01\nT", numbered_body(80)), "Line 00"},
        {"an LF after 01 02 ends the title", doc("\x01\x02\n", numbered_body(30)), "Line 00"},
    };
}

class OddTitle : public MachineTable<OddTitleCase> {};

TEST_P(OddTitle, NoKeyLeavesTheBody)
{
    const OddTitleCase& c = row();
    const std::vector<std::vector<Key>> moves = {
        {Key{KEY_CODE_UP}},
        {Key{KEY_CODE_PAGE_UP}},
        {Key{KEY_CODE_UP, SHIFT_LEFT}},
        {Key{KEY_CODE_DOWN}, Key{KEY_CODE_UP}, Key{KEY_CODE_UP}, Key{KEY_CODE_UP}},
        {Key{KEY_CODE_END}, Key{KEY_CODE_HOME}, Key{KEY_CODE_UP}, Key{KEY_CODE_PAGE_UP}},
        {Key{KEY_CODE_PAGE_DOWN}, Key{KEY_CODE_HOME}, Key{KEY_CODE_UP}},
        std::vector<Key>{ch('s')} + typed("line") +
            std::vector<Key>{Key{KEY_CODE_ENTER}, ch('c'), Key{KEY_CODE_HOME}, Key{KEY_CODE_UP}},
    };
    Outcome first = run(c.image, {});
    ASSERT_FALSE(first.exit_status.has_value()) << c.what;
    EXPECT_EQ(trimmed_row(first, 0), c.first_line) << c.what;
    for (const std::vector<Key>& keys : moves) {
        Outcome out = run(c.image, keys);
        ASSERT_FALSE(out.exit_status.has_value()) << c.what;
        EXPECT_EQ(trimmed_row(out, 0), c.first_line) << c.what << ", after " << keys.size() << " keys";
    }
}

RUN_TABLE_ON_EVERY_MACHINE(OddTitle, OddTitleCase, odd_title_cases());

}  // namespace
}  // namespace scenario
