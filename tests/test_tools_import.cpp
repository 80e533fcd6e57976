// selfdoc import: plain text folded and decoded into the body a build gives,
// refusals located by line and column, ANSI cells a document cannot hold,
// and the command line.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tests/selfdoc_cli.h"
#include "tools/image.h"
#include "tools/import.h"
#include "tools/source.h"

namespace {

// The importers take bytes, so each test string is copied byte for byte, embedded NULs included
// when the string was built with its length.
std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// What an importer gave: the source, or its problems; and its warnings.
struct Imported {
    // Empty whenever any error was reported, so a refused import never hands a partial source to
    // build.
    std::string source;
    std::vector<std::string> errors, warnings;
    bool ok() const { return errors.empty(); }
};

// Keeps the source only when no problem was reported; warnings are kept either way, since a
// warning does not refuse the input.
Imported imported_text(const std::string& input, const std::string& file, const std::optional<std::string>& title)
{
    selfdoc::Problems problems, warnings;
    std::string source = selfdoc::import_text(bytes_of(input), file, title, problems, warnings);
    return {problems.empty() ? source : "", problems.lines, warnings.lines};
}

// The same for ANSI art, through import_ansi.
Imported imported_art(const std::string& input, const std::string& file, const std::optional<std::string>& title)
{
    selfdoc::Problems problems, warnings;
    std::string source = selfdoc::import_ansi(bytes_of(input), file, title, problems, warnings);
    return {problems.empty() ? source : "", problems.lines, warnings.lines};
}

// The title and body of the image that `selfdoc build` makes of a source.
struct Built {
    std::string title, body;
    // Left at zero when build fails and returns a default Built.
    uint8_t text_attr = 0, status_attr = 0, highlight_attr = 0;
};

// Builds the imported source under the name "out.sdoc" and cuts title and body out of the image at
// image_layout's offsets, neither including its NUL. A build problem fails the test with the
// source printed and returns an empty Built, so later comparisons fail instead of reading an image
// that was not made.
Built build(const Imported& imported)
{
    selfdoc::Problems problems;
    std::vector<uint8_t> bytes = selfdoc::build_from_source(imported.source, "out.sdoc", problems);
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.lines[0]) << "\n" << imported.source;
    if (!problems.empty()) return {};
    selfdoc::ImageLayout l = selfdoc::image_layout(bytes);
    const char* image = reinterpret_cast<const char*>(bytes.data());
    return {std::string(image + l.title_pos, l.title_len), std::string(image + l.body_pos, l.body_len),
            l.text_attr, l.status_attr, l.highlight_attr};
}

// Joins n copies of word with gap between them and none at the ends: words(3, "ab", " ") is "ab ab
// ab", 8 cells.
std::string words(int n, const std::string& word, const std::string& gap)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? gap : "") + word;
    return s;
}

// DOS's end-of-file mark, a SAUCE comment block of one line and the
// 128-byte record that counts it, as art editors append them.
std::string commented_sauce(const std::string& comment)
{
    // 7 + 87 + 10 + 1 + 23 bytes make the 128-byte record. The comment is padded with blanks to 64
    // bytes after "COMNT", so it must be at most 64 bytes long.
    std::string record = "SAUCE00" + std::string(87, ' ') + std::string(10, '\0') + '\x01' + std::string(23, '\0');
    return "\x1A" "COMNT" + comment + std::string(64 - comment.size(), ' ') + record;
}

struct TextCase {
    const char* what;
    std::string input;
    // The bytes the built image's body holds, codes included, without its NUL.
    std::string body;  // image bytes
};

