#include "tools/image.h"

#include <cstdio>

namespace selfdoc {

namespace {

std::string hex2(unsigned v)
{
    char s[8];
    std::snprintf(s, sizeof s, "0x%02X", v & 0xFF);
    return s;
}

std::string at(size_t offset, const std::string& what)
{
    return "offset " + std::to_string(offset) + ": " + what;
}

// Checks the codes and the width of each line of a title or body that lies
// in [begin, end). `name` is "title" or "body".
void check_text(const std::vector<uint8_t>& image, size_t begin, size_t end, const char* name,
                std::vector<std::string>& problems)
{
    size_t line_start = begin;
    for (size_t i = begin; i <= end; ++i) {
        if (i == end || image[i] == 0x0A) {
            int cells = line_cells(&image[line_start], i - line_start);
            if (cells > SCREEN_COLS) {
                std::string which = std::string(name) == "title" ? "the title" : "a body line";
                problems.push_back(at(line_start, which + " takes " + std::to_string(cells) +
                                                      " cells; at most 80 fit"));
            }
            line_start = i + 1;
            continue;
        }
        if (image[i] == CODE_ATTR || image[i] == CODE_COLOR) {
            if (i + 1 == end)
                problems.push_back(at(i, std::string("a code in the ") + name + " has no parameter before the NUL"));
            else if (image[i + 1] == 0x0A)
                problems.push_back(at(i, std::string("a code in the ") + name + " has the parameter 0x0A"));
            else
                ++i;  // the parameter is not a character
        }
    }
}

}  // namespace

std::vector<uint8_t> build_image(uint8_t text_attr, uint8_t status_attr, uint8_t highlight_attr,
                                 const std::string& title, const std::string& body)
{
    std::vector<uint8_t> image = {0, 0, 0, 0, text_attr, status_attr, highlight_attr};
    image.insert(image.end(), title.begin(), title.end());
    image.push_back(0);
    image.insert(image.end(), body.begin(), body.end());
    image.push_back(0);
    if ((image.size() - 4) % 2) image.push_back(0);
    size_t words = (image.size() - 4) / 2;
    image[2] = static_cast<uint8_t>(words);
    image[3] = static_cast<uint8_t>(words >> 8);
    long sum = image_sum(image);
    image[0] = static_cast<uint8_t>(sum);
    image[1] = static_cast<uint8_t>(sum >> 8);
    return image;
}

long image_sum(const std::vector<uint8_t>& image)
{
    if (image.size() < 4) return -1;
    size_t end = 4 + 2 * size_t(read_le16(&image[HEADER_WORD_COUNT]));
    if (end > image.size()) return -1;
    uint16_t sum = 0;
    for (size_t i = 4; i < end; i += 2) sum = static_cast<uint16_t>(sum + read_le16(&image[i]));
    return sum;
}

bool verify_checksum(const std::vector<uint8_t>& image)
{
    long sum = image_sum(image);
    return sum >= 0 && sum == read_le16(&image[HEADER_CHECKSUM]);
}

ImageLayout image_layout(const std::vector<uint8_t>& image)
{
    ImageLayout l;
    if (image.size() < 7) return l;
    l.checksum = read_le16(&image[HEADER_CHECKSUM]);
    l.word_count = read_le16(&image[HEADER_WORD_COUNT]);
    l.text_attr = image[4];
    l.status_attr = image[5];
    l.highlight_attr = image[6];
    size_t i = 7;
    while (i < image.size() && image[i] != 0) ++i;
    l.title_len = i - 7;
    l.body_pos = i + 1;
    i = l.body_pos;
    while (i < image.size() && image[i] != 0) ++i;
    l.body_len = i > l.body_pos ? i - l.body_pos : 0;
    l.has_pad = (i + 1 - 4) % 2 != 0;
    return l;
}

int line_cells(const uint8_t* line, size_t len)
{
    int cells = 0;
    for (size_t i = 0; i < len && line[i] != 0x0A && line[i] != 0x00; ++i) {
        if (line[i] == CODE_ATTR || line[i] == CODE_COLOR)
            ++i;
        else
            cells += line[i] == 0x09 ? TAB_WIDTH : 1;
    }
    return cells;
}

std::vector<std::string> check_image(const std::vector<uint8_t>& image)
{
    std::vector<std::string> problems;
    if (image.size() < 9) {
        problems.push_back("only " + std::to_string(image.size()) +
                           " bytes: too short for a header, a title and a body");
        return problems;
    }
    if (image.size() > MAX_IMAGE_BYTES)
        problems.push_back(std::to_string(image.size()) + " bytes; an image holds at most 65536");

    size_t words = read_le16(&image[HEADER_WORD_COUNT]);
    size_t covered_end = 4 + 2 * words;
    if (words == 0) {
        problems.push_back(at(2, "word_count is 0"));
        return problems;
    }
    if (covered_end > image.size()) {
        problems.push_back(at(2, "word_count " + std::to_string(words) + " covers up to offset " +
                                     std::to_string(covered_end) + ", past the image's end at " +
                                     std::to_string(image.size())));
        return problems;
    }

    size_t title_nul = 7;
    while (title_nul < covered_end && image[title_nul] != 0) ++title_nul;
    if (title_nul == covered_end) {
        problems.push_back("the title has no NUL inside the covered region");
        return problems;
    }
    for (size_t i = 7; i < title_nul; ++i)
        if (image[i] == 0x0A && !(i > 7 && (image[i - 1] == CODE_ATTR || image[i - 1] == CODE_COLOR)))
            problems.push_back(at(i, "LF in the title"));
    check_text(image, 7, title_nul, "title", problems);

    size_t body_nul = title_nul + 1;
    while (body_nul < covered_end && image[body_nul] != 0) ++body_nul;
    if (body_nul == covered_end) {
        problems.push_back("the body has no NUL inside the covered region");
        return problems;
    }
    check_text(image, title_nul + 1, body_nul, "body", problems);

    size_t expected_end = body_nul + 1 + ((body_nul + 1 - 4) % 2);
    if (covered_end != expected_end)
        problems.push_back(at(2, "word_count " + std::to_string(words) + " ends the covered region at offset " +
                                     std::to_string(covered_end) + ", not at " + std::to_string(expected_end) +
                                     " after the body's NUL"));
    else if (expected_end == body_nul + 2 && image[body_nul + 1] != 0)
        problems.push_back(at(body_nul + 1, "the pad byte is " + hex2(image[body_nul + 1]) + ", not 0x00"));
    if (image.size() > covered_end)
        problems.push_back(at(covered_end, std::to_string(image.size() - covered_end) +
                                               " bytes follow the covered region"));
    return problems;
}

}  // namespace selfdoc
