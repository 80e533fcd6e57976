// Line navigation on small bodies, run directly against the core's routines
// on the virtual PC's document memory.
#include <gtest/gtest.h>

#include "document/document.h"
#include "tests/scenario.h"
#include "document/viewer_state.h"

namespace {

using scenario::numbered_body;

// Loads a body into the document memory and answers in line numbers.
class Body {
public:
    explicit Body(const std::string& body)
        : image_(selfdoc::build_image(0x1F, 0x70, 0x70, "T", body)), body_size_(body.size())
    {
        machine::virtual_pc_load(image_);
        // This offset holds only because the title is one byte long.
        viewer.text_start = 9;  // header, "T", NUL
        starts_.push_back(viewer.text_start);
        // A body that ends in LF gets a last start equal to nul(): an empty final line that counts
        // in last_line().
        for (size_t i = 0; i < body.size(); ++i)
            if (body[i] == '\n') starts_.push_back(static_cast<TextPos>(viewer.text_start + i + 1));
    }
    // at() throws for a line past the last, so a case table with a wrong last_page_top fails the
    // test at once.
    TextPos start(int line) const { return starts_.at(line); }
    TextPos nul() const { return static_cast<TextPos>(viewer.text_start + body_size_); }
    // Maps a position back to its line index by linear search. -1 means the position lies inside a
    // line or is the NUL after a body without a final LF.
    int line_of_start(TextPos p) const
    {
        for (size_t k = 0; k < starts_.size(); ++k)
            if (starts_[k] == p) return static_cast<int>(k);
        return -1;  // not a line start
    }
    int last_line() const { return static_cast<int>(starts_.size()) - 1; }

private:
    std::vector<uint8_t> image_;
    size_t body_size_;
    std::vector<TextPos> starts_;
};

TEST(Navigation, EmptyBodyStaysOnItsOnlyLine)
{
    Body b("");
    EXPECT_EQ(next_line(b.start(0)), b.start(0));
    EXPECT_FALSE(has_full_page_below(b.start(0)));
    for (uint16_t n : {1, 2, 24, 25, 1000}) EXPECT_EQ(back_lines(b.start(0), n), b.start(0)) << n;
    viewer.top_line = b.start(0);
    go_last_page();
    EXPECT_EQ(viewer.top_line, b.start(0));
}

TEST(Navigation, NextLineStopsOnTheBodysNul)
{
    Body b("ab\n\ncd");
    EXPECT_EQ(b.line_of_start(next_line(b.start(0))), 1);
    EXPECT_EQ(b.line_of_start(next_line(b.start(1))), 2) << "an empty line is one line";
    EXPECT_EQ(next_line(b.start(2)), b.nul());
    EXPECT_EQ(next_line(b.nul()), b.nul());
    EXPECT_EQ(b.line_of_start(next_line(static_cast<TextPos>(b.start(0) + 2))), 1) << "from the LF itself";
}

// Body shape → the top line of the last page, from every possible top line.
struct LastPageCase {
    const char* what;
    std::string body;
    int last_page_top;
};

void PrintTo(const LastPageCase& c, std::ostream* os) { *os << c.what; }

class LastPage : public testing::TestWithParam<LastPageCase> {};

TEST_P(LastPage, GoLastPageAndFullPageTestAgree)
{
    const LastPageCase& c = GetParam();
    Body b(c.body);
    // Only tops up to the last page's own top are tried. From any of them go_last_page must land
    // on the same line.
    for (int k = 0; k <= c.last_page_top; ++k) {
        viewer.top_line = b.start(k);
        go_last_page();
        EXPECT_EQ(b.line_of_start(viewer.top_line), c.last_page_top) << c.what << ", from line " << k;
    }
    // A full page below line k means 24 more line starts after it.
    for (int k = 0; k <= b.last_line(); ++k)
        EXPECT_EQ(has_full_page_below(b.start(k)), k + 24 <= b.last_line()) << c.what << ", line " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, LastPage,
    testing::Values(LastPageCase{"23 LFs ending with LF", numbered_body(23), 0},
                    LastPageCase{"24 text lines each ended by LF", numbered_body(24), 1},
                    LastPageCase{"24 text lines, no LF after the last", numbered_body(23, false), 0},
                    LastPageCase{"29 LFs ending with LF", numbered_body(29), 6},
                    LastPageCase{"30 lines, the last without LF", numbered_body(30, false), 7},
                    LastPageCase{"a run of 40 empty lines", std::string(40, '\n'), 17},
                    LastPageCase{"12 LFs", numbered_body(12), 0}),
    [](const testing::TestParamInfo<LastPageCase>& info) { return scenario::test_name(info.param.what); });

TEST(Navigation, FullPageTestCountsAnLfAtItsOwnPosition)
{
    Body b(std::string(24, '\n'));
    EXPECT_TRUE(has_full_page_below(b.start(0)));
    EXPECT_FALSE(has_full_page_below(b.start(1)));
}

TEST(Navigation, BackLinesCountsTheLineHoldingThePosition)
{
    Body b(numbered_body(40));
    TextPos middle_of_5 = static_cast<TextPos>(b.start(5) + 3);
    TextPos lf_of_5 = static_cast<TextPos>(b.start(6) - 1);
    EXPECT_EQ(b.line_of_start(back_lines(middle_of_5, 1)), 5);
    EXPECT_EQ(b.line_of_start(back_lines(lf_of_5, 1)), 5) << "an LF belongs to the line it ends";
    EXPECT_EQ(b.line_of_start(back_lines(b.start(5), 1)), 5) << "a line start gives itself";
    EXPECT_EQ(b.line_of_start(back_lines(b.start(1), 2)), 0);
    EXPECT_EQ(b.line_of_start(back_lines(b.start(0), 2)), 0);
    EXPECT_EQ(b.line_of_start(back_lines(b.start(30), 25)), 6);
    EXPECT_EQ(b.line_of_start(back_lines(b.start(10), 25)), 0);
    EXPECT_EQ(b.line_of_start(back_lines(b.nul(), 24)), 17);
}

}  // namespace