TEST(ImportText, GivesTheBodyThatBuildMakesOfTheSource)
{
    const std::string x80(80, 'x');
    // Folding counts cells: words(17, "abcd", " ") is 17 * 4 + 16 = 84 cells and 16 words make 79.
    // "abcde " plus 16 words is 85, with 15 it is 6 + 74 = 80 and stays, while "abcdef " with 15
    // would be 81, so only 14 remain on the first line.
    const TextCase cases[] = {
        {"short lines, blank lines and indentation stay as they are", "  indented\n\nParagraph\n  two\n",
         "  indented\n\nParagraph\n  two\n"},
        {"a line wider than 80 cells folds at the last blank that fits", words(17, "abcd", " ") + "\n",
         words(16, "abcd", " ") + "\nabcd\n"},
        {"a word ending at column 80 stays on the line", "abcde " + words(16, "abcd", " ") + "\n",
         "abcde " + words(15, "abcd", " ") + "\nabcd\n"},
        {"a word ending at column 81 folds", "abcdef " + words(16, "abcd", " ") + "\n",
         "abcdef " + words(14, "abcd", " ") + "\nabcd abcd\n"},
        {"several blanks at the fold are dropped", words(16, "abcd", " ") + "     tail\n",
         words(16, "abcd", " ") + "\ntail\n"},
        {"a folded line keeps its indentation", "    " + words(17, "abcd", " ") + "\n",
         "    " + words(15, "abcd", " ") + "\n    abcd abcd\n"},
        {"a word of 80 cells is not cut; a wider one is", "see " + x80 + " and " + x80 + "yz\n",
         "see\n" + x80 + "\nand\n" + x80 + "\nyz\n"},
        {"an indentation too deep for the first word is dropped", std::string(50, ' ') + std::string(40, 'w') + " v\n",
         std::string(40, 'w') + " v\n"},
        {"a word wider than the screen after a deep indentation", std::string(90, ' ') + std::string(100, 'w') + "\n",
         std::string(80, 'w') + "\n" + std::string(20, 'w') + "\n"},
        {"a TAB becomes blanks up to the next multiple of 8 cells", "a\tbc\tdefghijk\tl\n\tx\n",
         "a       bc      defghijk        l\n        x\n"},
        {"TABs up to column 72 and 8 cells more fit", std::string(9, '\t') + "12345678\n",
         std::string(72, ' ') + "12345678\n"},
        {"a line with TABs folds at the blanks they became", words(11, "abcd", "\t") + "\n",
         words(10, "abcd", "    ") + "\nabcd\n"},
        {"a form feed at a line's start is left out, the line kept", "page 1\n\x0cpage 2\n\x0c\nx\x0c\n",
         "page 1\npage 2\n\nx\x0c\n"},
        {"CR LF becomes LF; a lone CR stays a CR byte", "one\r\ntwo\r\na\rb\r\n", "one\ntwo\na\rb\n"},
        {"no LF at the end gives a body without one", "last", "last"},
        {"CP437 bytes, when the file is not UTF-8", "caf\x82 \xc9\xcd\xbb \x10\xfe\r\n",
         "caf\x82 \xc9\xcd\xbb \x10\xfe\n"},
        {"UTF-8 characters become their CP437 bytes", "café ░▒▓ ►■ π\n", "caf\x82 \xb0\xb1\xb2 \x10\xfe \xe3\n"},
        {"a SAUCE record with a one-line comment block is left out", "hi\r\n" + commented_sauce("a comment"), "hi\n"},
        {"a byte-order mark and DOS's end-of-file mark are left out", "\xEF\xBB\xBFhi\r\n\x1A", "hi\n"},
        {"the text ends at its first Ctrl+Z, as DOS tools read it, padding after it left out",
         std::string("Play it and have fun!\r\n\x1A\0\0\0", 27), "Play it and have fun!\n"},
        {"a Ctrl+Z within a line ends the text there", "ab\x1A" "cd\n\x01\n", "ab"},
        {"markup characters and trailing blanks come through as text", "{attr 1E} {x41} }\nend  \nt\t\n",
         "{attr 1E} {x41} }\nend  \nt       \n"},
        {"control bytes are the glyphs a PC shows for them", "\x07\x0c\x1b[1m\n", "\x07\x0c\x1b[1m\n"},
    };
    // Every case imports as "docs/read.me" with no title, so the title is the file name without
    // its directory, and plain text gets attributes 1F, 70 and 70.
    for (const TextCase& c : cases) {
        Imported r = imported_text(c.input, "docs/read.me", std::nullopt);
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.errors[0];
        Built b = build(r);
        EXPECT_EQ(b.body, c.body) << c.what;
        EXPECT_EQ(b.title, "read.me") << c.what;
        EXPECT_EQ(b.text_attr, 0x1F);
        EXPECT_EQ(b.status_attr, 0x70);
        EXPECT_EQ(b.highlight_attr, 0x70);
    }
}

