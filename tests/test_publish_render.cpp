// selfdoc render: the picture shows exactly the cells the viewer leaves on
// the virtual PC after the keys, in the PC's colours and font.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <map>
#include <set>

#include "platform/key_codes.h"
#include "platform/vpc/virtual_pc.h"
#include "tests/selfdoc_cli.h"
#include "tools/files.h"
#include "tools/pc_palette.h"

namespace {

using selfdoc::PC_PALETTE;
constexpr int CELL_W = 8, CELL_H = 16;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const
    {
        const uint8_t* p = &rgb[3 * (y * width + x)];
        return uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
    }
};

Picture decode_png(const std::vector<uint8_t>& bytes)
{
    Picture pic;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        ADD_FAILURE() << "not a PNG: " << image.message;
        return pic;
    }
    image.format = PNG_FORMAT_RGB;
    pic.width = static_cast<int>(image.width);
    pic.height = static_cast<int>(image.height);
    pic.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pic.rgb.data(), 0, nullptr))
        ADD_FAILURE() << "PNG does not decode: " << image.message;
    return pic;
}

// Long enough for PgDn; the blinking cells are set on a black background
// (8E, the case where blink and bright background differ most) and on red
// (CF), and a search word lies on the second page.
const std::string SOURCE = [] {
    std::string s = "title: {attr 74}Picture{attr 70} test ■ ↓\ntext: 1F\nstatus: 70\nhighlight: 4E\n---\n";
    s += "{attr 8E}Blink on black{attr 1F} plain {attr CF}blink on red\n";
    for (int i = 1; i < 60; ++i) s += "Line " + std::to_string(i) + (i == 12 ? " with the needle in it" : "") + "\n";
    return s;
}();

class Render : public SelfdocCli {
protected:
    void SetUp() override
    {
        SelfdocCli::SetUp();
        std::ofstream(dir + "/doc.sdoc", std::ios::binary) << SOURCE;
        selfdoc::Problems problems;
        image = selfdoc::load_document(dir + "/doc.sdoc", problems);
        ASSERT_TRUE(problems.empty());
    }
    std::vector<uint8_t> image;
};

// Every cell of the picture is the cell on the virtual PC: only its
// foreground and (blink bit aside) background colour appear in it, a blank is
// background only, and each character has one shape wherever it stands and a
// shape of its own.
void expect_picture_shows(const Picture& pic, const vpc::Cells& cells)
{
    ASSERT_EQ(pic.width, 640);
    ASSERT_EQ(pic.height, 400);
    std::map<uint8_t, std::vector<bool>> shapes;
    int mismatches = 0;
    for (int cell = 0; cell < 2000 && mismatches < 5; ++cell) {
        uint8_t ch = cells[2 * cell], attr = cells[2 * cell + 1];
        uint32_t fg = PC_PALETTE[attr & 0x0F], bg = PC_PALETTE[(attr >> 4) & 0x07];
        int x0 = cell % 80 * CELL_W, y0 = cell / 80 * CELL_H;
        std::vector<bool> shape;
        bool foreign = false;
        for (int y = y0; y < y0 + CELL_H; ++y)
            for (int x = x0; x < x0 + CELL_W; ++x) {
                uint32_t c = pic.at(x, y);
                foreign |= c != fg && c != bg;
                shape.push_back(c == fg && fg != bg);
            }
        bool blank = ch == ' ' || ch == 0x00 || ch == 0xFF;
        bool inked = std::count(shape.begin(), shape.end(), true) > 0;
        auto known = shapes.emplace(ch, shape);
        std::string where = "row " + std::to_string(cell / 80) + " col " + std::to_string(cell % 80);
        if (foreign) ADD_FAILURE() << where << ": colours other than attribute " << std::hex << int(attr);
        if (blank && inked) ADD_FAILURE() << where << ": a blank has ink";
        if (!blank && fg != bg && !inked) ADD_FAILURE() << where << ": character " << int(ch) << " has no ink";
        if (fg != bg && !known.second && known.first->second != shape)
            ADD_FAILURE() << where << ": character " << int(ch) << " drawn differently from before";
        mismatches += foreign || (blank && inked) || (!blank && fg != bg && !inked);
    }
    std::set<std::vector<bool>> distinct;
    for (const auto& [ch, shape] : shapes) distinct.insert(shape);
    EXPECT_EQ(distinct.size(), shapes.size()) << "two characters share one shape";
}

