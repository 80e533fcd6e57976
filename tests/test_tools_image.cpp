// Building images, the checksum test and the checker of well-formed images.
#include <gtest/gtest.h>

#include "document/image_format.h"
#include "tests/selfdoc_cli.h"
#include "tools/image.h"

using selfdoc::build_image;
using selfdoc::verify_checksum;
using Bytes = std::vector<uint8_t>;

namespace {

// The image with attributes 1F/70/70, title "abc" and one empty body line.
const Bytes WORKED = {0xF1, 0x3E, 0x05, 0x00, 0x1F, 0x70, 0x70, 0x61, 0x62, 0x63, 0x00, 0x0A, 0x00, 0x00};

// Takes the image by value and overwrites only its word count, leaving the checksum bytes as they
// were, so a test sees separately what verify_checksum and the checker make of the changed count.
Bytes with_word_count(Bytes image, unsigned words)
{
    write_le16(&image[HEADER_WORD_COUNT], uint16_t(words));
    return image;
}

// The checker's problem lines for an image named "i".
std::vector<std::string> check_image(const Bytes& image)
{
    // The checker adds one line per finding; these tests read an empty list as a well-formed
    // image.
    selfdoc::Problems problems;
    selfdoc::check_image(image, "i", problems);
    return problems.lines;
}

}  // namespace

TEST(BuildImage, WorkedExampleIsExactlyTheFourteenBytes)
{
    // Header 4 bytes, attributes 3, title 3 and its NUL, LF and the body's NUL make 13. The 9
    // covered bytes are odd, so a pad byte brings them to 10, word count 5. The checksum F1 3E is
    // 701F + 6170 + 6362 + 0A00 + 0000 = 0x13EF1 kept to 16 bits.
    EXPECT_EQ(build_image(0x1F, 0x70, 0x70, "abc", "\n"), WORKED);
    EXPECT_TRUE(verify_checksum(WORKED));
    EXPECT_TRUE(check_image(WORKED).empty()) << joined(check_image(WORKED));
}

TEST(BuildImage, PadByteOnlyWhenTheCoveredCountIsOdd)
{
    struct Case {
        std::string title, body;
        size_t size;
        unsigned words;
        bool pad;
        unsigned last_word;
    } cases[] = {
        {"abc", "\n", 14, 5, true, 0x0000},             // 9 bytes from offset 4: NUL, then pad
        {"ab", "\n", 12, 4, false, 0x000A},             // 8 bytes: LF, then NUL
        {"", "", 10, 3, true, 0x0000},                  // a body that is only its NUL
        {"abc", "\n\x01\x9E" "x", 16, 6, false, 0x0078},  // 12 bytes
    };
    for (const Case& c : cases) {
        Bytes image = build_image(0x1F, 0x70, 0x70, c.title, c.body);
        SCOPED_TRACE("title '" + c.title + "'");
        ASSERT_EQ(image.size(), c.size);
        EXPECT_EQ(read_le16(&image[HEADER_WORD_COUNT]), c.words);
        EXPECT_EQ(selfdoc::image_layout(image).has_pad, c.pad);
        // Words are read little-endian: in the second case LF then NUL read as 0x000A, in the
        // fourth 'x' then NUL as 0x0078.
        EXPECT_EQ(read_le16(&image[image.size() - 2]), c.last_word);
        // With a pad byte the body's NUL is the low byte of the last word.
        selfdoc::ImageLayout l = selfdoc::image_layout(image);
        // body_len leaves out the body's NUL, so body_pos + body_len is the NUL's offset: second
        // to last with a pad, last without.
        EXPECT_EQ(l.body_pos + l.body_len, image.size() - (c.pad ? 2 : 1));
        EXPECT_TRUE(verify_checksum(image));
        EXPECT_TRUE(check_image(image).empty()) << joined(check_image(image));
    }
}

TEST(BuildImage, SumWrapsAt65536)
{
    // From offset 4 the words are FFFF FFFF FF00 FFFF 000A: they add up to
    // 0x3FF07, so the checksum keeps 0xFF07.
    Bytes image = build_image(0xFF, 0xFF, 0xFF, "\xFF", "\xFF\xFF\xFF\n");
    Bytes expected = {0x07, 0xFF, 0x05, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x0A, 0x00};
    EXPECT_EQ(image, expected);
    EXPECT_TRUE(verify_checksum(image));
}

