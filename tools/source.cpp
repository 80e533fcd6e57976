#include "tools/source.h"

#include "charset/cp437.h"
#include "document/image_format.h"
#include "tools/image.h"
#include "tools/problems.h"

namespace selfdoc {

namespace {

const char* const FIELDS[] = {"title", "text", "status", "highlight"};
constexpr int FIELD_COUNT = 4;

struct Where {
    size_t line, column;
};

int hex_digit(char32_t c)
{
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    return -1;
}

// Two hex digits and nothing else, or -1.
int parse_hex2(const std::u32string& s)
{
    if (s.size() != 2 || hex_digit(s[0]) < 0 || hex_digit(s[1]) < 0) return -1;
    return hex_digit(s[0]) * 16 + hex_digit(s[1]);
}

std::string narrow(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s) utf8_append(out, c);
    return out;
}

class SourceReader {
public:
    SourceReader(const std::string& file, Problems& problems) : file_(file), problems_(problems) {}

    void error(size_t line, size_t column, const std::string& what) { problems_.add(file_, line, column, what); }

    // Decodes one source line; reports the first malformed byte.
    bool decode(const std::string& raw, size_t line, size_t first_column, std::u32string& out)
    {
        out.clear();
        for (size_t i = 0; i < raw.size();) {
            char32_t c;
            size_t n = utf8_decode(raw.data() + i, raw.size() - i, &c);
            if (n == 0) {
                error(line, first_column + out.size(),
                      "byte 0x" + hex_byte(static_cast<unsigned char>(raw[i])) + " is not valid UTF-8");
                return false;
            }
            out += c;
            i += n;
        }
        return true;
    }

    // Translates one line of title or body text into image bytes, appending
    // them to `out` and the source place of each to `where`.
    void translate(const std::string& raw, size_t line, size_t first_column, const char* what, std::string& out,
                   std::vector<Where>& where)
    {
        std::u32string chars;
        if (!decode(raw, line, first_column, chars)) return;
        int cells = 0;
        size_t over_column = 0;
        auto emit = [&](uint8_t b, size_t column, int width) {
            out += static_cast<char>(b);
            where.push_back({line, column});
            cells += width;
            if (cells > SCREEN_COLS && over_column == 0) over_column = column;
        };
        for (size_t k = 0; k < chars.size(); ++k) {
            char32_t c = chars[k];
            size_t column = first_column + k;
            if (c == '\t') {
                emit(0x09, column, TAB_WIDTH);
            } else if (c != '{') {
                character(c, line, column, emit);
            } else if (k + 1 < chars.size() && chars[k + 1] == '{') {
                emit('{', column, 1);
                ++k;
            } else {
                size_t close = chars.find('}', k + 1);
                if (close == std::u32string::npos) {
                    error(line, column, "'{' begins markup that is not closed on this line; write {{ for a '{'");
                    return;
                }
                markup(chars.substr(k + 1, close - k - 1), line, column, emit);
                k = close;
            }
        }
        if (over_column)
            error(line, over_column,
                  std::string(what) + " takes " + std::to_string(cells) + " cells; at most 80 fit on the screen");
    }

private:
    template <typename Emit>
    void character(char32_t c, size_t line, size_t column, Emit& emit)
    {
        int b = unicode_to_cp437(c);
        if (b < 0)
            error(line, column, describe(c) + " has no CP437 form; write a byte as {xHH}");
        else if (b == CODE_ATTR || b == CODE_COLOR || b == 0x09 || b == 0x0A)
            // The viewer reads these bytes as a code, a TAB or a line end,
            // never as their glyphs.
            error(line, column,
                  describe(c) + " is byte 0x" + hex_byte(unsigned(b)) + ", which the viewer never shows as this glyph");
        else
            emit(static_cast<uint8_t>(b), column, 1);
    }