TEST(ImportText, RefusesWhatNoDocumentCanHoldWithLineAndColumn)
{
    struct Case {
        // Inputs holding a NUL are built with their length, since a C string would end at the NUL.
        std::string input;
        std::vector<std::string> errors;
    } cases[] = {
        {"ab€c\n", {"t.txt:1:3: '€' (U+20AC) has no CP437 form"}},
        {"ok\nsmile ☺ and ○\n", {"t.txt:2:13: byte 0x09: the viewer reads this byte as a TAB, not as its glyph"}},
        {std::string("a\x02" "b\r\nc\x00" "d\n", 9), {"t.txt:2:2: byte 0x00: a NUL byte would end the document early"}},
        {"next line\xc2\x85\n", {"t.txt:1:10: the control character U+0085 has no CP437 form"}},
        {std::string("CP437 \x82 and \x01\n\xff\x00\n", 17), {"t.txt:2:2: byte 0x00: a NUL byte would end the document early"}},
    };
    for (const Case& c : cases) {
        Imported r = imported_text(c.input, "t.txt", std::nullopt);
        EXPECT_EQ(r.errors, c.errors) << c.input;
        // A refusal gives no source at all, not the part before the error.
        EXPECT_EQ(r.source, "") << c.input;
    }
}

TEST(ImportText, RefusesATextThatPassesTheImageSizeAtItsLine)
{
    // Title "t.txt" (5 bytes) and lines of 80 bytes with their LF: line 819
    // ends at 65,525 bytes, line 820 passes the 65,527 that fit.
    std::string text;
    for (int i = 0; i < 900; ++i) text += std::string(79, 'x') + "\n";
    Imported r = imported_text(text, "t.txt", std::nullopt);
    // One error, at column 1 of the first line that does not fit; the lines after it add no
    // further errors.
    EXPECT_EQ(r.errors, std::vector<std::string>{
                            "t.txt:820:1: the document passes 65536 bytes here, more than a document image holds"});
}

TEST(ImportTitle, ComesFromTheOptionTheSauceRecordOrTheFileName)
{
    std::string art = "\x1b[31mx";
    // 7 + 7 + 28 + 52 + 6 + 28 bytes make the 128-byte record, its title field "Pic {1}" padded
    // with blanks.
    std::string sauce = "SAUCE00" + std::string("Pic {1}") + std::string(28, ' ') + std::string(52, ' ') +
                        std::string(6, '\0') + std::string(28, '\0');
    ASSERT_EQ(sauce.size(), 128u);
    struct Case {
        std::string input;
        std::optional<std::string> title;
        std::string built;
    } cases[] = {
        {art, std::nullopt, "a.ans"},
        {art + "\x1A" + sauce, std::nullopt, "Pic {1}"},
        {art + "\x1A" + sauce, std::string("Über {attr 1E}"), "\x9a" "ber {attr 1E}"},
    };
    // The option wins over the SAUCE record, which wins over the file name without "art/"; braces
    // stay literal text and Ü becomes its CP437 byte 0x9A.
    for (const Case& c : cases) {
        Imported r = imported_art(c.input, "art/a.ans", c.title);
        ASSERT_TRUE(r.ok()) << r.errors[0];
        EXPECT_EQ(build(r).title, c.built);
    }
    // Each --title refusal is a single error naming the option: this title is also over 80 cells,
    // but only the '€' is reported.
    Imported r = imported_text("x\n", "t.txt", std::string("€ and " + std::string(80, '=')));
    EXPECT_EQ(r.errors, std::vector<std::string>{"t.txt: --title: '€' (U+20AC) has no CP437 form"});
    r = imported_text("x\n", "t.txt", std::string("a\tb"));
    EXPECT_EQ(r.errors, std::vector<std::string>{"t.txt: --title: the control character U+0009 cannot stand in a title"});
    r = imported_text("x\n", "t.txt", std::string(81, '='));
    EXPECT_EQ(r.errors, std::vector<std::string>{"t.txt: --title: the title takes 81 cells; at most 80 fit on the status row"});
}

