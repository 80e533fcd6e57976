/*
 * Packs the viewer binary and a document image into a DOS MZ program, and gets the image back out
 * of one. build_exe checks that the viewer's word at byte 2 points just past a stack behind its
 * code. It then writes a header with no relocations that starts at the viewer's first byte,
 * patches the viewer's zero size word and copies the image behind the stack. extract_image reads
 * the same header and the two viewer words back to find the image, and is_exe accepts only a
 * header whose sizes match the file.
 */
#include "tools/exe.h"

#include <algorithm>
#include <string>

#include "document/image_format.h"

namespace selfdoc {

namespace {

// Rounds up to a whole 16-byte paragraph: 1000 gives 1008, and 1008 stays 1008.
size_t paragraph_up(size_t n) { return (n + 15) / 16 * 16; }

// Reads a little-endian word without checking bounds, so the caller must already know that offset
// + 2 lies within bytes.
uint16_t word_at(const std::vector<uint8_t>& bytes, size_t offset) { return read_le16(&bytes[offset]); }

void put_word(std::vector<uint8_t>& bytes, size_t offset, size_t value)
{
    write_le16(&bytes[offset], static_cast<uint16_t>(value));
}

// MZ header fields, by byte offset.
enum : size_t {
    MZ_LAST_PAGE_BYTES = 2,
    MZ_PAGES = 4,
    MZ_RELOCATIONS = 6,
    MZ_HEADER_PARAGRAPHS = 8,
    MZ_MIN_ALLOC = 10,
    MZ_MAX_ALLOC = 12,
    MZ_SS = 14,
    MZ_SP = 16,
    MZ_IP = 20,
    MZ_CS = 22,
    MZ_RELOCATION_TABLE = 24,
};

// One paragraph beyond the program image at most: both 0 would make DOS load
// the program high, and more would take memory the save buffer needs.
constexpr size_t EXTRA_PARAGRAPHS = 1;

// A program file that holds no document image build_exe would have put there.
std::vector<uint8_t> no_image(const std::string& file, Problems& problems, const std::string& why)
{
    problems.add(file, "a DOS program without a document image: " + why);
    return {};
}

std::vector<uint8_t> refuse(const std::string& file, Problems& problems, const std::string& why)
{
    problems.add(file, why);
    return {};
}

}  // namespace

std::vector<uint8_t> build_exe(const std::vector<uint8_t>& viewer, const std::vector<uint8_t>& image,
                               const std::string& file, Problems& problems)
{
    // Bytes 2 through 5 of the viewer hold the two words read and patched below, so a viewer
    // shorter than 6 bytes is refused first.
    if (viewer.size() < VIEWER_IMAGE_PARAGRAPHS_OFFSET + 2)
        return refuse(file, problems, "viewer binary is only " + std::to_string(viewer.size()) + " bytes long");
    size_t stack_offset = paragraph_up(viewer.size());
    size_t image_offset = 16 * size_t{word_at(viewer, VIEWER_IMAGE_PARAGRAPH_OFFSET)};
    // The image must start right after the stack: a 1000-byte viewer has its stack at 1008 and
    // must name paragraph 79, which is byte 1264.
    if (image_offset != stack_offset + EXE_STACK_BYTES)
        return refuse(file, problems,
                      "viewer binary of " + std::to_string(viewer.size()) + " bytes declares its document image at byte " +
                          std::to_string(image_offset) + ", not behind a " + std::to_string(EXE_STACK_BYTES) +
                          "-byte stack at the next paragraph boundary");
    // The stack ends where the image begins, so that byte may lie at most 64 KiB into the viewer.
    if (image_offset > EXE_SEGMENT_BYTES)
        return refuse(file, problems,
                      "viewer binary of " + std::to_string(viewer.size()) +
                          " bytes leaves no room for its stack in one segment");
    if (word_at(viewer, VIEWER_IMAGE_PARAGRAPHS_OFFSET) != 0)
        return refuse(file, problems,
                      "viewer binary holds no zero word for the image's size at byte " +
                          std::to_string(VIEWER_IMAGE_PARAGRAPHS_OFFSET));
    if (image.size() > MAX_IMAGE_BYTES)
        return refuse(file, problems,
                      "document image too large: " + std::to_string(image.size()) + " bytes, " +
                          std::to_string(image.size() - MAX_IMAGE_BYTES) + " more than the " +
                          std::to_string(MAX_IMAGE_BYTES) + " bytes of one segment");
    // In the example, a 301-byte image takes 304 bytes, the program 1568, and the file with its
    // header 1600.
    size_t image_room = paragraph_up(image.size());
    size_t program_bytes = image_offset + image_room;

    std::vector<uint8_t> exe(EXE_HEADER_BYTES + program_bytes, 0);
    size_t file_bytes = exe.size();
    exe[0] = 'M';
    exe[1] = 'Z';
    // Pages count 512-byte blocks: 1600 bytes are 4 pages with 64 in the last, and a size that is
    // a multiple of 512 stores 0 here.
    put_word(exe, MZ_LAST_PAGE_BYTES, file_bytes % 512);
    put_word(exe, MZ_PAGES, (file_bytes + 511) / 512);
    put_word(exe, MZ_RELOCATIONS, 0);
    put_word(exe, MZ_HEADER_PARAGRAPHS, EXE_HEADER_BYTES / 16);
    put_word(exe, MZ_MIN_ALLOC, EXTRA_PARAGRAPHS);
    put_word(exe, MZ_MAX_ALLOC, EXTRA_PARAGRAPHS);
    // SS counts paragraphs from where the viewer loads, and SP at 256 is the top of the stack.
    put_word(exe, MZ_SS, stack_offset / 16);
    put_word(exe, MZ_SP, EXE_STACK_BYTES);
    put_word(exe, MZ_IP, 0);
    put_word(exe, MZ_CS, 0);
    put_word(exe, MZ_RELOCATION_TABLE, 0x1C);
    std::copy(viewer.begin(), viewer.end(), exe.begin() + EXE_HEADER_BYTES);
    // The copied viewer's zero word gets the number of paragraphs the image takes, 19 for the
    // example's 304 bytes.
    put_word(exe, EXE_HEADER_BYTES + VIEWER_IMAGE_PARAGRAPHS_OFFSET, image_room / 16);
    std::copy(image.begin(), image.end(), exe.begin() + EXE_HEADER_BYTES + image_offset);
    return exe;
}

// Bytes of the program as the header's page count and last-page size give
// them.
static size_t exe_file_bytes(const std::vector<uint8_t>& exe)
{
    size_t pages = word_at(exe, MZ_PAGES), last = word_at(exe, MZ_LAST_PAGE_BYTES);
    // A last-page count of 0 means a full page: 4 pages give 2048 bytes with 0 and 1600 with 64.
    return pages == 0 ? 0 : (pages - 1) * 512 + (last ? last : 512);
}

bool is_exe(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= EXE_HEADER_BYTES && bytes[0] == 'M' && bytes[1] == 'Z' &&
           exe_file_bytes(bytes) == bytes.size();
}

std::vector<uint8_t> extract_image(const std::vector<uint8_t>& exe, const std::string& file, Problems& problems)
{
    if (exe.size() < EXE_HEADER_BYTES || exe[0] != 'M' || exe[1] != 'Z')
        return no_image(file, problems, "no MZ header in the first " + std::to_string(EXE_HEADER_BYTES) + " bytes");
    size_t file_bytes = exe_file_bytes(exe);
    if (file_bytes > exe.size())
        return no_image(file, problems, "header gives " + std::to_string(file_bytes) + " bytes, the file holds " +
                        std::to_string(exe.size()));
    size_t module = 16 * size_t{word_at(exe, MZ_HEADER_PARAGRAPHS)};
    if (module + VIEWER_IMAGE_PARAGRAPHS_OFFSET + 2 > file_bytes)
        return no_image(file, problems, "the program ends at byte " + std::to_string(file_bytes) + " inside its own header");
    // Both viewer words count paragraphs from the viewer's start: paragraph 79 and 19 paragraphs
    // give bytes 1296 to 1600 in the example.
    size_t image_start = module + 16 * size_t{word_at(exe, module + VIEWER_IMAGE_PARAGRAPH_OFFSET)};
    size_t image_end = image_start + 16 * size_t{word_at(exe, module + VIEWER_IMAGE_PARAGRAPHS_OFFSET)};
    if (image_start + 4 > image_end || image_end > file_bytes)
        return no_image(file, problems, "no document image between byte " + std::to_string(image_start) + " and byte " +
                        std::to_string(image_end) + " of " + std::to_string(file_bytes));
    // The image's own word_count at its byte 2 gives its length, so the zero padding up to the
    // region's end is dropped.
    size_t image_bytes = 4 + 2 * size_t{word_at(exe, image_start + 2)};
    if (image_start + image_bytes > image_end)
        return no_image(file, problems, "the document image at byte " + std::to_string(image_start) + " claims " +
                        std::to_string(image_bytes) + " bytes, reaching past its end at byte " +
                        std::to_string(image_end));
    return std::vector<uint8_t>(exe.begin() + image_start, exe.begin() + image_start + image_bytes);
}

}  // namespace selfdoc
