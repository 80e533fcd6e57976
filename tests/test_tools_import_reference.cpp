// Imported art against the art scene's own renderer: the page selfdoc
// renders of an imported and built art file shows, cell by cell, the pixels
// libansilove draws of the file itself (80 columns, the PC's 8x16 font), but
// where a row names the cells where we differ on purpose, and why.
#include <ansilove.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/mman.h>

#include <fstream>

#include "tests/selfdoc_cli.h"

namespace {

constexpr int CELL_W = 8, CELL_H = 16, COLS = 80, PAGE_ROWS = 24;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool same_cell(int row, int col, const Picture& other, int other_row) const
    {
        for (int y = 0; y < CELL_H; ++y)
            for (int x = 0; x < CELL_W * 3; ++x)
                if (at(row, col, y, x) != other.at(other_row, col, y, x)) return false;
        return true;
    }
    // Black beyond the picture's last row: the cells no art drew.
    uint8_t at(int row, int col, int y, int x) const
    {
        int py = row * CELL_H + y;
        return py < height ? rgb[size_t(py * width + col * CELL_W) * 3 + size_t(x)] : 0;
    }
};

Picture decode_png(const uint8_t* bytes, size_t size)
{
    Picture pic;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) {
        ADD_FAILURE() << "not a PNG: " << image.message;
        return pic;
    }
    image.format = PNG_FORMAT_RGB;
    pic.width = int(image.width), pic.height = int(image.height);
    pic.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pic.rgb.data(), 0, nullptr))
        ADD_FAILURE() << "PNG does not decode: " << image.message;
    return pic;
}

// libansilove's picture of ANSI art, as its own command line draws a file
// without a SAUCE record: 80 columns, the IBM PC font, 8-pixel cells.
Picture ansilove_picture(std::string art, bool ice_colours)
{
    ansilove_ctx ctx;
    ansilove_options options;
    if (ansilove_init(&ctx, &options) != 0) {
        ADD_FAILURE() << "libansilove does not start";
        return {};
    }
    ctx.buffer = reinterpret_cast<uint8_t*>(art.data());
    ctx.length = ctx.maplen = art.size();
    options.font = ANSILOVE_FONT_CP437;
    options.bits = 8;
    options.columns = COLS;
    options.icecolors = ice_colours;
    Picture pic;
    if (ansilove_ansi(&ctx, &options) == 0)
        pic = decode_png(ctx.png.buffer, size_t(ctx.png.length));
    else
        ADD_FAILURE() << "libansilove refuses the art: " << ansilove_error(&ctx);
    ctx.buffer = static_cast<uint8_t*>(MAP_FAILED);  // the art is ours, not a mapped file
    ansilove_clean(&ctx);
    return pic;
}

struct Cell {
    int row, col;  // of the art
    bool operator==(const Cell& o) const { return row == o.row && col == o.col; }
};

struct ReferenceCase {
    const char* what;
    std::string art;
    int top;                    // the art's row on the page's first row, reached with Down
    std::vector<Cell> differs;  // cells that differ on purpose ...
    const char* why;            // ... and why
    std::string reference;      // what libansilove draws, when not the art itself ...
    bool ice_colours;           // ... and whether with iCE colours
};

ReferenceCase same(const char* what, const std::string& art, int top = 0)
{
    return {what, art, top, {}, "", "", false};
}

