// The CP437 table, UTF-8 helpers, and the source format in both directions.
#include <gtest/gtest.h>

#include "charset/cp437.h"
#include "tests/selfdoc_cli.h"
#include "tools/image.h"
#include "tools/source.h"

using Bytes = std::vector<uint8_t>;

namespace {

// Every test body is built under these four header fields; the "---" line ends the header, so
// body_of's source body starts just after it.
const std::string HEADER = "title: t\ntext: 1F\nstatus: 70\nhighlight: 70\n---\n";

// An image built from a source, or the problems that stopped it.
struct Built {
    Bytes image;
    std::vector<std::string> errors;
    // ok means the build reported no problem lines; build keeps whatever image it got either way,
    // so callers check ok before comparing the image.
    bool ok() const { return errors.empty(); }
};

// Each call gets a fresh Problems, so errors from one case never carry into the next; the file
// name is passed through to build_from_source as given.
Built build(const std::string& text, const std::string& file)
{
    selfdoc::Problems problems;
    Bytes image = selfdoc::build_from_source(text, file, problems);
    return {image, problems.lines};
}

// An empty result means the already-built image passed the check.
std::vector<std::string> check_image(const Bytes& image)
{
    selfdoc::Problems problems;
    selfdoc::check_image(image, "i", problems);
    return problems.lines;
}

// The body bytes that a source body builds into.
std::string body_of(const std::string& source_body)
{
    Built r = build(HEADER + source_body, "s.sdoc");
    EXPECT_TRUE(r.ok()) << joined(r.errors);
    // The EXPECT above has already recorded the failure; returning a marker avoids reading the
    // layout of a refused image and makes the comparison fail visibly.
    if (!r.ok()) return "<refused>";
    // The body is the slice image_layout names by body_pos and body_len; for example, "{attr
    // 9E}x\n" gives the bytes 0x01 0x9E 'x' '\n'.
    selfdoc::ImageLayout l = selfdoc::image_layout(r.image);
    return std::string(r.image.begin() + long(l.body_pos), r.image.begin() + long(l.body_pos + l.body_len));
}

}  // namespace

TEST(Cp437, EveryByteGlyphMapsBack)
{
    // This starts at byte 1 because byte 0 also draws as a blank, and a blank maps back only to
    // 0x20, as the two checks below show.
    for (int b = 1; b < 256; ++b)
        EXPECT_EQ(unicode_to_cp437(CP437_TO_UNICODE[b]), b) << "byte " << b;
    EXPECT_EQ(CP437_TO_UNICODE[0], U' ');  // 0x00 draws as a blank
    EXPECT_EQ(unicode_to_cp437(U' '), 0x20);
}

