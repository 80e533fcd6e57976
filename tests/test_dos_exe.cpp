// The DOS program file as selfdoc writes it: header, layout, the image's
// 64 KiB segment, and reading the image back.
#include <gtest/gtest.h>


#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/dos/viewer_binary.h"
#include "tests/largest_document.h"
#include "tests/selfdoc_cli.h"
#include "tools/exe.h"
#include "tools/image.h"

namespace {

size_t word(const std::vector<uint8_t>& bytes, size_t at) { return read_le16(&bytes.at(at + 1) - 1); }

size_t paragraph_up(size_t n) { return (n + 15) / 16 * 16; }

bool all_zero(const std::vector<uint8_t>& bytes, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (bytes.at(i) != 0) return false;
    return true;
}

// Reads the header field by field and checks every part of the file
// against the viewer and the image it was made from.
void expect_layout(const std::vector<uint8_t>& exe, const std::vector<uint8_t>& viewer,
                   const std::vector<uint8_t>& image)
{
    ASSERT_GE(exe.size(), 32u);
    EXPECT_EQ(exe[0], 'M');
    EXPECT_EQ(exe[1], 'Z');
    size_t last_page = word(exe, 2);
    EXPECT_EQ((word(exe, 4) - 1) * 512 + (last_page ? last_page : 512), exe.size()) << "pages and last-page bytes";
    EXPECT_EQ(word(exe, 6), 0u) << "relocations";
    size_t module = 16 * word(exe, 8);
    EXPECT_EQ(module, 32u);
    // No memory beyond the program image, but not 0 and 0, which asks DOS
    // to load the program high.
    EXPECT_LE(word(exe, 10), 1u) << "minalloc";
    EXPECT_EQ(word(exe, 12), word(exe, 10)) << "maxalloc";
    EXPECT_FALSE(word(exe, 10) == 0 && word(exe, 12) == 0);
    EXPECT_EQ(word(exe, 20), 0u) << "IP";
    EXPECT_EQ(word(exe, 22), 0u) << "CS";

    size_t stack_at = module + 16 * word(exe, 14);
    size_t image_at = stack_at + 256;
    size_t image_room = paragraph_up(image.size());
    EXPECT_EQ(stack_at, module + paragraph_up(viewer.size())) << "stack at the paragraph after the viewer";
    EXPECT_EQ(word(exe, 16), 256u) << "SP";
    EXPECT_TRUE(std::equal(viewer.begin(), viewer.begin() + 4, exe.begin() + module)) << "jump and image paragraph";
    EXPECT_EQ(word(exe, module + 4), image_room / 16) << "the image's paragraphs, in the viewer's header";
    EXPECT_TRUE(std::equal(viewer.begin() + 6, viewer.end(), exe.begin() + module + 6)) << "viewer bytes";
    EXPECT_EQ(word(viewer, 4), 0u) << "the viewer's own word for the image's size";
    EXPECT_TRUE(all_zero(exe, module + viewer.size(), image_at)) << "fill and the stack before the image";
    EXPECT_EQ(image_at, module + 16 * word(viewer, 2)) << "image where the viewer expects it";
    ASSERT_LE(image_at + image.size(), exe.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), exe.begin() + static_cast<long>(image_at))) << "image bytes";
    EXPECT_EQ(exe.size(), image_at + image_room) << "the image's paragraphs end the file";
    EXPECT_TRUE(all_zero(exe, image_at + image.size(), exe.size())) << "fill after the image";
    EXPECT_EQ(image_in_program(exe), image);
}

// An image of exactly `bytes` bytes (the body is filler, in lines that fit
// the screen).
std::vector<uint8_t> image_of_size(size_t bytes)
{
    std::string body(bytes - 10, 'x');
    for (size_t i = 79; i < body.size(); i += 80) body[i] = '\n';
    std::vector<uint8_t> image = selfdoc::build_image(0x1F, 0x70, 0x70, "T", body);
    EXPECT_EQ(image.size(), bytes);
    return image;
}