// Art as the body its import builds to: CODE_ATTR (0x01) and an attribute
// wherever a row's cells change attribute from 07.
struct ArtCase {
    const char* what;
    std::string input;
    std::string body;  // image bytes
};

// Rows "line 1" to "line 24" with CR LF: the next line end scrolls the PC's
// 25-row screen.
std::string screenful(std::string line_end)
{
    // After 24 line ends the cursor stands on row 25, so one more line end scrolls the screen.
    std::string s;
    for (int i = 1; i <= 24; ++i) s += "line " + std::to_string(i) + line_end;
    return s;
}

TEST(ImportAnsi, GivesTheRowsThePcDraws)
{
    // ESC[1m on 07 gives 0x0F and each row drawn in it starts with its own CODE_ATTR; ESC[44m
    // gives 0x17 and ESC[1;31m gives 0x0C. A final line end adds no empty row, so these bodies end
    // without an LF.
    const ArtCase cases[] = {
        {"LF alone starts the next row at column 1, as on DOS", "\x1b[1mAB\nCD\n", "\x01\x0f" "AB\n\x01\x0f" "CD"},
        {"CR LF and LF CR give the same rows", "ab\r\ncd\n\ref", "ab\ncd\nef"},
        {"a row scrolled in is blank in 07 whatever the colour; a final line end adds no line",
         screenful("\r\n") + "\x1b[44mblue\r\n\x1b[0mafter\r\n", screenful("\n") + "\x01\x17" "blue\nafter"},
        {"the same without scrolling", "\x1b[44mblue\r\n\x1b[0mafter\r\n", "\x01\x17" "blue\nafter"},
        {"ESC[u restores the position and keeps the colours", "A\x1b[s\x1b[1;31mB\x1b[uC\r\n", "A\x01\x0c" "C"},
        {"the position ESC[s saved is a place on the screen, through a scroll",
         "\x1b[3;5H\x1b[s\x1b[25;1H\r\n\x1b[uZ", "\n\n\n    Z"},
        {"UTF-8 art is told from CP437 as plain text is",
         "\x1b[1m\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 caf\xc3\xa9\x1b[0m\r\n\x1b[32m\x03", "\x01\x0f\xda\xc4\xbf caf\x82\n\x01\x02\x03"},
        {"a row filled to column 80 wraps at once, as on DOS: CR LF then ends an empty row",
         std::string(80, 'X') + "\r\n\x1b[AHELLO\r\n", std::string(80, 'X') + "\nHELLO"},
        {"the same with a SAUCE record and no cursor move", std::string(80, 'X') + "\r\nY" + commented_sauce("c"),
         std::string(80, 'X') + "\n\nY"},
        {"79 columns do not wrap", std::string(79, 'X') + "\r\n\x1b[AY", "Y" + std::string(78, 'X')},
        {"with the wrap off the cursor stays in column 80", "\x1b[=7l" + std::string(81, 'X') + "\r\n\x1b[AH",
         "H" + std::string(79, 'X')},
        {"art made for terminals (no SAUCE, no move up or to a place): a line end after column 80 ends that row",
         std::string(80, 'X') + "\r\n" + std::string(80, 'Y') + "\nZ\x1b[2B\x1b[5Cz",
         std::string(80, 'X') + "\n" + std::string(80, 'Y') + "\nZ\n\n      z"},
        {"CP437 art that is not UTF-8", "\x1b[1m\xda\xc4\xbf caf\x82\x1b[0m\r\n", "\x01\x0f\xda\xc4\xbf caf\x82"},
    };
    // In the wrap case the 80th X moves the cursor to the next row, CR LF then ends that empty
    // row, and ESC[A goes back up to it for HELLO; with 79 X the cursor stays on the row and Y
    // overwrites its first cell.
    for (const ArtCase& c : cases) {
        Imported r = imported_art(c.input, "a.ans", std::nullopt);
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.errors[0];
        EXPECT_EQ(build(r).body, c.body) << c.what;
    }
}