TEST(Cp437, KnownGlyphs)
{
    struct Case {
        int byte;
        char32_t glyph;
    } cases[] = {
        {0x01, U'☺'}, {0x02, U'☻'}, {0x07, U'•'}, {0x0D, U'♪'}, {0x10, U'►'}, {0x11, U'◄'},
        {0x19, U'↓'}, {0x1F, U'▼'}, {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'},
        {0x85, U'à'}, {0x8A, U'è'}, {0x8D, U'ì'}, {0x95, U'ò'}, {0x9E, U'₧'}, {0xB3, U'│'},
        {0xC9, U'╔'}, {0xDB, U'█'}, {0xE1, U'ß'}, {0xE6, U'µ'}, {0xFA, U'·'}, {0xFE, U'■'},
        {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CP437_TO_UNICODE[c.byte], c.glyph) << "byte " << c.byte;
        EXPECT_EQ(unicode_to_cp437(c.glyph), c.byte) << "byte " << c.byte;
    }
}

// Control characters, 0x7F and 0x85 have no byte and give -1, even though byte 0x7F draws as ⌂;
// Greek β, μ, Ω and ∑ map to the bytes whose glyphs look like them.
TEST(Cp437, CharactersWithoutAByteAndLookAlikes)
{
    struct Case {
        char32_t c;
        int byte;
    } cases[] = {
        {U'\0', -1}, {U'\t', -1}, {U'\n', -1}, {U'\r', -1}, {0x7F, -1}, {0x85, -1},
        {U'€', -1}, {U'ã', -1}, {U'—', -1}, {0x1F600, -1},
        {U'β', 0xE1}, {U'μ', 0xE6}, {U'Ω', 0xEA}, {U'∑', 0xE4},
    };
    for (const Case& c : cases) EXPECT_EQ(unicode_to_cp437(c.c), c.byte) << "U+" << std::hex << unsigned(c.c);
}

// Stand-ins are printable ASCII, so that a terminal in any character set
// shows them; ASCII stands for itself.
TEST(Cp437, StandInsArePrintableAscii)
{
    for (int b = 0; b < 256; ++b) {
        char s = CP437_STAND_IN[b];
        EXPECT_TRUE(s >= 0x20 && s <= 0x7E) << "byte " << b;
        if (b >= 0x20 && b <= 0x7E) {
            EXPECT_EQ(s, (char)b) << "byte " << b;
        }
    }
    struct Case {
        int byte;
        char stand_in;
    };
    const Case cases[] = {
        {0xC9, '+'}, {0xCD, '-'}, {0xBA, '|'}, {0xB3, '|'}, {0xC4, '-'}, {0xC5, '+'},  // boxes
        {0xB0, '#'}, {0xB2, '#'}, {0xDB, '#'}, {0xDF, '#'}, {0xFE, '#'},              // shades and blocks
        {0x85, 'a'}, {0x80, 'C'}, {0x9A, 'U'}, {0xA5, 'N'},                           // accented letters
        {0x00, ' '}, {0xFF, ' '}, {0x7F, '^'}, {0x1B, '<'}, {0x19, 'v'}, {0x0D, '?'},
    };
    for (const Case& c : cases) EXPECT_EQ(CP437_STAND_IN[c.byte], c.stand_in) << "byte " << c.byte;
}

TEST(Utf8, DecodeAndAppend)
{
    struct Case {
        std::string bytes;
        char32_t c;
    } cases[] = {
        {"A", U'A'}, {"\xC3\xA0", U'à'}, {"\xE2\x86\x93", U'↓'}, {"\xF0\x9F\x98\x80", 0x1F600},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF}, {"\xC2\x80", 0x80},
    };
    // utf8_decode returns how many bytes it consumed, which must be the whole sequence, and
    // utf8_append must write back exactly those bytes; 0x10FFFF is the highest value accepted.
    for (const Case& c : cases) {
        char32_t got = 0;
        EXPECT_EQ(utf8_decode(c.bytes.data(), c.bytes.size(), &got), c.bytes.size());
        EXPECT_EQ(got, c.c);
        std::string out;
        utf8_append(out, c.c);
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(Utf8, MalformedSequencesAreRefused)
{
    const std::string cases[] = {
        "\x80",              // continuation byte alone
        "\xC3\x28",          // lead byte without continuation
        "\xC0\x80",          // overlong NUL
        "\xE0\x80\xAF",      // overlong '/'
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xE2\x86",          // cut short
        "\xFF",
    };
    // A refused sequence consumes 0 bytes; got is not checked.
    for (const std::string& bytes : cases) {
        char32_t got;
        EXPECT_EQ(utf8_decode(bytes.data(), bytes.size(), &got), 0u) << bytes.size() << " bytes";
    }
}

TEST(SourceFormat, BodyTranslation)
{
    struct Case {
        std::string source, body;
    } cases[] = {
        {"", ""},
        {"\n", "\n"},
        {"no final newline", "no final newline"},
        {"{attr 9E}x\n", "\x01\x9E" "x\n"},
        {"{color 1b}{color FF}\n", "\x02\x1B\x02\xFF\n"},
        {"{attr   0b}", "\x01\x0B"},
        {"{{attr 9E}} {x7B}", "{attr 9E}} {"},
        {"}{x0D}{x09}{x20}{x7F}{xff}", "}\r\t \x7F\xFF"},
        {"à è ì ò ↓ ► ◄ ■ ♪ ⌂", "\x85 \x8A \x8D \x95 \x19 \x10 \x11 \xFE \x0D \x7F"},
        {"\ta\t\n\n", "\ta\t\n\n"},
        {"{x09}" + std::string(72, 'a'), "\t" + std::string(72, 'a')},  // 80 cells
        {"---\ntitle: x\n", "---\ntitle: x\n"},  // only the first --- line ends the header
    };
    // These cases show the rules: "{{" is a literal brace and a lone "}" passes through, {xNN}
    // writes byte NN in either case of hex, {attr NN} and {color NN} become 0x01 NN and 0x02 NN,
    // and Unicode characters become their CP437 byte.
    for (const Case& c : cases) EXPECT_EQ(body_of(c.source), c.body) << c.source;
}

TEST(SourceFormat, HeaderFields)
{
    // A "---" line without its newline ends the file: the body is empty.
    Built bare = build("title: t\ntext: 1F\nstatus: 70\nhighlight: 70\n---", "b.sdoc");
    ASSERT_TRUE(bare.ok()) << joined(bare.errors);
    // build_image takes the text, status and highlight attributes, then the title and the body.
    EXPECT_EQ(bare.image, selfdoc::build_image(0x1F, 0x70, 0x70, "t", ""));

    Built r = build(
        "highlight: 4e\nstatus:   07  \ntitle:   two blanks, {attr 9F}■{{\ntext: 1F\n---\n", "h.sdoc");
    ASSERT_TRUE(r.ok()) << joined(r.errors);
    // Fields may come in any order, hex may be lower case and trailing blanks are dropped; only
    // the first blank after "title:" is dropped, so the title keeps two leading blanks.
    EXPECT_EQ(selfdoc::build_image(0x1F, 0x07, 0x4E, "  two blanks, \x01\x9F\xFE{", ""), r.image);
}

// Images that use every byte the grammar allows: every character value,
// codes with every legal parameter, blanks and TABs at line ends, CRs.
TEST(SourceFormat, DumpThenBuildGivesTheSameImage)
{
    std::string every_char, every_code;
    // This starts at 3 and skips 0x0A, because 0x01 and 0x02 begin codes and 0x0A ends lines; a
    // newline is inserted whenever the string's length reaches a multiple of 64.
    for (int b = 3; b < 256; ++b) {
        if (b == 0x0A) continue;
        every_char += char(b);
        if (every_char.size() % 64 == 0) every_char += "\n";
    }
    for (int p = 1; p < 256; ++p) {
        if (p == 0x0A) continue;
        // An odd p makes an attr code and an even p a color code, each taking p as its parameter.
        every_code += std::string{char(p % 2 ? 0x01 : 0x02), char(p)};
        if (p % 32 == 0) every_code += "x\n";
    }
    struct Case {
        const char* name;
        Bytes image;
    } cases[] = {
        {"worked example", selfdoc::build_image(0x1F, 0x70, 0x70, "abc", "\n")},
        {"every character", selfdoc::build_image(0x00, 0xFF, 0x0A, "\x03\xFE{\x7F}\t\r ", every_char)},
        {"every code", selfdoc::build_image(0x01, 0x02, 0x0D, "\x01\x9E t \x02\xFF", every_code)},
        {"blanks at line ends", selfdoc::build_image(0x1F, 0x70, 0x70, " t  ", "a \n\t\n  \n \t\n\r\n\r")},
        {"empty", selfdoc::build_image(0x1F, 0x70, 0x70, "", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The image must pass check_image first, so a failure here points at the case rather than
        // at the round trip.
        ASSERT_TRUE(check_image(c.image).empty()) << joined(check_image(c.image));
        std::string source = selfdoc::dump_source(c.image);
        // No line of the dump ends in a blank or TAB that an editor could drop.
        for (size_t i = 1; i < source.size(); ++i) {
            // Trailing blanks and TABs must be escaped in the dump, as with {x20} in
            // DumpIsReadable.
            if (source[i] != '\n') continue;
            EXPECT_TRUE(source[i - 1] != ' ' && source[i - 1] != '\t') << i;
        }
        // A CR must appear only as {x0D}.
        EXPECT_EQ(source.find('\r'), std::string::npos);
        Built again = build(source, "dump.sdoc");
        ASSERT_TRUE(again.ok()) << joined(again.errors) << source;
        EXPECT_EQ(again.image, c.image);
    }
}

TEST(SourceFormat, DumpIsReadable)
{
    Bytes image = selfdoc::build_image(0x1F, 0x70, 0x4E, "\xFE Title \xFE", "\n\x01\x9E" "Hello {world}\r\n\x02\x1B" "caf\x82 \n");
    // The dump writes byte 0x82 as é and 0xFE as ■, doubles "{", writes hex in upper case, and
    // escapes CR and a final blank.
    EXPECT_EQ(selfdoc::dump_source(image),
              "title: ■ Title ■\ntext: 1F\nstatus: 70\nhighlight: 4E\n---\n"
              "\n{attr 9E}Hello {{world}{x0D}\n{color 1B}café{x20}\n");
}