TEST(DosExe, LayoutForEveryPaddingOfTheImage)
{
    // Image sizes that end on a paragraph, just past one and just short of one.
    for (size_t size : {32u, 34u, 46u, 1024u, 1026u}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> image = image_of_size(size);
        expect_layout(program_for(selfdoc::dos_viewer_binary(), image), selfdoc::dos_viewer_binary(), image);
    }
}

TEST(DosExe, ShippedProgramsHoldTheirImages)
{
    std::vector<uint8_t> viewer = read_bytes(DOS_BUILD_DIR "/viewer.bin");
    EXPECT_EQ(viewer, selfdoc::dos_viewer_binary()) << "the viewer built into selfdoc is the one just linked";
    for (std::string name : {"intro", "notes"}) {
        SCOPED_TRACE(name);
        std::string program = name == "intro" ? "INTRO" : "NOTES";
        expect_layout(read_bytes(DOS_BUILD_DIR "/" + program + ".EXE"), viewer,
                      read_bytes(DOCUMENTS_DIR "/" + name + ".img"));
    }
}

// The image has a segment of its own: every image the tool builds fits,
// however large the viewer in front of it.
TEST(DosExe, RefusesAnImageBeyondOneSegment)
{
    std::vector<uint8_t> viewer = selfdoc::dos_viewer_binary();
    std::vector<uint8_t> fits(65536, 0), too_large(65537, 0);
    EXPECT_EQ(program_for(viewer, fits).size(), 32u + paragraph_up(viewer.size()) + 256u + 65536u);
    selfdoc::Problems problems;
    EXPECT_TRUE(selfdoc::build_exe(viewer, too_large, "doc", problems).empty());
    ASSERT_EQ(problems.lines.size(), 1u) << "an image of " << too_large.size() << " bytes was accepted";
    EXPECT_EQ(problems.lines[0], "doc: document image too large: 65537 bytes, 1 more than the 65536 bytes of one segment");
}

TEST(DosExe, RefusesAViewerThatMisplacesTheImage)
{
    std::vector<uint8_t> viewer = selfdoc::dos_viewer_binary();
    std::vector<uint8_t> moved = viewer, sized = viewer;
    moved[selfdoc::VIEWER_IMAGE_PARAGRAPH_OFFSET] -= 1;  // the image over the stack
    sized[selfdoc::VIEWER_IMAGE_PARAGRAPHS_OFFSET] = 1;   // no word left for the image's size
    for (const std::vector<uint8_t>& bad : {moved, sized}) {
        selfdoc::Problems problems;
        EXPECT_TRUE(selfdoc::build_exe(bad, image_of_size(32), "doc", problems).empty());
        EXPECT_EQ(problems.lines.size(), 1u);
    }
}