TEST(VerifyChecksum, AnyChangedCoveredByteFails)
{
    Bytes larger = build_image(0x1F, 0x70, 0x70, "Title \xFE", "\n\x01\x9E" "coloured\tline\r\nlast\n");
    for (const Bytes& original : {WORKED, larger}) {
        ASSERT_TRUE(verify_checksum(original));
        // Offsets 0 to 3 hold the checksum and word count and are skipped. From offset 4 on, a
        // change of d in one byte moves its word by d or d * 256, never a multiple of 65536 for d
        // from 1 to 255, so the sum must differ. The flips try the low bit, the high bit and all
        // bits, pad byte included.
        for (size_t pos = 4; pos < original.size(); ++pos) {
            for (uint8_t flip : {0x01, 0x80, 0xFF}) {
                Bytes image = original;
                image[pos] ^= flip;
                EXPECT_FALSE(verify_checksum(image)) << "byte " << pos << " xor " << int(flip);
            }
        }
    }
}

TEST(VerifyChecksum, WordCountChanges)
{
    struct Case {
        unsigned words;
        bool sum_passes;     // what the checksum alone says
        std::string problem;  // what the checker says
    } cases[] = {
        {5, true, ""},
        // The last word of the worked example is 0x0000, so dropping it keeps
        // the sum: one of the rare changes the checksum misses, which the
        // checker catches.
        {4, true, "the body has no NUL inside the covered region"},
        {3, false, "the title has no NUL inside the covered region"},
        {6, false, "offset 2: word_count 6 covers up to offset 16, past the image's end at 14"},
        {0, false, "offset 2: word_count is 0"},
        {0x8000, false, "offset 2: word_count 32768 covers up to offset 65540, past the image's end at 14"},
    };
    // Only the word count of the worked image changes: 3 words cover offsets 4 to 9 and leave the
    // title's NUL at 10 outside, while 6 and 0x8000 reach 4 + 2 * words, past the 14 bytes.
    for (const Case& c : cases) {
        Bytes image = with_word_count(WORKED, c.words);
        SCOPED_TRACE(c.words);
        EXPECT_EQ(verify_checksum(image), c.sum_passes);
        std::vector<std::string> problems = check_image(image);
        if (c.problem.empty())
            EXPECT_TRUE(problems.empty()) << joined(problems);
        else
            EXPECT_NE(joined(problems).find(c.problem), std::string::npos) << joined(problems);
    }
}

TEST(VerifyChecksum, WordCountZeroWithChecksumZeroIsStillRefusedByTheChecker)
{
    Bytes image = with_word_count(WORKED, 0);
    image[0] = image[1] = 0;
    EXPECT_TRUE(verify_checksum(image));  // an empty sum is 0
    EXPECT_FALSE(check_image(image).empty());
}