std::string screenful()
{
    std::string s;
    for (int i = 1; i <= 24; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
}

// The 128-byte SAUCE record of ANSI art with iCE colours, after DOS's
// end-of-file mark.
const std::string ICE_SAUCE =
    "\x1A" "SAUCE00" + std::string(87, ' ') + "\x01\x01" + std::string(9, '\0') + "\x01" + std::string(22, '\0');

std::vector<ReferenceCase> reference_cases()
{
    const char* tab_why = "libansilove adds 8 cells where DOS moves to the next tab stop";
    const char* dim_why = "a document's bit 7 blinks; a steady dim background is closer than a blinking one";
    return {
        same("a line feed alone starts the next row at column 1", "\x1b[1mAB\nCD\n"),
        same("CR LF and LF CR", "ab\r\ncd\n\ref\r\n"),
        {"a CR alone returns to column 1", "ef\rE\r\n", 0, {{0, 0}, {0, 2}}, "libansilove ignores a CR alone; DOS does not",
         "", false},
        same("a row scrolled in on the PC's screen is blank in 07, whatever the colour",
             screenful() + "\x1b[44mblue\r\n\x1b[0mafter\r\n", 2),
        same("a row filled to column 80 wraps at once; CR LF then ends an empty row",
             std::string(80, 'X') + "\r\n\x1b[AHELLO\r\n"),
        same("79 columns and CR LF", std::string(79, 'X') + "\r\n\x1b[AY\r\n"),
        same("ESC[u restores the place, not the colours", "A\x1b[s\x1b[1;31mB\x1b[uC\r\n"),
        same("the eight colours, bold, reverse and blink in its visible phase",
             "\x1b[31mR\x1b[32mG\x1b[33mY\x1b[34mB\x1b[35mM\x1b[36mC\x1b[37mW\x1b[30;47mk\x1b[0m\r\n"
             "\x1b[41m1\x1b[42m2\x1b[43m3\x1b[44m4\x1b[45m5\x1b[46m6\x1b[0m\r\n"
             "\x1b[1;31mr\x1b[0;7mv\x1b[0;1;33;44mw\x1b[0;5;34mb\x1b[0m x\r\n"),
        same("cursor moves", "A\x1b[5CB\x1b[10CC\r\n\x1b[2;40HD\x1b[A\x1b[2DE\x1b[4;76Hwrapped\x1b[6;1H\x1b[2Cend\r\n"),
        same("box drawing", "\xc9\xcd\xcd\xbb\r\n\xba\x1b[1;36mhi\x1b[0m\xba\r\n\xc8\xcd\xcd\xbc\r\n"),
        same("the art ends at a Ctrl+Z", "ab\x1a\x1b[31mcd\r\n"),
        {"UTF-8 art shows as its CP437 form", "\x1b[1m\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 caf\xc3\xa9\x1b[0m\r\n", 0, {},
         "libansilove reads every file as CP437 bytes", "\x1b[1m\xda\xc4\xbf caf\x82\x1b[0m\r\n", false},
        {"Θ and ◘ stand in for ☺ and ☻", "\x1b[33m\x01\x02 ok\r\n", 0, {{0, 0}, {0, 1}},
         "the viewer reads the bytes of ☺ and ☻ as codes", "", false},
        {"a bright background with iCE colours shows on its dim colour", "\x1b[5;44;33mX\x1b[0m\r\n" + ICE_SAUCE, 0,
         {{0, 0}}, dim_why, "\x1b[5;44;33mX\x1b[0m\r\n", true},
        // libansilove reads no RGB colours: its picture is of the same art in
        // ANSI.SYS's colours.
        {"an RGB bright background shows on its dim colour", "\x1b[48;2;255;255;255mX\x1b[0m\r\n", 0, {{0, 0}},
         dim_why, "\x1b[5;47mX\x1b[0m\r\n", true},
        {"a TAB moves to the next tab stop", "ab\tc\r\n", 0, {{0, 8}, {0, 10}}, tab_why, "", false},
        {"art made for terminals: a line end after column 80 ends that row", std::string(80, 'X') + "\r\nY\r\n", 0,
         {{1, 0}, {2, 0}}, "our rule: no SAUCE record and no move up or to a place mean art made for a terminal", "",
         false},
    };
}

class ImportReference : public SelfdocCli {};

TEST_F(ImportReference, PagesShowWhatLibansiloveDrawsOfTheArt)
{
    for (const ReferenceCase& c : reference_cases()) {
        std::ofstream(dir + "/art.ans", std::ios::binary) << c.art;
        CliResult imported = selfdoc("import art.ans --from ansi -o art.sdoc");
        ASSERT_EQ(imported.status, 0) << c.what << ": " << imported.err;
        std::string keys;
        for (int i = 0; i < c.top; ++i) keys += " Down";
        CliResult rendered = selfdoc("render art.sdoc --keys '" + keys + "' -o page.png");
        ASSERT_EQ(rendered.status, 0) << c.what << ": " << rendered.err;
        std::vector<uint8_t> png = read_bytes(dir + "/page.png");
        Picture page = decode_png(png.data(), png.size());
        Picture reference = ansilove_picture(c.reference.empty() ? c.art : c.reference, c.ice_colours);
        ASSERT_EQ(reference.width, COLS * CELL_W) << c.what;
        int shown = 0;
        for (int r = 0; r < PAGE_ROWS; ++r)
            for (int col = 0; col < COLS; ++col) {
                Cell cell{c.top + r, col};
                bool on_purpose = std::find(c.differs.begin(), c.differs.end(), cell) != c.differs.end();
                bool same = page.same_cell(r, col, reference, cell.row);
                if (same == on_purpose && shown++ < 5)
                    ADD_FAILURE() << c.what << ": the art's row " << cell.row << ", column " << col
                                  << (same ? " is as libansilove draws it, though named as differing: "
                                           : " differs from libansilove's picture")
                                  << (same ? c.why : "");
            }
    }
}

}  // namespace