TEST(DosExe, ReadingBackRefusesDamagedFiles)
{
    std::vector<uint8_t> good = program_for(selfdoc::dos_viewer_binary(), image_of_size(64));
    size_t image_at = 32 + paragraph_up(selfdoc::dos_viewer_binary().size()) + 256;
    struct Case {
        const char* name;
        void (*damage)(std::vector<uint8_t>& exe, size_t image_at);
        const char* message;
    } cases[] = {
        {"no signature", [](std::vector<uint8_t>& exe, size_t) { exe[0] = 'Z'; }, "no MZ header"},
        {"cut short", [](std::vector<uint8_t>& exe, size_t) { exe.resize(exe.size() - 300); }, "the file holds"},
        {"word count past the image's paragraphs",
         [](std::vector<uint8_t>& exe, size_t at) { exe[at + 2] = 0xFF; }, "reaching past its end"},
        {"image paragraphs past the file", [](std::vector<uint8_t>& exe, size_t) { exe[32 + 4] = 0x40; },
         "no document image"},
        {"no image paragraphs", [](std::vector<uint8_t>& exe, size_t) { exe[32 + 4] = 0; }, "no document image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> exe = good;
        c.damage(exe, image_at);
        selfdoc::Problems problems;
        EXPECT_TRUE(selfdoc::extract_image(exe, "x.exe", problems).empty());
        ASSERT_EQ(problems.lines.size(), 1u) << "accepted";
        EXPECT_EQ(problems.lines[0].rfind("x.exe: a DOS program without a document image: ", 0), 0u) << problems.lines[0];
        EXPECT_NE(problems.lines[0].find(c.message), std::string::npos) << problems.lines[0];
    }
}

TEST(DosExe, OnlyAWholeMzFileIsAProgram)
{
    std::vector<uint8_t> exe = program_for(selfdoc::dos_viewer_binary(), image_of_size(64));
    EXPECT_TRUE(selfdoc::is_exe(exe));
    std::string text = "MZ is how this source text happens to begin, and it goes on for a while.\n";
    EXPECT_FALSE(selfdoc::is_exe(std::vector<uint8_t>(text.begin(), text.end())));
    exe.push_back(0);
    EXPECT_FALSE(selfdoc::is_exe(exe));
}

// selfdoc writes programs and reads them back as documents.
class DosExeCli : public SelfdocCli {};

// The largest image the tool accepts becomes a program that holds it whole.
TEST_F(DosExeCli, TheLargestDocumentBecomesAProgram)
{
    std::vector<uint8_t> image = largest_image();
    ASSERT_EQ(image.size(), 65536u);
    std::ofstream(dir + "/big.img", std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                             static_cast<long>(image.size()));
    CliResult r = selfdoc("build big.img --exe BIG.EXE");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> exe = read_bytes(dir + "/BIG.EXE");
    expect_layout(exe, selfdoc::dos_viewer_binary(), image);
}

TEST_F(DosExeCli, ProgramsAreDocumentsToo)
{
    CliResult from_exe = selfdoc("dump '" DOS_BUILD_DIR "/INTRO.EXE'");
    CliResult from_image = selfdoc("dump '" DOCUMENTS_DIR "/intro.img'");
    EXPECT_EQ(from_exe.status, 0) << from_exe.err;
    EXPECT_EQ(from_image.status, 0) << from_image.err;
    EXPECT_EQ(from_exe.out, from_image.out);
    EXPECT_FALSE(from_exe.out.empty());

    CliResult again = selfdoc("build '" DOS_BUILD_DIR "/INTRO.EXE' --exe AGAIN.EXE");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(read_bytes(dir + "/AGAIN.EXE"), read_bytes(DOS_BUILD_DIR "/INTRO.EXE"));
}

// A program whose size is a whole number of 512-byte pages has a full last
// page: the header says so with 0 bytes in the last page, not one page more,
// and selfdoc reads it back like any other. Sizes of 512k, 512k - 16 and
// 512k + 16 bytes, for the two smallest k that fit the viewer.
TEST_F(DosExeCli, ProgramsOfWholePagesReadBack)
{
    const std::vector<uint8_t> viewer = selfdoc::dos_viewer_binary();
    const size_t fixed = 32 + paragraph_up(viewer.size()) + 256;  // header, viewer, stack
    const size_t first_k = (fixed + 64 + 511) / 512;
    for (size_t k : {first_k, first_k + 1}) {
        for (size_t exe_size : {512 * k - 16, 512 * k, 512 * k + 16}) {
            SCOPED_TRACE(testing::Message() << "program of " << exe_size << " bytes");
            std::vector<uint8_t> image = image_of_size(exe_size - fixed);
            std::vector<uint8_t> exe = program_for(viewer, image);
            ASSERT_EQ(exe.size(), exe_size);
            EXPECT_EQ(word(exe, 4), (exe_size + 511) / 512) << "pages";
            EXPECT_EQ(word(exe, 2), exe_size % 512) << "bytes in the last page";

            std::ofstream(dir + "/doc.img", std::ios::binary)
                .write(reinterpret_cast<const char*>(image.data()), static_cast<long>(image.size()));
            CliResult built = selfdoc("build doc.img --exe DOC.EXE");
            ASSERT_EQ(built.status, 0) << built.err;
            EXPECT_EQ(read_bytes(dir + "/DOC.EXE"), exe);
            CliResult from_exe = selfdoc("dump DOC.EXE");
            CliResult from_image = selfdoc("dump doc.img");
            EXPECT_EQ(from_exe.status, 0) << from_exe.err;
            EXPECT_EQ(from_exe.out, from_image.out);
        }
    }
}

}  // namespace
