/*
 * Builds document images and checks them against the layout the viewer reads. That layout is a
 * checksum word, a word_count of words summed from byte 4, three attribute bytes, a NUL-ended
 * title, a NUL-ended body, and a zero pad byte when one is needed to end on a whole word.
 * build_image writes this layout with its checksum, image_sum and verify_checksum recompute the
 * sum, and image_layout locates the parts without validating them. check_image validates in order,
 * stops wherever a later step would read outside the covered region, and reports each fault at its
 * offset through ImageProblems.
 */
#include "tools/image.h"

#include "document/image_format.h"

namespace selfdoc {

namespace {

// Problems of one image, each "FILE: offset N: what".
struct ImageProblems {
    // Both members are references, so an ImageProblems must not outlive the file name and the
    // Problems it was built from.
    const std::string& file;
    Problems& problems;

    void at(size_t offset, const std::string& what) { problems.add(file, "offset " + std::to_string(offset) + ": " + what); }
    void whole(const std::string& what) { problems.add(file, what); }
};

// Checks the codes and the width of each line of a title or body that lies
// in [begin, end). Codes are walked as the viewer walks them, so a
// parameter byte is never taken for a character: in the title an LF that
// is a character would end the title bar early and start the body there.
void check_text(const std::vector<uint8_t>& image, size_t begin, size_t end, bool title, ImageProblems& report)
{
    const char* name = title ? "title" : "body";
    size_t line_start = begin;
    // The loop runs up to end itself, so the last line, which has no LF, is measured too; the byte
    // at end is never read.
    for (size_t i = begin; i <= end; ++i) {
        if (i == end || image[i] == 0x0A) {
            if (i < end && title) report.at(i, "LF in the title");
            // The width comes from line_cells, which skips each code and its parameter just as
            // this loop does.
            int cells = line_cells(&image[line_start], i - line_start);
            if (cells > SCREEN_COLS)
                report.at(line_start, std::string(title ? "the title" : "a body line") + " takes " +
                                          std::to_string(cells) + " cells; at most 80 fit");
            line_start = i + 1;
            continue;
        }
        if (image[i] == CODE_ATTR || image[i] == CODE_COLOR) {
            // A code right before end would take the NUL as its parameter; a code whose parameter
            // is 0x0A is reported, and that LF then ends the line on the next pass.
            if (i + 1 == end)
                report.at(i, std::string("a code in the ") + name + " has no parameter before the NUL");
            else if (image[i + 1] == 0x0A)
                report.at(i, std::string("a code in the ") + name + " has the parameter 0x0A");
            else
                ++i;  // the parameter is not a character
        }
    }
}

// The first NUL in [from, end), or end.
size_t find_nul(const std::vector<uint8_t>& image, size_t from, size_t end)
{
    while (from < end && image[from] != 0) ++from;
    return from;
}

// The covered region must end at the body's NUL or at a zero pad byte after
// it, and nothing may follow it.
void check_region_end(const std::vector<uint8_t>& image, size_t body_nul, size_t covered_end, ImageProblems& report)
{
    size_t words = read_le16(&image[HEADER_WORD_COUNT]);
    // One pad byte follows the NUL when the bytes from CHECKSUM_FROM through it are odd in number:
    // a count of 9 puts the expected end at the NUL's offset plus 2, and a count of 10 at plus 1.
    size_t expected_end = body_nul + 1 + ((body_nul + 1 - CHECKSUM_FROM) % 2);
    if (covered_end != expected_end)
        report.at(HEADER_WORD_COUNT, "word_count " + std::to_string(words) + " ends the covered region at offset " +
                                         std::to_string(covered_end) + ", not at " + std::to_string(expected_end) +
                                         " after the body's NUL");
    else if (expected_end == body_nul + 2 && image[body_nul + 1] != 0)
        report.at(body_nul + 1, "the pad byte is 0x" + hex_byte(image[body_nul + 1]) + ", not 0x00");
    // This runs even when word_count is wrong, so trailing bytes are reported as well.
    if (image.size() > covered_end)
        report.at(covered_end, std::to_string(image.size() - covered_end) + " bytes follow the covered region");
}

}  // namespace

std::vector<uint8_t> build_image(uint8_t text_attr, uint8_t status_attr, uint8_t highlight_attr,
                                 const std::string& title, const std::string& body)
{
    // The checksum and word_count stay zero until the layout is complete; the sum starts at byte 4
    // and never reads them.
    std::vector<uint8_t> image = {0, 0, 0, 0, text_attr, status_attr, highlight_attr};
    // A NUL marks where the title and the body end, so neither may contain one.
    image.insert(image.end(), title.begin(), title.end());
    image.push_back(0);
    image.insert(image.end(), body.begin(), body.end());
    image.push_back(0);
    // Pads to whole words from byte 4: title "Hi" and body "ab" make 13 bytes, which is 9 past the
    // first 4, so one zero follows and word_count is 5.
    if ((image.size() - 4) % 2) image.push_back(0);
    write_le16(&image[HEADER_WORD_COUNT], static_cast<uint16_t>((image.size() - 4) / 2));
    write_le16(&image[HEADER_CHECKSUM], *image_sum(image));
    return image;
}

std::optional<uint16_t> image_sum(const std::vector<uint8_t>& image)
{
    if (image.size() < CHECKSUM_FROM) return std::nullopt;
    size_t end = CHECKSUM_FROM + 2 * size_t(read_le16(&image[HEADER_WORD_COUNT]));
    if (end > image.size()) return std::nullopt;
    uint16_t sum = 0;
    // The 16-bit cast makes the sum wrap modulo 65536.
    for (size_t i = 4; i < end; i += 2) sum = static_cast<uint16_t>(sum + read_le16(&image[i]));
    return sum;
}

bool verify_checksum(const std::vector<uint8_t>& image)
{
    std::optional<uint16_t> sum = image_sum(image);
    return sum && *sum == read_le16(&image[HEADER_CHECKSUM]);
}

ImageLayout image_layout(const std::vector<uint8_t>& image)
{
    ImageLayout l;
    if (image.size() < 7) return l;
    l.checksum = read_le16(&image[0]);
    l.word_count = read_le16(&image[2]);
    l.text_attr = image[4];
    l.status_attr = image[5];
    l.highlight_attr = image[6];
    size_t i = 7;
    while (i < image.size() && image[i] != 0) ++i;
    // With no title NUL, the title runs to the image's end and body_pos lands past it, so body_len
    // clamps to 0.
    l.title_len = i - 7;
    l.body_pos = i + 1;
    i = l.body_pos;
    while (i < image.size() && image[i] != 0) ++i;
    l.body_len = i > l.body_pos ? i - l.body_pos : 0;
    // has_pad is set when the bytes from 4 through the body's NUL are odd in number; a NUL at
    // offset 12 gives 9.
    l.has_pad = (i + 1 - 4) % 2 != 0;
    return l;
}

int line_cells(const uint8_t* line, size_t len)
{
    int cells = 0;
    // Counting stops at an LF or a NUL even before len. A code takes no cell and its parameter is
    // skipped, and a tab counts TAB_WIDTH cells.
    for (size_t i = 0; i < len && line[i] != 0x0A && line[i] != 0x00; ++i) {
        if (line[i] == CODE_ATTR || line[i] == CODE_COLOR)
            ++i;
        else
            cells += line[i] == 0x09 ? TAB_WIDTH : 1;
    }
    return cells;
}

void check_image(const std::vector<uint8_t>& image, const std::string& file, Problems& problems)
{
    ImageProblems report{file, problems};
    // The smallest image is a header followed by an empty title and an empty body, one NUL each.
    if (image.size() < HEADER_BYTES + 2) {
        report.whole("only " + std::to_string(image.size()) + " bytes: too short for a header, a title and a body");
        return;
    }
    // An oversized image is reported but still checked further.
    if (image.size() > MAX_IMAGE_BYTES)
        report.whole(std::to_string(image.size()) + " bytes; an image holds at most 65536");

    size_t words = read_le16(&image[HEADER_WORD_COUNT]);
    size_t covered_end = CHECKSUM_FROM + 2 * words;
    if (words == 0) {
        report.at(HEADER_WORD_COUNT, "word_count is 0");
        return;
    }
    if (covered_end > image.size()) {
        report.at(HEADER_WORD_COUNT, "word_count " + std::to_string(words) + " covers up to offset " +
                                         std::to_string(covered_end) + ", past the image's end at " +
                                         std::to_string(image.size()));
        return;
    }
    // NULs are sought only inside the covered region, so one that appears after it does not count.
    size_t title_nul = find_nul(image, HEADER_BYTES, covered_end);
    if (title_nul == covered_end) {
        report.whole("the title has no NUL inside the covered region");
        return;
    }
    check_text(image, HEADER_BYTES, title_nul, true, report);
    size_t body_nul = find_nul(image, title_nul + 1, covered_end);
    if (body_nul == covered_end) {
        report.whole("the body has no NUL inside the covered region");
        return;
    }
    check_text(image, title_nul + 1, body_nul, false, report);
    check_region_end(image, body_nul, covered_end, report);
}

}  // namespace selfdoc
