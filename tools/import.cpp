/*
 * Implements the helpers both importers share: finding where a file's own content ends (its SAUCE
 * record and end-of-file mark), telling ANSI art from plain text, vetting bytes against what the
 * viewer reads as codes, making the title's CP437 bytes, and joining body lines into a checked
 * image. read_sauce runs first, and its content_end bounds both read_end and import_kind's scan.
 * Problems are collected in `problems` rather than thrown. finish_import builds nothing once any
 * problem has been recorded.
 */
#include "tools/import.h"

#include <algorithm>
#include <cstring>

#include "charset/cp437.h"
#include "document/image_format.h"
#include "platform/key_codes.h"
#include "tools/image.h"
#include "tools/source.h"

namespace selfdoc {

namespace {

// Offsets within the 128-byte record, counted from its "SAUCE00". The comment block before the
// record is "COMNT" plus 64 bytes per comment line.
constexpr size_t SAUCE_BYTES = 128;
constexpr size_t SAUCE_TITLE_AT = 7, SAUCE_TITLE_BYTES = 35;
constexpr size_t SAUCE_DATA_TYPE_AT = 94, SAUCE_FILE_TYPE_AT = 95, SAUCE_COMMENTS_AT = 104, SAUCE_FLAGS_AT = 105;
constexpr uint8_t SAUCE_ICE_COLOURS = 0x01;
constexpr size_t COMMENT_LINE_BYTES = 64;
constexpr uint8_t SAUCE_CHARACTER = 1;                      // DataType: character-based art
constexpr uint8_t SAUCE_ANSI = 1, SAUCE_ANSIMATION = 2;     // its FileTypes that hold escapes
// Black on light grey: the title bar, and the search match on any text.
constexpr uint8_t IMPORTED_STATUS_ATTR = 0x70, IMPORTED_HIGHLIGHT_ATTR = 0x70;

}  // namespace

Sauce read_sauce(const std::vector<uint8_t>& bytes)
{
    Sauce s;
    s.content_end = bytes.size();
    // Too short to hold a record, so content_end stays at the whole file.
    if (bytes.size() < SAUCE_BYTES) return s;
    size_t at = bytes.size() - SAUCE_BYTES;
    if (std::memcmp(bytes.data() + at, "SAUCE00", 7) != 0) return s;
    s.present = true;
    const uint8_t* title = bytes.data() + at + SAUCE_TITLE_AT;
    size_t len = SAUCE_TITLE_BYTES;
    while (len > 0 && (title[len - 1] == ' ' || title[len - 1] == 0)) --len;
    s.title.assign(title, title + len);
    s.data_type = bytes[at + SAUCE_DATA_TYPE_AT];
    s.file_type = bytes[at + SAUCE_FILE_TYPE_AT];
    s.ice_colours = bytes[at + SAUCE_FLAGS_AT] & SAUCE_ICE_COLOURS;
    // With 2 comment lines the block is 5 + 2 × 64 = 133 bytes. It is skipped only when it fits
    // before the record and starts with "COMNT"; otherwise content ends at the record itself.
    size_t comments = 5 + COMMENT_LINE_BYTES * bytes[at + SAUCE_COMMENTS_AT];
    if (bytes[at + SAUCE_COMMENTS_AT] > 0 && at >= comments &&
        std::memcmp(bytes.data() + at - comments, "COMNT", 5) == 0)
        at -= comments;
    // Only one 0x1A directly before the record or comment block is dropped.
    if (at > 0 && bytes[at - 1] == END_OF_FILE_MARK) --at;
    s.content_end = at;
    return s;
}

size_t read_end(const std::vector<uint8_t>& bytes, const Sauce& sauce)
{
    // std::find yields content_end when there is no mark, so that is returned.
    const uint8_t* at = std::find(bytes.data(), bytes.data() + sauce.content_end, END_OF_FILE_MARK);
    return size_t(at - bytes.data());
}

ImportKind import_kind(const std::vector<uint8_t>& bytes)
{
    Sauce sauce = read_sauce(bytes);
    if (sauce.present && sauce.data_type == SAUCE_CHARACTER &&
        (sauce.file_type == SAUCE_ANSI || sauce.file_type == SAUCE_ANSIMATION))
        return ImportKind::ansi;
    // Fallback scan for ESC [ inside the content. The i + 1 bound keeps bytes[i + 1] in range.
    for (size_t i = 0; i + 1 < sauce.content_end; ++i)
        if (bytes[i] == CHAR_ESC && bytes[i + 1] == '[') return ImportKind::ansi;
    return ImportKind::text;
}

bool is_utf8(const uint8_t* bytes, size_t n)
{
    for (size_t i = 0; i < n;) {
        char32_t c;
        size_t len = utf8_decode(reinterpret_cast<const char*>(bytes) + i, n - i, &c);
        // A zero length from utf8_decode means an invalid sequence. Empty input counts as UTF-8.
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string refused_byte(uint8_t b)
{
    switch (b) {
    case 0x00: return "a NUL byte would end the document early";
    case CODE_ATTR:
    case CODE_COLOR: return "the viewer reads this byte as a code, not as its glyph";
    case 0x09: return "the viewer reads this byte as a TAB, not as its glyph";
    case 0x0A: return "the viewer reads this byte as a line end, not as its glyph";
    default: return "";
    }
}

std::string stand_in(uint8_t& b)
{
    // Only the two code bytes have a replacement; for any other byte `by` is 0, b is left alone
    // and the note is empty.
    uint8_t by = b == CODE_ATTR ? 0xE9 : b == CODE_COLOR ? 0x08 : 0;
    if (by == 0) return "";
    std::string note;
    utf8_append(note, CP437_TO_UNICODE[b]);
    note += " (0x" + hex_byte(b) + "), a code to the viewer; ";
    utf8_append(note, CP437_TO_UNICODE[by]);
    b = by;
    return note + " stands in for it";
}

std::string import_title(const std::optional<std::string>& title, const std::string& fallback,
                         const std::string& file, Problems& problems)
{
    std::string out;
    auto refuse = [&](const std::string& what) {
        problems.add(file, title ? "--title: " + what : what + "; give one with --title");
    };
    // The SAUCE title is used only when no --title is given; its CP437 bytes skip decoding but
    // still meet the byte check below.
    if (!title && !fallback.empty()) {
        out = fallback;
    } else {
        // When the name has no '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole
        // name is used.
        std::string text = title ? *title : file.substr(file.find_last_of('/') + 1);
        for (size_t i = 0; i < text.size();) {
            char32_t c;
            size_t n = utf8_decode(text.data() + i, text.size() - i, &c);
            if (n == 0) {
                refuse(title ? "not valid UTF-8" : "the file's name is not valid UTF-8");
                return "";
            }
            i += n;
            // ASCII maps to itself; any other code point goes through unicode_to_cp437, where a
            // negative result means no CP437 form.
            int b = c < 0x80 ? int(c) : unicode_to_cp437(c);
            if (c < 0x20 || b < 0) {
                refuse((title ? "" : "the file's name: ") + describe(c) +
                       (c < 0x20 ? " cannot stand in a title" : " has no CP437 form"));
                return "";
            }
            out += char(b);
        }
    }
    for (char c : out) {
        std::string why = refused_byte(uint8_t(c));
        if (!why.empty()) {
            refuse("the title holds the byte 0x" + hex_byte(uint8_t(c)) + ": " + why);
            return "";
        }
    }
    // An over-wide title is recorded but still returned; finish_import then builds nothing because
    // a problem exists.
    if (out.size() > SCREEN_COLS)
        refuse("the title takes " + std::to_string(out.size()) + " cells; at most 80 fit on the status row");
    return out;
}

std::string finish_import(uint8_t text_attr, const std::string& title, const std::vector<std::string>& lines,
                          bool final_lf, const std::vector<size_t>& origin, const std::string& file,
                          Problems& problems)
{
    if (!problems.empty()) return "";
    std::string body;
    // The image holds 7 header bytes, title, NUL, body, NUL and a pad byte
    // at most, so title + body can take 65,527 bytes.
    const size_t room = MAX_IMAGE_BYTES - 9;
    // The size is checked after each line, LF included, so origin[i] names the line that crosses
    // the limit. For example, a 27-byte title with a body reaching 65,501 bytes gives 65,528,
    // which is over the 65,527 room.
    for (size_t i = 0; i < lines.size(); ++i) {
        body += lines[i];
        if (i + 1 < lines.size() || final_lf) body += '\n';
        if (title.size() + body.size() > room) {
            problems.add(file, origin[i], 1, "the document passes 65536 bytes here, more than a document image holds");
            return "";
        }
    }
    std::vector<uint8_t> image = build_image(text_attr, IMPORTED_STATUS_ATTR, IMPORTED_HIGHLIGHT_ATTR, title, body);
    // check_image then applies the remaining rules, such as line widths and code parameters, to
    // the built image.
    check_image(image, file, problems);
    return problems.empty() ? dump_source(image) : "";
}

}  // namespace selfdoc
