// The viewer on the virtual PC with random keys, on any image the checks
// accept. The virtual PC throws on a read outside the image (uncaught here,
// so it ends the run as a crash); a cell written outside the 80x25 screen
// lands in the other video segment's cells, which must stay untouched.
//
// Input: one byte (bit 7: monochrome, bits 0-6: the number of keys), the
// keys one byte each, the three attributes, the title up to a NUL, then the
// body up to a NUL or the end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/key_codes.h"
#include "platform/vpc/virtual_pc.h"
#include "tools/image.h"

namespace {

const uint8_t SHIFT = 0x01;

const vpc::Key NAMED_KEYS[] = {
    {KEY_CODE_UP},         {KEY_CODE_DOWN},         {KEY_CODE_UP, SHIFT},    {KEY_CODE_DOWN, SHIFT},
    {KEY_CODE_PAGE_UP},    {KEY_CODE_PAGE_DOWN},    {KEY_CODE_HOME},         {KEY_CODE_END},
    {KEY_CODE_LEFT},       {KEY_CODE_RIGHT},        {KEY_CODE_INSERT},       {KEY_CODE_DELETE},
    {KEY_CODE_BACKSPACE},  {KEY_CODE_ENTER},        {KEY_CODE_CTRL_Q},       {KEY_CODE_CTRL_X},
    {KEY_CODE_ESC},        {KEY_CODE_TAB},          {KEY_CODE_F1},           {KEY_CODE_INSERT, 0x80},
};
const size_t NAMED = sizeof NAMED_KEYS / sizeof NAMED_KEYS[0];

// A printable character stands for itself (S, C, H, P, letters to search
// for); any other byte picks a named key.
vpc::Key key_of(uint8_t b)
{
    if (b >= 0x20 && b < 0x7F) return {b};
    return NAMED_KEYS[b % NAMED];
}

// The bytes up to the next NUL or the end, moving `pos` past the NUL.
std::string part(const uint8_t* data, size_t size, size_t& pos)
{
    size_t begin = pos;
    while (pos < size && data[pos] != 0) ++pos;
    std::string s(reinterpret_cast<const char*>(data) + begin, pos - begin);
    if (pos < size) ++pos;
    return s;
}

bool all_zero(const vpc::Cells& cells)
{
    for (uint8_t c : cells)
        if (c) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    vpc::RunOptions options;
    options.display = (data[0] & 0x80) ? vpc::DISPLAY_80X25_MONO : vpc::DISPLAY_80X25_COLOUR;
    size_t key_count = data[0] & 0x7F, pos = 1;
    if (size < pos + key_count + 3) return 0;
    std::vector<vpc::Key> keys;
    for (size_t i = 0; i < key_count; ++i) keys.push_back(key_of(data[pos++]));
    uint8_t text = data[pos], status = data[pos + 1], highlight = data[pos + 2];
    pos += 3;
    std::string title = part(data, size, pos);
    std::string body = part(data, size, pos);

    // Every image the checks accept is the one build_image makes of its parts.
    std::vector<uint8_t> image = selfdoc::build_image(text, status, highlight, title, body);
    selfdoc::Problems problems;
    selfdoc::check_image(image, "f", problems);
    if (!problems.empty()) return 0;

    vpc::Outcome out = vpc::run(image, keys, options);
    if (!all_zero(options.monochrome() ? out.colour : out.mono)) std::abort();
    if (out.cursor_position != vpc::USER_CURSOR_POSITION && out.exit_status) std::abort();
    return 0;
}