TEST_F(Render, PicturesShowTheVirtualPcCells)
{
    struct Case {
        const char* name;
        std::string keys;
        std::vector<vpc::Key> script;
        int row;            // a row the case must show ...
        std::string text;   // ... beginning with this
    } cases[] = {
        {"start", "", {}, 0, "Blink on black plain blink on red"},
        {"PgDn", "PgDn", {{KEY_CODE_PAGE_DOWN}}, 0, "Line 24"},
        {"search", "s N E E D L E Enter",
         {{'s'}, {'N'}, {'E'}, {'E'}, {'D'}, {'L'}, {'E'}, {KEY_CODE_ENTER}},
         0, "Line 12 with the needle in it"},
        {"help line", "h", {{'h'}}, 24, "Help line #1"},
        {"Shift+Down then Up", "S-Down Up", {{KEY_CODE_DOWN, SHIFT_LEFT}, {KEY_CODE_UP}}, 0, "Line 23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vpc::Outcome out = vpc::run(image, c.script);
        ASSERT_FALSE(out.exit_status);
        ASSERT_EQ(out.row_text(c.row).substr(0, c.text.size()), c.text);

        CliResult r = selfdoc("render doc.sdoc --keys '" + c.keys + "' -o page.png");
        ASSERT_EQ(r.status, 0) << r.err;
        expect_picture_shows(decode_png(read_bytes(dir + "/page.png")), out.screen());
    }
}

TEST_F(Render, SearchHighlightAndBlinkingCellsHaveTheirColours)
{
    CliResult r = selfdoc("render doc.sdoc --keys 's n e e d l e Enter' -o found.png");
    ASSERT_EQ(r.status, 0) << r.err;
    Picture found = decode_png(read_bytes(dir + "/found.png"));
    // "Line 12 with the needle in it": the match starts at column 17, in the
    // highlight 4E (yellow on red); the cell before it keeps 1F.
    auto background_of = [&](const Picture& pic, int row, int col) {
        return pic.at(col * CELL_W, row * CELL_H + CELL_H - 1);  // the bottom line of a letter is blank
    };
    EXPECT_EQ(background_of(found, 0, 17), PC_PALETTE[0x4]);
    EXPECT_EQ(background_of(found, 0, 22), PC_PALETTE[0x4]);
    EXPECT_EQ(background_of(found, 0, 23), PC_PALETTE[0x1]);
    EXPECT_EQ(background_of(found, 0, 16), PC_PALETTE[0x1]);

    r = selfdoc("render doc.sdoc -o start.png");
    ASSERT_EQ(r.status, 0) << r.err;
    Picture start = decode_png(read_bytes(dir + "/start.png"));
    // Blinking cells in their visible phase: 8E is yellow on black, not on
    // dark grey; CF is white on red, not on bright red.
    EXPECT_EQ(background_of(start, 0, 0), PC_PALETTE[0x0]);
    EXPECT_EQ(background_of(start, 0, 21), PC_PALETTE[0x4]);
    std::set<uint32_t> ink;
    for (int y = 0; y < CELL_H; ++y)
        for (int x = 0; x < CELL_W; ++x) ink.insert(start.at(x, y));  // the B of "Blink"
    EXPECT_EQ(ink, (std::set<uint32_t>{PC_PALETTE[0x0], PC_PALETTE[0xE]}));
    // The title bar at the bottom in the status attribute, black on grey.
    EXPECT_EQ(background_of(start, 24, 79), PC_PALETTE[0x7]);
}

TEST_F(Render, BadKeysAndAViewerThatQuitsWriteNothing)
{
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"--keys 'PgDn Foo' -o page.png", 2, "key 2 'Foo' is neither a key name"},
        {"--keys 'Down Esc' -o page.png", 1, "the viewer ends at key 2 of 2"},
        {"--keys 'q' -o page.png", 1, "the viewer ends at key 1 of 1"},
        {"--keys", 2, "--keys needs a value"},
        {"--keys Down", 2, "render needs an output file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        CliResult r = selfdoc("render doc.sdoc " + c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(exists("page.png"));
    }
}

TEST_F(Render, TakesImagesAndProgramsAsWellAsSources)
{
    ASSERT_EQ(selfdoc("build doc.sdoc -o doc.img --exe DOC.EXE").status, 0);
    ASSERT_EQ(selfdoc("render doc.sdoc --keys End -o from-source.png").status, 0);
    for (const char* input : {"doc.img", "DOC.EXE"}) {
        CliResult r = selfdoc(std::string("render ") + input + " --keys End -o page.png");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_bytes(dir + "/page.png"), read_bytes(dir + "/from-source.png")) << input;
    }
}

}  // namespace
