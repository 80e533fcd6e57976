// The shipped document images, as built into build/documents, against the
// figures they are specified to have.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tools/files.h"
#include "tools/image.h"

namespace {

struct Figures {
    const char* file;
    size_t title_cells;
    size_t body_bytes;
    size_t line_feeds;
    int widest_line;
    std::set<int> color_params;
    std::set<int> other_bytes;  // outside printable ASCII, codes and LF aside
    unsigned word_count;
    bool pad;
    size_t code_pairs;  // 0 where no figure is fixed
};

const Figures SHIPPED[] = {
    {"intro.img", 75, 1374, 29, 79, {0x1B}, {0x85, 0x8A, 0x8D, 0x95, 0x19}, 727, false, 12},
    {"notes.img", 73, 413, 12, 77, {0x1C}, {0x85, 0x10, 0x11}, 246, true, 0},
};

struct Code {
    uint8_t kind, param;
    size_t line, cell;  // body line (0 = first) and the cell it stands before
};

// Title: blanks and 0xFE blocks around a heading of printable ASCII, one
// byte per cell, so no code and no TAB.
void expect_title(const Figures& f, const std::vector<uint8_t>& image, const selfdoc::ImageLayout& l)
{
    std::string title(image.begin() + 7, image.begin() + 7 + long(l.title_len));
    EXPECT_EQ(title.size(), f.title_cells);
    size_t heading_begin = title.find_first_not_of(" \xFE");
    size_t heading_end = title.find_last_not_of(" \xFE");
    ASSERT_NE(heading_begin, std::string::npos);
    EXPECT_GT(heading_begin, 0u);
    EXPECT_LT(heading_end, title.size() - 1);
    EXPECT_NE(title.substr(0, heading_begin).find('\xFE'), std::string::npos);
    EXPECT_NE(title.substr(heading_end).find('\xFE'), std::string::npos);
    for (char c : title.substr(heading_begin, heading_end + 1 - heading_begin))
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "title byte " << int(uint8_t(c));
}

// Body: size, lines and widths. Returns where each line starts.
std::vector<size_t> expect_body_lines(const Figures& f, const uint8_t* body, size_t len)
{
    EXPECT_EQ(len, f.body_bytes);
    std::vector<size_t> line_starts = {0};
    for (size_t i = 0; i < len; ++i)
        if (body[i] == 0x0A) line_starts.push_back(i + 1);
    EXPECT_EQ(line_starts.size() - 1, f.line_feeds);
    EXPECT_EQ(body[len - 1], 0x0A);  // the last LF right before the NUL
    EXPECT_EQ(body[0], 0x0A);        // the first line is empty
    int widest = 0;
    for (size_t s : line_starts) widest = std::max(widest, selfdoc::line_cells(body + s, len - s));
    EXPECT_EQ(widest, f.widest_line);
    return line_starts;
}

// The body's codes; the bytes outside printable ASCII must be the figures'.
std::vector<Code> body_codes(const Figures& f, const uint8_t* body, size_t len)
{
    std::vector<Code> codes;
    std::set<int> other;
    size_t line = 0, cell = 0;
    for (size_t i = 0; i < len; ++i) {
        uint8_t b = body[i];
        if (b == 0x01 || b == 0x02) {
            codes.push_back({b, body[i + 1], line, cell});
            ++i;
        } else if (b == 0x0A) {
            ++line, cell = 0;
        } else {
            ++cell;
            if (b < 0x20 || b > 0x7E) other.insert(b);
        }
    }
    EXPECT_EQ(other, f.other_bytes);  // so no TAB and no CR either
    if (f.code_pairs) {
        EXPECT_EQ(codes.size(), f.code_pairs);
    }
    return codes;
}

// Placement: the heading on line 1 in six or seven CODE_ATTR pieces; one
// CODE_COLOR at or near the start of a section heading; every other code is
// CODE_ATTR 0x9E in the closing note, the last lines with text.
void expect_code_placement(const Figures& f, const std::vector<Code>& codes, size_t line_count)
{
    std::set<int> attr_params, color_params;
    std::map<size_t, std::vector<Code>> by_line;
    for (const Code& c : codes) {
        (c.kind == 0x01 ? attr_params : color_params).insert(c.param);
        by_line[c.line].push_back(c);
    }
    EXPECT_EQ(attr_params, (std::set<int>{0x9A, 0x9C, 0x9E, 0x9F}));
    EXPECT_EQ(color_params, f.color_params);

    ASSERT_EQ(by_line.count(1), 1u);
    size_t heading_codes = by_line[1].size();
    EXPECT_TRUE(heading_codes == 6 || heading_codes == 7) << heading_codes;
    for (const Code& c : by_line[1]) EXPECT_EQ(c.kind, 0x01);
    size_t colors = 0, note_first = line_count, note_last = 0;
    for (const Code& c : codes) {
        if (c.line == 1) continue;
        if (c.kind == 0x02) {
            ++colors;
            EXPECT_LE(c.cell, 2u) << "CODE_COLOR on line " << c.line;
        } else {
            EXPECT_EQ(c.param, 0x9E) << "line " << c.line;
            note_first = std::min(note_first, c.line);
            note_last = std::max(note_last, c.line);
        }
    }
    EXPECT_EQ(colors, 1u);
    EXPECT_EQ(note_last, line_count - 2);  // the last line with text
    for (size_t k = note_first; k <= note_last; ++k) EXPECT_EQ(by_line.count(k), 1u) << "note line " << k;
}

}  // namespace

TEST(ShippedDocuments, HaveTheirFigures)
{
    for (const Figures& f : SHIPPED) {
        SCOPED_TRACE(f.file);
        selfdoc::Problems problems;
        const std::vector<uint8_t> image = selfdoc::load_document(std::string(DOCUMENTS_DIR "/") + f.file, problems);
        ASSERT_TRUE(problems.empty()) << problems.lines[0];
        selfdoc::ImageLayout l = selfdoc::image_layout(image);

        EXPECT_EQ(l.text_attr, 0x1F);
        EXPECT_EQ(l.status_attr, 0x70);
        EXPECT_EQ(l.highlight_attr, 0x70);
        EXPECT_EQ(l.word_count, f.word_count);
        EXPECT_EQ(l.has_pad, f.pad);
        EXPECT_EQ(image.size(), 4 + 2 * size_t(f.word_count));
        expect_title(f, image, l);
        const uint8_t* body = image.data() + l.body_pos;
        ASSERT_EQ(l.body_len, f.body_bytes);
        std::vector<size_t> line_starts = expect_body_lines(f, body, l.body_len);
        expect_code_placement(f, body_codes(f, body, l.body_len), line_starts.size());
    }
}