    template <typename Emit>
    void markup(const std::u32string& inner, size_t line, size_t column, Emit& emit)
    {
        std::string shown = "{" + escaped(narrow(inner)) + "}";
        size_t blank = inner.find(' ');
        std::u32string word = inner.substr(0, blank);
        if (word == U"attr" || word == U"color") {
            size_t arg = blank == std::u32string::npos ? inner.size() : inner.find_first_not_of(' ', blank);
            if (arg == std::u32string::npos) arg = inner.size();
            int p = parse_hex2(inner.substr(arg));
            if (p < 0) {
                error(line, column, shown + " needs two hex digits, as in {" + narrow(word) + " 9E}");
            } else if (p == 0x00 || p == 0x0A) {
                error(line, column, shown + ": a code's parameter can be neither 00 nor 0A");
            } else {
                emit(word == U"attr" ? CODE_ATTR : CODE_COLOR, column, 0);
                emit(static_cast<uint8_t>(p), column, 0);
            }
            return;
        }
        if (!inner.empty() && inner[0] == 'x') {
            int b = parse_hex2(inner.substr(1));
            if (b < 0)
                error(line, column, shown + " needs two hex digits, as in {x0D}");
            else if (b == 0x00)
                error(line, column, shown + ": a NUL would end the text early");
            else if (b == 0x0A)
                error(line, column, shown + ": an LF ends a line; start a new line instead");
            else if (b == CODE_ATTR || b == CODE_COLOR)
                error(line, column, shown + " is a code byte; write {attr HH} or {color HH}");
            else
                emit(static_cast<uint8_t>(b), column, b == 0x09 ? TAB_WIDTH : 1);
            return;
        }
        error(line, column, "unknown markup " + shown + "; use {attr HH}, {color HH}, {xHH} or {{");
    }

    const std::string& file_;
    Problems& problems_;
};

// Line and column (in characters) of byte `offset` of `text`.
Where place_of(const std::string& text, size_t offset)
{
    Where w{1, 1};
    for (size_t i = 0; i < offset;) {
        if (text[i] == '\n') {
            ++w.line, w.column = 1, ++i;
            continue;
        }
        char32_t c;
        size_t n = utf8_decode(text.data() + i, text.size() - i, &c);
        i += n ? n : 1;
        ++w.column;
    }
    return w;
}

// What a source text says, as it is read: the header's fields, then the
// title and body bytes with the source place of each byte.
struct Source {
    bool seen[FIELD_COUNT] = {};
    int attrs[FIELD_COUNT] = {};
    std::string title, body;
    std::vector<Where> title_where, body_where;
};

// One header line that holds a colon: a field name and its value.
void read_field(const std::string& raw, size_t colon, size_t line, SourceReader& reader, Source& src)
{
    int field = -1;
    for (int f = 0; f < FIELD_COUNT; ++f)
        if (raw.compare(0, colon, FIELDS[f]) == 0 && colon == std::string(FIELDS[f]).size()) field = f;
    if (field < 0) {
        reader.error(line, 1, "unknown header field '" + escaped(raw.substr(0, colon)) +
                                  "'; the fields are title, text, status and highlight");
        return;
    }
    if (src.seen[field]) {
        reader.error(line, 1, std::string("the field '") + FIELDS[field] + "' is given twice");
        return;
    }
    src.seen[field] = true;
    size_t value = colon + 1;
    if (field == 0) {
        // The title starts after one blank, so leading blanks can be kept.
        if (value < raw.size() && raw[value] == ' ') ++value;
        reader.translate(raw.substr(value), line, value + 1, "the title", src.title, src.title_where);
        return;
    }
    while (value < raw.size() && raw[value] == ' ') ++value;
    size_t end = raw.find_last_not_of(' ');
    std::string text = raw.substr(value, end == std::string::npos || end < value ? 0 : end + 1 - value);
    std::u32string v;
    reader.decode(text, line, value + 1, v);
    src.attrs[field] = parse_hex2(v);
    if (src.attrs[field] < 0)
        reader.error(line, value + 1, std::string("'") + FIELDS[field] +
                                          "' needs an attribute of two hex digits, such as 1F, not '" +
                                          escaped(text) + "'");
}

// The header: one field a line up to the "---" line. Leaves `pos` and `line`
// at the body's first line; false when there is no "---" line.
bool read_header(const std::string& text, size_t& pos, size_t& line, SourceReader& reader, Source& src)
{
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        std::string raw = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (raw == "---") {
            for (int f = 0; f < FIELD_COUNT; ++f)
                if (!src.seen[f]) reader.error(line, 1, std::string("the header lacks the field '") + FIELDS[f] + "'");
            ++line;
            return true;
        }
        size_t colon = raw.find(':');
        if (colon == std::string::npos)
            reader.error(line, 1, "expected a header field such as 'text: 1F', or the '---' line that ends the header");
        else
            read_field(raw, colon, line, reader, src);
        ++line;
    }
    reader.error(line, 1, "the header has no '---' line; the body follows that line");
    return false;
}