// The viewer reads the bytes of ☺ and ☻ as codes: Θ and ◘ stand in for them.
TEST(ImportStandIns, TakeThePlaceOfSmileysWithAWarningSayingWhere)
{
    // ESC[2C moves two cells right, leaving blanks; ☺ lands on row 1 column 5 and, after CR LF and
    // an LF, ☻ on row 3 column 6 behind ESC[5C. All cells stay 07, so the body has no codes; Θ is
    // byte 0xE9 and ◘ byte 0x08.
    Imported art = imported_art("\x1b[2Cok\x01\r\n\x0a\x1b[5C\x02", "a.ans", std::nullopt);
    ASSERT_TRUE(art.ok()) << art.errors[0];
    EXPECT_EQ(build(art).body, "  ok\xe9\n\n     \x08");
    EXPECT_EQ(art.warnings, (std::vector<std::string>{
                                "a.ans:1:5: warning: the art's cell shows ☺ (0x01), a code to the viewer; Θ stands in for it",
                                "a.ans:3:6: warning: the art's cell shows ☻ (0x02), a code to the viewer; ◘ stands in for it"}));
    Imported utf8 = imported_text("smile ☺\nor ☻\n", "t.txt", std::nullopt);
    ASSERT_TRUE(utf8.ok()) << utf8.errors[0];
    EXPECT_EQ(build(utf8).body, "smile \xe9\nor \x08\n");
    EXPECT_EQ(utf8.warnings, (std::vector<std::string>{
                                 "t.txt:1:7: warning: the text shows ☺ (0x01), a code to the viewer; Θ stands in for it",
                                 "t.txt:2:4: warning: the text shows ☻ (0x02), a code to the viewer; ◘ stands in for it"}));
    Imported cp437 = imported_text("caf\x82 \x01\n", "t.txt", std::nullopt);
    ASSERT_TRUE(cp437.ok()) << cp437.errors[0];
    EXPECT_EQ(build(cp437).body, "caf\x82 \xe9\n");
    EXPECT_EQ(cp437.warnings.size(), 1u);
    Imported none = imported_text("\x03\x04\n", "t.txt", std::nullopt);
    EXPECT_EQ(none.warnings, std::vector<std::string>{});
}

