// The viewer's own checksum test on images built and then damaged.
#include <gtest/gtest.h>

#include "document/document.h"
#include "tests/machine.h"
#include "tools/image.h"

namespace {

bool verifies(const std::vector<uint8_t>& image)
{
    machine::virtual_pc_load(image);
    return verify_document();
}

const std::vector<uint8_t> WORKED_EXAMPLE = {0xF1, 0x3E, 0x05, 0x00, 0x1F, 0x70, 0x70,
                                             0x61, 0x62, 0x63, 0x00, 0x0A, 0x00, 0x00};

TEST(Checksum, TheWorkedExamplePasses)
{
    EXPECT_EQ(selfdoc::build_image(0x1F, 0x70, 0x70, "abc", "\n"), WORKED_EXAMPLE);
    EXPECT_TRUE(verifies(WORKED_EXAMPLE));
}

TEST(Checksum, ChangingAnyCoveredByteFails)
{
    for (size_t i = 4; i < WORKED_EXAMPLE.size(); ++i) {
        for (uint8_t delta : {0x01, 0x80, 0xFF}) {
            std::vector<uint8_t> image = WORKED_EXAMPLE;
            image[i] = static_cast<uint8_t>(image[i] + delta);
            EXPECT_FALSE(verifies(image)) << "byte " << i << " + " << int(delta);
        }
    }
}

struct HeaderCase {
    const char* what;
    uint8_t count_low, count_high;
};

TEST(Checksum, ABadWordCountFailsWithoutReadingPastTheImage)
{
    // One word fewer is no case here: the example's last word is the zero pad,
    // the rare case where a shorter count sums the same.
    for (const HeaderCase& c : {HeaderCase{"zero words", 0, 0},
                                HeaderCase{"one word past the end", 6, 0},
                                HeaderCase{"far past the end", 0xFF, 0xFF}}) {
        std::vector<uint8_t> image = WORKED_EXAMPLE;
        image[2] = c.count_low;
        image[3] = c.count_high;
        // The virtual PC throws on a read past the image.
        bool verified = true;
        EXPECT_NO_THROW(verified = verifies(image)) << c.what;
        EXPECT_FALSE(verified) << c.what;
    }
    std::vector<uint8_t> unpadded = selfdoc::build_image(0x1F, 0x70, 0x70, "ab", "\n");
    unpadded[2] = static_cast<uint8_t>(unpadded[2] - 1);
    EXPECT_FALSE(verifies(unpadded)) << "one word fewer";
}

TEST(Checksum, TheSumWrapsAt65536)
{
    // Words of 0xFFFF add up far beyond 16 bits.
    std::vector<uint8_t> image = selfdoc::build_image(0xFF, 0xFF, 0xFF, std::string(61, '\xFF'), "\xFF\xFF\n");
    EXPECT_TRUE(verifies(image));
    uint32_t total = 0;
    for (size_t i = 4; i < image.size(); i += 2) total += read_le16(&image[i]);
    EXPECT_GT(total, 0xFFFFu);
    EXPECT_EQ(read_le16(&image[HEADER_CHECKSUM]), total & 0xFFFF);
}

TEST(Checksum, AnOddCountCarriesAPadByteAfterTheNul)
{
    std::vector<uint8_t> odd = selfdoc::build_image(0x1F, 0x70, 0x70, "ab", "\n");  // 8 bytes from offset 4
    std::vector<uint8_t> padded = selfdoc::build_image(0x1F, 0x70, 0x70, "abc", "\n");
    EXPECT_EQ(odd.size(), 12u);
    ASSERT_EQ(padded.size(), 14u);
    EXPECT_EQ(padded[12], 0x00) << "the body's NUL is the last word's low byte";
    EXPECT_EQ(padded[13], 0x00);
    EXPECT_TRUE(verifies(odd));
    EXPECT_TRUE(verifies(padded));
}

}  // namespace
