// ANSI art imported, built and shown: the first page holds exactly the cells
// the art means on a PC, on every machine.
#include <cstdio>

#include "document/image_format.h"
#include "tests/scenario.h"
#include "tools/import.h"
#include "tools/source.h"

namespace scenario {
namespace {

// A cell run the art puts on screen: `text` (CP437 bytes) from row, col in
// one attribute.
struct Paint {
    // Zero-based row and column of the run's first cell.
    int row, col;
    std::string text;
    uint8_t attr;
};

struct ArtCase {
    const char* what;
    std::string art;
    std::vector<Paint> paints;  // on a page of blanks in 07
    std::string title;          // the status row, trimmed
};

// GoogleTest calls this to name a parameter in its messages, so a failure shows the case's
// description instead of its bytes.
void PrintTo(const ArtCase& c, std::ostream* os) { *os << c.what; }

// The 128-byte record art editors append, with a comment block before it.
std::string sauce(const std::string& title, const std::string& comment)
{
    // The record's fields add up to 128 bytes: 7 for the ID, 35 for the blank-padded title, 40 for
    // author and group, 8 for the date, 4 for the file size, 2 for the type, 8 for the sizes and
    // 24 for the comment count, flags and filler.
    std::string record = "SAUCE00" + title + std::string(35 - title.size(), ' ');
    record += std::string(20, ' ') + std::string(20, ' ') + "20261212";  // author, group, date
    record += std::string(4, '\0');                                       // file size
    record += "\x01\x01";                                                 // character art, ANSI
    // The length arguments keep the embedded NUL bytes that a string built from a plain literal
    // would stop at.
    record += std::string("\x50\x00\x03\x00", 4) + std::string(4, '\0');  // 80 columns, 3 lines
    record += std::string(1, '\x01') + std::string(1, '\0') + std::string(22, '\0');  // one comment line
    // The comment block is COMNT and one 64-byte line; the 0x1A before it is the end-of-file mark
    // that the next-to-last case leaves out.
    std::string block = "COMNT" + comment + std::string(64 - comment.size(), ' ');
    return "\x1A" + block + record;
}

std::string every_drawable_byte()
{
    std::string s;
    // Skips the nine bytes that the art or the document treats specially, leaving 247; 0x00 stays
    // and shows as a blank.
    for (int b = 0; b < 256; ++b)
        if (b != 0x07 && b != 0x08 && b != 0x09 && b != 0x0A && b != 0x0D && b != 0x1A && b != 0x1B &&
            b != 0x01 && b != 0x02)
            s += char(b);
    return s;
}

// 30 rows "row 00" to "row 29", then the cursor home: on a PC the screen
// has scrolled by six rows, so home is the art's row 6.
ArtCase taller_than_the_screen()
{
    // Each row ends with CR LF, so after row 29 the cursor sits on art row 30: 31 rows on a 25-row
    // screen scroll it by 6.
    ArtCase c{"art taller than the screen scrolls; rows that left the screen keep their place", "", {}, "art.ans"};
    for (int r = 0; r < 30; ++r) {
        // Holds "row 29" and its terminating NUL.
        char row[8];
        std::snprintf(row, sizeof row, "row %02d", r);
        c.art += std::string(row) + "\r\n";
        // Only rows that fall on the first page are expected; the later ones lie below it.
        if (r < PAGE_ROWS) c.paints.push_back({r, 0, row, 0x07});
    }
    // ESC[H homes to the screen's top row, art row 6 after the scroll, and bold makes the X 0x0F
    // over the r of "row 06".
    c.art += "\x1b[H\x1b[1mX";
    c.paints.push_back({6, 0, "X", 0x0F});
    return c;
}

std::vector<ArtCase> art_cases()
{
    const std::string all = every_drawable_byte();  // 247 bytes: three rows and 7 cells
    std::string shown = all;
    shown[0] = ' ';  // byte 0x00 shows as a blank
    // Traces the table relies on: ANSI counts red as 1 and blue as 4 while the PC has them the
    // other way round, so ESC[31m gives 0x04; blink with a green background and bold yellow,
    // 1;5;33;42, gives 0x80 | 0x20 | 0x0E = 0xAE; with the wrap off, fghijkl from column 75 puts f
    // to i in 75-78 and j, k and l all on 79, leaving l.
    return {
        {"the eight colours, foreground and background, on ANSI's numbering",
         "\x1b[31mR\x1b[32mG\x1b[33mY\x1b[34mB\x1b[35mM\x1b[36mC\x1b[37mW\x1b[30;47mk\x1b[0m\r\n"
         "\x1b[41m1\x1b[42m2\x1b[43m3\x1b[44m4\x1b[45m5\x1b[46m6\x1b[0m\r\n"
         "\x1b[1;32mL\x1b[0;30m.\x1b[0m \x1b[40;32mg\x1b[0m\r\n",
         {{0, 0, "R", 0x04}, {0, 1, "G", 0x02}, {0, 2, "Y", 0x06}, {0, 3, "B", 0x01}, {0, 4, "M", 0x05},
          {0, 5, "C", 0x03}, {0, 6, "W", 0x07}, {0, 7, "k", 0x70},
          {1, 0, "1", 0x47}, {1, 1, "2", 0x27}, {1, 2, "3", 0x67}, {1, 3, "4", 0x17}, {1, 4, "5", 0x57},
          {1, 5, "6", 0x37},
          {2, 0, "L", 0x0A}, {2, 1, ".", 0x00}, {2, 3, "g", 0x02}},
         "art.ans"},
        {"256-colour and RGB colours take the nearest PC colour",
         "\x1b[38;5;21mb\x1b[38;2;250;250;90my\x1b[48;5;232;38;5;15mw\x1b[48;2;0;170;0;38;5;0m.",
         {{0, 0, "b", 0x01}, {0, 1, "y", 0x0E}, {0, 2, "w", 0x0F}, {0, 3, ".", 0x20}}, "art.ans"},
        {"sequences ANSI.SYS does not know are ignored; ESC[=7l turns the wrap off",
         "\x1b[bA\x1b[2LB\x1b[?25lC\x1b" "cD\x1b[1;4rE\x1b[2;76H\x1b[=7lfghijkl\x1b[=7h\x1b[3;80Hmn",
         {{0, 0, "ABCDE", 0x07}, {1, 75, "fghil", 0x07}, {2, 79, "m", 0x07}, {3, 0, "n", 0x07}}, "art.ans"},
        {"clearing the screen homes the cursor, as on DOS", "junk\r\nmore\x1b[2J\x1b[32mX", {{0, 0, "X", 0x02}},
         "art.ans"},
        {"bold brightens the foreground, blink sets bit 7, reverse swaps",
         "\x1b[1;31mr\x1b[0;5;34mb\x1b[1;5;33;42m!\x1b[0;7mv\x1b[0;1mw\x1b[0m x\r\n"
         "\x1b[44;1;5m \x1b[0m",
         {{0, 0, "r", 0x0C}, {0, 1, "b", 0x81}, {0, 2, "!", 0xAE}, {0, 3, "v", 0x70}, {0, 4, "w", 0x0F},
          {0, 6, "x", 0x07}, {1, 0, " ", 0x9F}},
         "art.ans"},
        {"cursor moves, saved and restored, erasing and the wrap at column 80",
         "A\x1b[5CB\x1b[10CC\r\n\x1b[2;40HD\x1b[A\x1b[2DE\x1b[3;76Hwrapped\x1b[6;1H\x1b[44mfull\x1b[K\x1b[0m"
         "\x1b[7;1Hgone\x1b[7;1H\x1b[K\x1b[8;5Hx\x1b[8;2H\bY"
         "\x1b[10;10Hab\x1b[s\x1b[12;1Hcd\x1b[uef",
         {{0, 0, "A", 0x07}, {0, 6, "B", 0x07}, {0, 17, "C", 0x07}, {1, 39, "D", 0x07}, {0, 38, "E", 0x07},
          {2, 75, "wrapp", 0x07}, {3, 0, "ed", 0x07}, {5, 0, "full" + std::string(76, ' '), 0x17},
          {7, 4, "x", 0x07}, {7, 0, "Y", 0x07}, {9, 9, "abef", 0x07}, {11, 0, "cd", 0x07}},
         "art.ans"},
        {"box drawing and every other glyph the PC draws, wrapping at 80",
         "\xc9\xcd\xcd\xbb\r\n\xba\x1b[1;36mhi\x1b[0m\xba\r\n\xc8\xcd\xcd\xbc\r\n" + all,
         {{0, 0, "\xc9\xcd\xcd\xbb", 0x07}, {1, 0, "\xba", 0x07}, {1, 1, "hi", 0x0B}, {1, 3, "\xba", 0x07},
          {2, 0, "\xc8\xcd\xcd\xbc", 0x07}, {3, 0, shown.substr(0, 80), 0x07}, {4, 0, shown.substr(80, 80), 0x07},
          {5, 0, shown.substr(160, 80), 0x07}, {6, 0, shown.substr(240), 0x07}},
         "art.ans"},
        {"a TAB moves to the next tab stop; a SAUCE record gives the title and is not drawn",
         "\x1b[1;37;44m Title \x1b[0m\r\nab\tc" + sauce("My Art", "drawn for a test"),
         {{0, 0, " Title ", 0x1F}, {1, 0, "ab", 0x07}, {1, 8, "c", 0x07}},
         "My Art"},
        {"a comment block without DOS's end-of-file mark before it is not drawn either",
         "\x1b[32mgreen" + sauce("Art", "no mark").substr(1), {{0, 0, "green", 0x02}}, "Art"},
        taller_than_the_screen(),
    };
}

class ImportedArt : public MachineTable<ArtCase> {};

TEST_P(ImportedArt, FirstPageShowsTheArtsCells)
{
    const ArtCase& c = row();
    selfdoc::Problems problems, warnings;
    // The title comes from the file name without its directory, art.ans, unless a SAUCE record
    // gives one.
    std::string source = selfdoc::import_ansi(std::vector<uint8_t>(c.art.begin(), c.art.end()), "dir/art.ans",
                                              std::nullopt, problems, warnings);
    // The message, and so lines[0], is only evaluated when the assertion fails, that is, when a
    // problem was recorded.
    ASSERT_TRUE(problems.empty()) << c.what << ": " << problems.lines[0];
    // Building the generated source is the second stage; a failure prints the source as well.
    std::vector<uint8_t> image = selfdoc::build_from_source(source, "art.sdoc", problems);
    ASSERT_TRUE(problems.empty()) << c.what << ": " << problems.lines[0] << "\n" << source;

    // One character byte and one attribute per cell, blanks in 07 to start; later paints overwrite
    // earlier ones, which the taller-than-the-screen case needs.
    uint8_t expected[PAGE_ROWS][SCREEN_COLS][2];
    for (auto& row : expected)
        for (auto& cell : row) cell[0] = ' ', cell[1] = 0x07;
    for (const Paint& p : c.paints)
        for (size_t i = 0; i < p.text.size(); ++i)
            expected[p.row][p.col + int(i)][0] = uint8_t(p.text[i]), expected[p.row][p.col + int(i)][1] = p.attr;

    // No keys: the page as the viewer shows it at start.
    Outcome out = run(image, {});
    for (int r = 0; r < PAGE_ROWS; ++r)
        for (int col = 0; col < SCREEN_COLS; ++col) {
            EXPECT_EQ(out.ch(r, col), expected[r][col][0]) << c.what << ", row " << r << ", column " << col;
            EXPECT_EQ(out.attr(r, col), expected[r][col][1]) << c.what << ", row " << r << ", column " << col;
        }
    EXPECT_EQ(trimmed_row(out, STATUS_ROW), c.title) << c.what;
    // The status row's attribute, checked at its first cell.
    EXPECT_EQ(out.attr(STATUS_ROW, 0), 0x70) << c.what;
}
RUN_TABLE_ON_EVERY_MACHINE(ImportedArt, ArtCase, art_cases());

class ImportedText : public OnEveryMachine {};
RUN_ON_EVERY_MACHINE(ImportedText);

TEST_P(ImportedText, FirstPageShowsTheFoldedTextInItsColours)
{
    std::string long_line;
    for (int i = 0; i < 20; ++i) long_line += "word ";
    // Bytes above 0x7F, a TAB, braces, an empty line, an indented 100-character line and CR LF
    // endings, all of which the import must keep or lay out.
    const std::string text = "R\xe9sum\xe9\tof {this} program\r\n\r\n  " + long_line + "\r\n\xc9\xcd\xbb\r\n";
    selfdoc::Problems problems, warnings;
    std::string source = selfdoc::import_text(std::vector<uint8_t>(text.begin(), text.end()), "README.TXT",
                                              std::nullopt, problems, warnings);
    ASSERT_TRUE(problems.empty()) << problems.lines[0];
    std::vector<uint8_t> image = selfdoc::build_from_source(source, "readme.sdoc", problems);
    ASSERT_TRUE(problems.empty()) << problems.lines[0];

    Outcome out = run(image, {});
    // The TAB after the six-byte first word moves to column 8, giving two blanks; the indented
    // line folds after 15 words, 74 characters, and its continuation keeps the two-blank indent.
    const std::string rows[] = {
        "R\xe9sum\xe9  of {this} program", "", "  " + long_line.substr(0, 74), "  word word word word word",
        "\xc9\xcd\xbb", ""};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(trimmed_row(out, r), rows[r]) << "row " << r;
    for (int r = 0; r < PAGE_ROWS; ++r)
        for (int col = 0; col < SCREEN_COLS; ++col) ASSERT_EQ(out.attr(r, col), 0x1F) << r << "," << col;
    // The status row shows the file name as it was passed to the importer.
    EXPECT_EQ(trimmed_row(out, STATUS_ROW), "README.TXT");
    EXPECT_EQ(out.attr(STATUS_ROW, 0), 0x70);
}

}  // namespace
}  // namespace scenario