// A document's bit 7 makes a cell blink: a bright background is shown on
// its dim colour instead, with one warning at the first such cell.
TEST(ImportAnsi, ShowsBrightBackgroundsOnTheirDimColoursWithAWarning)
{
    // DOS's end-of-file mark and a SAUCE record for ANSI art with iCE
    // colours (flag bit 0): blink stands for a bright background.
    const std::string ice = "\x1A" "SAUCE00" + std::string(87, ' ') + "\x01\x01" + std::string(9, '\0') + "\x01" +
                            std::string(22, '\0');
    // The end-of-file mark and the 128-byte record.
    ASSERT_EQ(ice.size(), 129u);
    struct Case {
        const char* what;
        std::string input, body;
        std::vector<std::string> warnings;
    } cases[] = {
        {"an RGB white background", "\x1b[48;2;255;255;255mX\x1b[0m\r\n", "\x01\x77X", {"a.ans:1:1: warning: 1 cell from here on has a bright background, which a document cannot show steadily; the dim one stands in"}},
        {"256-colour bright backgrounds, one row down", "ab\r\n\x1b[48;5;9mxy\x1b[48;5;1mz",
         "ab\n\x01\x47xyz", {"a.ans:2:1: warning: 2 cells from here on have a bright background, which a document cannot show steadily; the dim one stands in"}},
        {"blink with iCE colours", "\x1b[5;44;33mX\x1b[0m" + ice, "\x01\x16X", {"a.ans:1:1: warning: 1 cell from here on has a bright background, which a document cannot show steadily; the dim one stands in"}},
        {"blink without iCE colours blinks", "\x1b[5;44;33mX\x1b[0m", "\x01\x96X", {}},
        {"dim backgrounds", "\x1b[47;30mX\x1b[48;2;0;0;170mY", "\x01\x70X\x01\x10Y", {}},
    };
    // Bit 7 stays set only when blink means blink: 5;44;33 gives 0x96 without the record and 0x16
    // with it. One warning stands at the first bright cell and counts all of them: 2 for x and y,
    // none for z, whose index 1 is a dim colour already.
    for (const Case& c : cases) {
        Imported r = imported_art(c.input, "a.ans", std::nullopt);
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.errors[0];
        EXPECT_EQ(build(r).body, c.body) << c.what;
        EXPECT_EQ(r.warnings, c.warnings) << c.what;
    }
}

// 512 KiB of `unit` over and over.
std::string input_of_512_kib(const std::string& unit)
{
    // Appends whole units until 512 KiB is reached and then cuts to exactly 512 * 1024 bytes, so
    // the last unit may be cut in the middle.
    std::string s;
    while (s.size() < 512 * 1024) s += unit;
    s.resize(512 * 1024);
    return s;
}

// Each row becomes its line as it scrolls off, and drawing stops once the
// lines pass what a document holds, blank rows at the end counted too.
TEST(ImportAnsi, StopsAtWhatADocumentHolds)
{
    struct Case {
        std::string input;
        std::vector<std::string> errors;
    } cases[] = {
        {std::string(65000, '\n') + "x", {}},
        {std::string(66000, '\n') + "x", {"a.ans:65523:1: the document passes 65536 bytes here, more than a document image holds"}},
        {input_of_512_kib("\n"), {"a.ans:65523:1: the document passes 65536 bytes here, more than a document image holds"}},
        {input_of_512_kib("\x1b[44mab\r\n"), {"a.ans:13105:1: the document passes 65536 bytes here, more than a document image holds"}},
    };
    // Title "a.ans" takes 5 of the 65527 bytes, leaving 65522 for the body. Empty rows are one LF
    // each, so row 65523 is the first that passes; rows of 0x01 0x17 "ab" and LF are 5 bytes, and
    // 13104 of them make 65520, so row 13105 would end at 65525.
    for (const Case& c : cases) EXPECT_EQ(imported_art(c.input, "a.ans", std::nullopt).errors, c.errors) << c.input.substr(0, 12);
    // Below the limit the same rows build, every LF kept and the final x on its own line.
    EXPECT_EQ(build(imported_art(std::string(65000, '\n') + "x", "a.ans", std::nullopt)).body, std::string(65000, '\n') + "x");
}

// Kept rows grow a 512 KiB input past a gigabyte. AddressSanitizer keeps
// freed blocks in quarantine (256 MB by default) and adds its shadow memory,
// so its build is held to a bound that still tells the two apart.
#if defined(__SANITIZE_ADDRESS__)
constexpr long PEAK_KILOBYTES = 768 * 1024;
#else
// ru_maxrss is given in kilobytes on Linux, so this is 128 MiB.
constexpr long PEAK_KILOBYTES = 128 * 1024;
#endif