// The body: the rest of the file, verbatim; each newline is an LF.
void read_body(const std::string& text, size_t pos, size_t line, SourceReader& reader, Source& src)
{
    if (pos > text.size()) return;  // the "---" line ends the file: no body line at all
    for (;; ++line) {
        size_t eol = text.find('\n', pos);
        bool has_lf = eol != std::string::npos;
        if (!has_lf) eol = text.size();
        reader.translate(text.substr(pos, eol - pos), line, 1, "this line", src.body, src.body_where);
        if (!has_lf) return;
        src.body += '\n';
        src.body_where.push_back({line, eol - pos + 1});
        pos = eol + 1;
    }
}

// The whole image, pad byte included, must stay within 65,536 bytes:
// 4 + title + body + 5 rounded up to even, so title + body <= 65,527. The
// message points at the first byte too many, in the title or the body.
void check_size(const Source& src, SourceReader& reader)
{
    const size_t room = MAX_IMAGE_BYTES - 9;
    if (src.title.size() + src.body.size() <= room) return;
    Where w = room < src.title.size() ? src.title_where[room] : src.body_where[room - src.title.size()];
    reader.error(w.line, w.column, "the image passes 65536 bytes here; a document image holds at most that");
}

}  // namespace

std::vector<uint8_t> build_from_source(const std::string& file_text, const std::string& file, Problems& problems)
{
    // A byte-order mark some editors write is no part of the text.
    const std::string bom = "\xEF\xBB\xBF";
    const std::string text = file_text.compare(0, bom.size(), bom) == 0 ? file_text.substr(bom.size()) : file_text;
    SourceReader reader(file, problems);
    size_t cr = text.find('\r');
    if (cr != std::string::npos) {
        Where w = place_of(text, cr);
        reader.error(w.line, w.column, "carriage return (CR): save the file with LF line ends; write {x0D} for a CR byte");
        return {};
    }
    size_t errors_before = problems.lines.size();
    Source src;
    size_t pos = 0, line = 1;
    if (!read_header(text, pos, line, reader, src)) return {};
    read_body(text, pos, line, reader, src);
    check_size(src, reader);
    if (problems.lines.size() != errors_before) return {};
    return build_image(uint8_t(src.attrs[1]), uint8_t(src.attrs[2]), uint8_t(src.attrs[3]), src.title, src.body);
}

namespace {

// Source text for the bytes [begin, end) of a title or body.
void dump_text(const std::vector<uint8_t>& image, size_t begin, size_t end, std::string& out)
{
    for (size_t i = begin; i < end; ++i) {
        uint8_t b = image[i];
        bool line_end = i + 1 == end || image[i + 1] == 0x0A;
        if (b == CODE_ATTR || b == CODE_COLOR) {
            out += (b == CODE_ATTR ? "{attr " : "{color ") + hex_byte(image[i + 1]) + "}";
            ++i;
        } else if (b == 0x0A) {
            out += '\n';
        } else if (b == '{') {
            out += "{{";
        } else if (b == 0x0D || ((b == ' ' || b == '\t') && line_end)) {
            // A CR is more likely a stray line end than a note glyph; a
            // blank at the end of a line would not survive most editors.
            out += "{x" + hex_byte(b) + "}";
        } else if (b == '\t') {
            out += '\t';
        } else {
            utf8_append(out, CP437_TO_UNICODE[b]);
        }
    }
}

}  // namespace

std::string dump_source(const std::vector<uint8_t>& image)
{
    ImageLayout l = image_layout(image);
    std::string out = l.title_len ? "title: " : "title:";
    dump_text(image, l.title_pos, l.title_pos + l.title_len, out);
    out += "\ntext: " + hex_byte(l.text_attr) + "\nstatus: " + hex_byte(l.status_attr) +
           "\nhighlight: " + hex_byte(l.highlight_attr) + "\n---\n";
    dump_text(image, l.body_pos, l.body_pos + l.body_len, out);
    return out;
}

}  // namespace selfdoc
