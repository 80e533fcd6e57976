// Plain text to a document: decoding, refusals, folding of wide lines.
#include <cstring>

#include "charset/cp437.h"
#include "document/image_format.h"
#include "tools/import.h"

namespace selfdoc {

namespace {

constexpr uint8_t TEXT_ATTR = 0x1F;  // bright white on blue
constexpr uint8_t FORM_FEED = 0x0C;
constexpr size_t TAB_STOPS = 8;  // a PC's console has a tab stop every 8 columns

bool is_gap(char b) { return b == ' '; }

int cells(const std::string& s) { return int(s.size()); }

// One input line, its TABs already blanks, as lines of at most SCREEN_COLS
// cells. Blanks separate words; a fold drops the blanks it falls on and repeats the line's
// indentation, unless the next word would then not fit. Only a word wider
// than the screen is cut, into lines of 80 cells from the start of a line.
std::vector<std::string> fold_line(const std::string& line)
{
    if (cells(line) <= SCREEN_COLS) return {line};
    size_t first_word = 0;
    while (first_word < line.size() && is_gap(line[first_word])) ++first_word;
    const std::string indent = line.substr(0, first_word);

    std::vector<std::string> out;
    std::string cur;
    bool has_word = false;
    size_t pos = 0;
    while (pos < line.size()) {
        size_t word_at = pos;
        while (word_at < line.size() && is_gap(line[word_at])) ++word_at;
        size_t word_end = word_at;
        while (word_end < line.size() && !is_gap(line[word_end])) ++word_end;
        std::string gap = line.substr(pos, word_at - pos), word = line.substr(word_at, word_end - word_at);
        pos = word_end;
        if (word.empty()) {
            // Blanks at the end of the line: keep those that fit.
            for (char b : gap)
                if (cells(cur) + cells(std::string(1, b)) <= SCREEN_COLS) cur += b;
            break;
        }
        if (cells(cur + gap + word) <= SCREEN_COLS) {
            cur += gap + word;
            has_word = true;
            continue;
        }
        if (has_word) {
            out.push_back(cur);
            cur = cells(indent + word) <= SCREEN_COLS ? indent : "";
        } else if (cells(gap + word) > SCREEN_COLS && int(word.size()) <= SCREEN_COLS) {
            cur = "";  // an indentation too deep for the first word
        } else {
            cur = cells(gap) < SCREEN_COLS ? gap : "";
        }
        // A word wider than what is left is cut into lines of their own.
        size_t from = 0;
        while (cells(cur) + (word.size() - from) > size_t(SCREEN_COLS)) {
            size_t fits = size_t(SCREEN_COLS - cells(cur));
            out.push_back(cur + word.substr(from, fits));
            from += fits;
            cur = "";
        }
        word.erase(0, from);
        cur += word;
        has_word = true;
    }
    out.push_back(cur);
    return out;
}

}  // namespace

std::string import_text(const std::vector<uint8_t>& bytes, const std::string& file,
                        const std::optional<std::string>& title, Problems& problems, Problems& warnings)
{
    Sauce sauce = read_sauce(bytes);
    size_t begin = 0, end = read_end(bytes, sauce);
    if (end - begin >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0) begin = 3;
    const bool utf8 = is_utf8(bytes.data() + begin, end - begin);

    // Decode into lines of CP437 bytes. Bytes below 0x80 mean the same in
    // both encodings: a control byte is the glyph a PC shows for it.
    std::vector<std::string> lines(1);
    bool final_lf = false;
    size_t line = 1, column = 1;
    for (size_t i = begin; i < end; ++column) {
        uint8_t b = bytes[i];
        final_lf = b == '\n';
        if (b == '\n') {
            lines.emplace_back();
            ++line, column = 0, ++i;
            continue;
        }
        if (b == '\r' && i + 1 < end && bytes[i + 1] == '\n') {
            ++i;
            continue;
        }
        // A TAB moves to the next tab stop, as on a PC's console, where
        // the viewer would show 8 blanks wherever it stands; a form feed
        // starting a page is not part of the line.
        if (b == '\t') {
            lines.back().resize((lines.back().size() / TAB_STOPS + 1) * TAB_STOPS, ' ');
            ++i;
            continue;
        }
        if (b == FORM_FEED && lines.back().empty()) {
            ++i;
            continue;
        }
        int out = b;
        if (utf8 && b >= 0x80) {
            char32_t c;
            i += utf8_decode(reinterpret_cast<const char*>(bytes.data()) + i, end - i, &c);
            out = unicode_to_cp437(c);
            if (out < 0) {
                problems.add(file, line, column, describe(c) + " has no CP437 form");
                continue;
            }
        } else {
            ++i;
        }
        uint8_t glyph = uint8_t(out);
        std::string note = stand_in(glyph);
        if (!note.empty()) warnings.add(file, line, column, "warning: the text shows " + note);
        std::string why = refused_byte(glyph);
        if (!why.empty())
            problems.add(file, line, column, "byte 0x" + hex_byte(glyph) + ": " + why);
        else
            lines.back() += char(glyph);
    }
    if (final_lf) lines.pop_back();

    std::vector<std::string> folded;
    std::vector<size_t> origin;
    for (size_t n = 0; n < lines.size(); ++n)
        for (std::string& piece : fold_line(lines[n])) {
            folded.push_back(piece);
            origin.push_back(n + 1);
        }
    std::string title_bytes = import_title(title, sauce.title, file, problems);
    return finish_import(TEXT_ATTR, title_bytes, folded, final_lf, origin, file, problems);
}

}  // namespace selfdoc