TEST(CheckImage, RulesOfAWellFormedImage)
{
    // 79, 80 and 81 cells sit on each side of the 80-cell limit; ten TABs reach exactly 80 because
    // each TAB runs to the next multiple of 8.
    const std::string a79(79, 'a'), a80(80, 'a'), a81(81, 'a'), tabs10(10, '\t');
    struct Case {
        const char* name;
        std::string title, body;
        std::string problem;  // "" when the image is sound
    } cases[] = {
        {"title with LF", "ab\ncd", "\n", "offset 9: LF in the title"},
        // The byte before each LF is a code's parameter, not a code.
        {"title with LF after a parameter 0x01", "\x02\x01\nT", "\n", "offset 9: LF in the title"},
        {"title with LF after a parameter 0x02", "x\x01\x02\n", "\n", "offset 10: LF in the title"},
        {"code right before the body's NUL", "t", "x\x01", "offset 10: a code in the body has no parameter before the NUL"},
        {"code right before the title's NUL", "t\x02", "\n", "offset 8: a code in the title has no parameter before the NUL"},
        {"code parameter LF in the body", "t", "x\x01\nyz\n", "offset 10: a code in the body has the parameter 0x0A"},
        {"code parameter LF in the title", "\x02\nt", "\n", "offset 7: a code in the title has the parameter 0x0A"},
        {"title of 80 cells", a80, "\n", ""},
        {"title of 81 cells", a81, "\n", "offset 7: the title takes 81 cells; at most 80 fit"},
        {"body line of 80 cells after a wide one", "t", "\n" + a80 + "\n", ""},
        {"body line of 81 cells", "t", "\n" + a79 + "\n" + a81 + "\n", "offset 90: a body line takes 81 cells; at most 80 fit"},
        {"last body line without LF, 81 cells", "t", a81, "offset 9: a body line takes 81 cells; at most 80 fit"},
        {"ten TABs are 80 cells", "t", tabs10 + "\n", ""},
        {"ten TABs and a character", "t", tabs10 + "x\n", "a body line takes 81 cells"},
        {"codes take no cells", "\x01\x9E" + a80, "\x02\x1B" + a80 + "\x01\xFF\n", ""},
        {"CR and BEL are characters", "t", "a\r\n\x07\n", ""},
        {"body that is only its NUL", "t", "", ""},
    };
    // Offsets count from the image's start, the title at 7. In the 81-cell body case the body
    // starts at 9 with its LF, a79 and its LF fill 10 to 89, and the reported offset 90 is where
    // the too-wide line begins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // build_image writes a matching checksum, so any problem reported below comes from the
        // layout rules alone.
        Bytes image = build_image(0x1F, 0x70, 0x70, c.title, c.body);
        ASSERT_TRUE(verify_checksum(image));
        std::vector<std::string> problems = check_image(image);
        if (c.problem.empty())
            EXPECT_TRUE(problems.empty()) << joined(problems);
        else
            EXPECT_NE(joined(problems).find(c.problem), std::string::npos) << joined(problems);
    }
}

TEST(CheckImage, LayoutAroundTheCoveredRegion)
{
    // Fifteen bytes, while word count 5 still ends the covered region at offset 14.
    Bytes trailing = WORKED;
    trailing.push_back(0);
    // Offset 13 is the worked image's pad byte; the changed byte also breaks the sum, yet the
    // checker names the pad.
    Bytes bad_pad = WORKED;
    bad_pad[13] = 0x20;
    // Title "t" and body "ab" cover 8 bytes, 4 words; 3 words end the region at offset 10, leaving
    // the body's NUL at 11 outside.
    Bytes no_body_nul = with_word_count(build_image(0x1F, 0x70, 0x70, "t", "ab"), 3);
    struct Case {
        const char* name;
        Bytes image;
        std::string problem;
    } cases[] = {
        {"a byte after the covered region", trailing, "offset 14: 1 bytes follow the covered region"},
        {"pad byte not zero", bad_pad, "offset 13: the pad byte is 0x20, not 0x00"},
        {"body NUL outside the covered region", no_body_nul, "the body has no NUL inside the covered region"},
        {"too short", Bytes(WORKED.begin(), WORKED.begin() + 8), "only 8 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problems = joined(check_image(c.image));
        EXPECT_NE(problems.find(c.problem), std::string::npos) << problems;
    }
}

TEST(CheckImage, SizeLimitIs65536Bytes)
{
    // title + body + 5, rounded up to even, plus the 4 header bytes.
    auto body_of = [](size_t bytes) {
        // Lines of 79 'x' and an LF are 80 bytes each, added while another fits; the rest, under
        // 80 bytes, becomes a line of 'y', so no line passes 80 cells and only the size can be
        // refused.
        std::string body;
        while (body.size() + 80 <= bytes) body += std::string(79, 'x') + "\n";
        return body + std::string(bytes - body.size(), 'y');
    };
    // Empty title and 65527 body bytes: 65527 + 5 = 65532 covered, even, plus 4 is 65536. One more
    // body byte gives 65533, rounded to 65534, and 65538 in all.
    Bytes largest = build_image(0x1F, 0x70, 0x70, "", body_of(65527));
    ASSERT_EQ(largest.size(), 65536u);
    EXPECT_TRUE(check_image(largest).empty()) << joined(check_image(largest));
    Bytes over = build_image(0x1F, 0x70, 0x70, "", body_of(65528));
    ASSERT_EQ(over.size(), 65538u);
    EXPECT_NE(joined(check_image(over)).find("65538 bytes; an image holds at most 65536"), std::string::npos);
}