// In a process of its own, whose peak memory the system reports.
TEST(ImportAnsi, DrawsAnyInputOf512KiBInBoundedMemory)
{
    // A process of its own lets wait4 report a peak for these imports apart from the parent's.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (std::string unit : {"\n", "\x1b[44m\r\n", "X", "\x1b[25;80HX", "\x1b[2Jab", "\x1b[1m\x01"}) {
            selfdoc::Problems problems, warnings;
            selfdoc::import_ansi(bytes_of(input_of_512_kib(unit)), "a.ans", std::nullopt, problems, warnings);
        }
        // _exit ends the child without atexit handlers or static destructors, so the forked test
        // runner does not go on running or reporting tests.
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    // A crash or a failing exit in the child shows here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LT(usage.ru_maxrss, PEAK_KILOBYTES) << "peak resident kilobytes";
}

TEST(ImportAnsi, RefusesCellsADocumentCannotHold)
{
    // € is refused on row 1 column 2 after the 'a', and ESC[3C puts ○ on row 2 column 4, where its
    // CP437 byte would be 0x09. Both refusals are reported, not only the first.
    Imported r = imported_art("\x1b[31ma\xe2\x82\xac\r\n\x1b[3C\xe2\x97\x8b", "a.ans", std::nullopt);
    EXPECT_EQ(r.errors, (std::vector<std::string>{
                            "a.ans:1:2: the art's cell shows '€' (U+20AC) has no CP437 form",
                            "a.ans:2:4: the art's cell shows 0x09: the viewer reads this byte as a TAB, not as its glyph"}));
}

TEST(ImportAnsi, RefusesAnEscapeSequenceWithMoreThan16Parameters)
{
    // 15 semicolons separate 16 parameters, the most allowed; 16 semicolons make 17.
    Imported fits = imported_art("ab\x1b[" + std::string(15, ';') + "1m", "a.ans", std::nullopt);
    EXPECT_TRUE(fits.ok());
    const std::string many(40, ';');
    // Leading ';' or ':' with 41 separators, and a sequence with a byte between ESC and '[' and CR
    // LF among its parameters: each expected error gives byte offset 2, where the ESC follows
    // "ab", rather than a row and column.
    for (std::string sequence : {"\x1b[" + std::string(16, ';') + "1m", "\x1b[;" + many + "u", "\x1b[:" + many + "u",
                                 "\x1b\xb1[\r\n;" + many + "u"}) {
        Imported r = imported_art("ab" + sequence, "a.ans", std::nullopt);
        EXPECT_EQ(r.errors, std::vector<std::string>{
                                "a.ans: offset 2: an escape sequence with more than 16 parameters, which no ANSI art needs"});
    }
}

TEST(ImportKind, IsToldByTheContent)
{
    std::string sauce_of_kind = "SAUCE00" + std::string(87, ' ') + "\x01";
    // An ESC not followed by '[' leaves a file plain text, while ESC[ makes it art.
    EXPECT_EQ(selfdoc::import_kind(bytes_of("plain\r\ntext \x1b only\n")), selfdoc::ImportKind::text);
    EXPECT_EQ(selfdoc::import_kind(bytes_of("\x1b[0mart")), selfdoc::ImportKind::ansi);
    // 7 + 87 + 1 + 1 + 32 bytes make a 128-byte record; the two records differ only in the byte
    // after the 0x01, which alone decides the kind here.
    EXPECT_EQ(selfdoc::import_kind(bytes_of("art" + sauce_of_kind + '\x01' + std::string(32, '\0'))),
              selfdoc::ImportKind::ansi);
    EXPECT_EQ(selfdoc::import_kind(bytes_of("text" + sauce_of_kind + '\x00' + std::string(32, '\0'))),
              selfdoc::ImportKind::text);
}

// ---------------------------------------------------------------- command line

