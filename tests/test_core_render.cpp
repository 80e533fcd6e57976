// The renderer's highlight, drawn from a match set by the test: cases that no
// typed search can reach, since a search text never holds a TAB.
#include <gtest/gtest.h>

#include "screen/screen.h"
#include "tests/machine.h"
#include "tools/image.h"
#include "document/viewer_state.h"

namespace {

constexpr uint8_t TEXT = 0x1F, STATUS = 0x70, HIGHLIGHT = 0x4E;

// Loads the image, selects a colour screen and sets the match.
void load(const std::string& title, const std::string& body, int match_offset, uint8_t length)
{
    machine::virtual_pc_load(selfdoc::build_image(TEXT, STATUS, HIGHLIGHT, title, body));
    video_select(0xB800);
    viewer.text_start = static_cast<TextPos>(HEADER_BYTES + title.size() + 1);
    viewer.top_line = viewer.text_start;
    viewer.match_pos = match_offset < 0 ? 0 : static_cast<TextPos>(viewer.text_start + match_offset);
    viewer.pattern_len = length;
}

uint8_t attr_at(int row, int col) { return static_cast<uint8_t>(video_read(static_cast<uint16_t>(row * 80 + col)) >> 8); }

// Attributes of the first `n` cells of a row.
std::vector<uint8_t> attrs(int row, int n)
{
    std::vector<uint8_t> out;
    for (int col = 0; col < n; ++col) out.push_back(attr_at(row, col));
    return out;
}

TEST(Highlight, ATabInTheMatchHasAllEightBlanksHighlighted)
{
    load("T", "a\tbc", 1, 2);
    force_redraw();
    std::vector<uint8_t> expected = {TEXT};
    expected.insert(expected.end(), 9, HIGHLIGHT);  // 8 blanks and the b
    expected.push_back(TEXT);
    EXPECT_EQ(attrs(0, 11), expected);
}

TEST(Highlight, ACodeInsideTheMatchIsSkippedAndTakesEffectAfterIt)
{
    load("T", "xA\x01\x2E" "BCd", 1, 3);
    force_redraw();
    EXPECT_EQ(attrs(0, 5), (std::vector<uint8_t>{TEXT, HIGHLIGHT, HIGHLIGHT, HIGHLIGHT, 0x2E}));
}

TEST(Highlight, ARunEndsWithItsLine)
{
    load("T", "ab\ncd", 1, 5);
    force_redraw();
    EXPECT_EQ(attrs(0, 3), (std::vector<uint8_t>{TEXT, HIGHLIGHT, TEXT}));
    EXPECT_EQ(attrs(1, 2), (std::vector<uint8_t>{TEXT, TEXT}));
}

TEST(Highlight, TheStatusRowNeverShowsItAndKeepsTheMatch)
{
    // The title's first byte is at the same offset as the match would be.
    load("abc", "abc", -1, 0);
    viewer.match_pos = HEADER_BYTES;
    viewer.pattern_len = 3;
    draw_title_bar();
    EXPECT_EQ(attrs(VIDEO_STATUS_ROW, 3), (std::vector<uint8_t>{STATUS, STATUS, STATUS}));
    EXPECT_EQ(viewer.match_pos, HEADER_BYTES);
}

TEST(Highlight, RedrawingTheSameTopLineDrawsOnceButForceRedrawDrawsAgain)
{
    load("T", "abc", 0, 1);
    force_redraw();
    EXPECT_EQ(attr_at(0, 0), HIGHLIGHT);
    viewer.match_pos = 0;
    redraw_page();
    EXPECT_EQ(attr_at(0, 0), HIGHLIGHT) << "same top line: nothing drawn";
    force_redraw();
    EXPECT_EQ(attr_at(0, 0), TEXT);
}

}  // namespace