class ImportCli : public SelfdocCli {
protected:
    void write(const std::string& name, const std::string& text)
    {
        // Binary mode writes CR LF and escape bytes unchanged into the fixture's directory.
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
};

TEST_F(ImportCli, WritesASourceThatBuildsAndTellsTextFromArt)
{
    write("README.TXT", "Hello\r\n");
    write("TITLE.ANS", "\x1b[1;33mHi\x1b[0m");
    ASSERT_EQ(selfdoc("import README.TXT -o readme.sdoc").status, 0);
    ASSERT_EQ(selfdoc("import TITLE.ANS -o title.sdoc --title 'Title screen'").status, 0);
    // README.TXT is told as text and gets attributes 1F; TITLE.ANS is told as art and gets text
    // 07; --from text forces the art through the text importer, which keeps ESC as its glyph ←.
    ASSERT_EQ(selfdoc("import TITLE.ANS --from text -o escapes.sdoc").status, 0);
    // Sources are header lines, "---" and the body in UTF-8 markup: ESC[1;33m on 07 becomes {attr
    // 0E}, and the art's body ends without an LF because its input had no line end.
    EXPECT_EQ(read_text(dir + "/readme.sdoc"), "title: README.TXT\ntext: 1F\nstatus: 70\nhighlight: 70\n---\nHello\n");
    EXPECT_EQ(read_text(dir + "/title.sdoc"), "title: Title screen\ntext: 07\nstatus: 70\nhighlight: 70\n---\n{attr 0E}Hi");
    EXPECT_EQ(read_text(dir + "/escapes.sdoc"),
              "title: TITLE.ANS\ntext: 1F\nstatus: 70\nhighlight: 70\n---\n←[1;33mHi←[0m");
    // The art's source must build into an executable as written.
    CliResult built = selfdoc("build title.sdoc --exe TITLE.EXE");
    EXPECT_EQ(built.status, 0) << built.err;
}

TEST_F(ImportCli, WarnsOnStandardErrorAndSucceeds)
{
    write("SMILE.ANS", "\x1b[33m\x01\x02");
    CliResult r = selfdoc("import SMILE.ANS -o smile.sdoc");
    EXPECT_EQ(r.status, 0);
    // Warnings go to standard error while the status stays 0.
    EXPECT_EQ(r.err, "SMILE.ANS:1:1: warning: the art's cell shows ☺ (0x01), a code to the viewer; Θ stands in for it\n"
                     "SMILE.ANS:1:2: warning: the art's cell shows ☻ (0x02), a code to the viewer; ◘ stands in for it\n");
    EXPECT_EQ(read_text(dir + "/smile.sdoc"), "title: SMILE.ANS\ntext: 07\nstatus: 70\nhighlight: 70\n---\n{attr 06}Θ◘");
}

TEST_F(ImportCli, RefusalsAndUsageErrorsWriteNothing)
{
    write("bad.txt", "euro €\n");
    write("ok.txt", "fine\n");
    struct Case {
        std::string args;
        int status;
        std::string err;  // first line
    } cases[] = {
        {"import bad.txt -o out.sdoc", 1, "bad.txt:1:6: '€' (U+20AC) has no CP437 form"},
        {"import missing.txt -o out.sdoc", 1, "missing.txt: cannot open: No such file or directory"},
        {"import ok.txt -o ./ok.txt", 1, "./ok.txt: is the file being imported; write the source to another file"},
        {"import ok.txt -o out.sdoc -o other.sdoc", 2, "selfdoc: import: -o is given twice"},
        {"import ok.txt", 2, "selfdoc: import needs an output file: -o SOURCE.sdoc"},
        {"import ok.txt -o out.sdoc --from html", 2, "selfdoc: --from takes text or ansi, not 'html'"},
        {"import ok.txt -o out.sdoc --title", 2, "selfdoc: --title needs a value"},
        {"import ok.txt bad.txt -o out.sdoc", 2, "selfdoc: import takes one input file"},
    };
    // Refusals and file errors exit with 1, usage errors with 2; only the first line of standard
    // error is compared.
    for (const Case& c : cases) {
        CliResult r = selfdoc(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err) << c.args;
        // No output file is left on any failure, not even an empty one.
        EXPECT_FALSE(exists("out.sdoc")) << c.args;
        EXPECT_FALSE(exists("other.sdoc")) << c.args;
    }
    // -o "./ok.txt" names the input by another spelling; the input must still be left as it was.
    EXPECT_EQ(read_text(dir + "/ok.txt"), "fine\n");
}

}  // namespace
