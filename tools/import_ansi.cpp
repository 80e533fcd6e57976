// ANSI art to a document: libvterm draws the art on an 80-column screen, and
// each row of cells becomes a body line with attribute codes.
#include <vterm.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "charset/cp437.h"
#include "document/image_format.h"
#include "tools/import.h"
#include "tools/pc_palette.h"

namespace selfdoc {

namespace {

constexpr uint8_t ART_DEFAULT_ATTR = 0x07;  // light grey on black, the PC's and ANSI's default

// Bytes that DOS's console acts on instead of drawing their glyphs: bell,
// backspace, TAB, line feed, carriage return, escape.
bool is_console_control(uint8_t b)
{
    return b == 0x07 || b == 0x08 || b == 0x09 || b == 0x0A || b == 0x0D || b == 0x1B;
}

// The art as UTF-8 for the terminal: each drawable byte of CP437 art as the
// glyph the PC shows for it, so every one survives the terminal and maps back
// to its byte. Art that is UTF-8 throughout (made for today's terminals, as
// no CP437 art with bytes above 0x7F is likely to be) keeps its characters.
std::string art_as_utf8(const std::vector<uint8_t>& bytes, size_t end)
{
    const bool utf8 = is_utf8(bytes.data(), end);
    std::string out;
    for (size_t i = 0; i < end; ++i) {
        if (is_console_control(bytes[i]) || (utf8 && bytes[i] >= 0x80))
            out += char(bytes[i]);
        else
            utf8_append(out, CP437_TO_UNICODE[bytes[i]]);
    }
    return out;
}

// libvterm 0.1 writes past its own array when an escape sequence has more
// than 16 parameters, so such a file is refused before libvterm sees it.
// This only counts the parameter separators (';' and ':') from an ESC to
// the next final byte (0x40-0x7E other than '['), whatever lies between, so
// that no sequence libvterm could read as one slips through.
constexpr int MOST_PARAMETERS = 16;

size_t overlong_sequence(const std::vector<uint8_t>& bytes, size_t end)
{
    for (size_t i = 0; i < end; ++i) {
        if (bytes[i] != 0x1B) continue;
        int separators = 0;
        for (size_t k = i + 1; k < end && bytes[k] != 0x1B; ++k) {
            uint8_t b = bytes[k];
            if (b >= 0x40 && b <= 0x7E && b != '[') break;
            if ((b == ';' || b == ':') && ++separators >= MOST_PARAMETERS) return i;
        }
    }
    return end;
}

// The PC colour (0-15) of a cell's colour. ANSI numbers red 1, green 2,
// blue 4; the PC numbers red 4, green 2, blue 1. Colours beyond the first 16
// take the nearest PC colour.
uint8_t pc_colour(const VTermScreen* screen, VTermColor c, uint8_t default_colour)
{
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return default_colour;
    if (VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 16) {
        uint8_t a = c.indexed.idx;
        return uint8_t((a & 0x0A) | (a & 1) << 2 | (a & 4) >> 2);
    }
    vterm_screen_convert_color_to_rgb(screen, &c);
    uint8_t best = 0;
    long best_distance = -1;
    for (uint8_t p = 0; p < 16; ++p) {
        uint32_t rgb = PC_PALETTE[p];
        long dr = c.rgb.red - long(rgb >> 16), dg = c.rgb.green - long(rgb >> 8 & 0xFF), db = c.rgb.blue - long(rgb & 0xFF);
        long d = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || d < best_distance) best = p, best_distance = d;
    }
    return best;
}

// The PC attribute of a cell: reverse swaps the colours, bold brightens the
// foreground, and blink sets bit 7, which makes the cell blink as DOS sets
// up the display. With iCE colours blink means a bright background instead.
// Bit 7 is the only way to a bright background, and the viewer never turns
// blinking off, so a bright background takes its dim colour, steady being
// closer to the art than blinking; `dimmed` tells when it did.
uint8_t cell_attr(const VTermScreen* screen, const VTermScreenCell& cell, bool ice_colours, bool& dimmed)
{
    uint8_t fg = pc_colour(screen, cell.fg, ART_DEFAULT_ATTR & 0x0F);
    uint8_t bg = pc_colour(screen, cell.bg, ART_DEFAULT_ATTR >> 4);
    if (cell.attrs.reverse) std::swap(fg, bg);
    if (cell.attrs.bold) fg |= 0x08;
    bool blink = cell.attrs.blink && !ice_colours;
    dimmed = (bg & 0x08) || (cell.attrs.blink && ice_colours);
    return uint8_t((blink ? 0x80 : 0) | (bg & 0x07) << 4 | fg);
}

// Appends the codes that make `attr` the current attribute. A code's
// parameter can be neither 00 nor 0A, so those two take another way.
void set_attr(std::string& line, uint8_t attr)
{
    if (attr == 0x00) {
        line += char(CODE_COLOR), line += char(0xFE);
    } else if (attr == 0x0A) {
        line += char(CODE_ATTR), line += char(0x1A);    // light green on blue,
        line += char(CODE_COLOR), line += char(0x20);   // then the background black
    } else {
        line += char(CODE_ATTR), line += char(attr);
    }
}

// libvterm speaks the language of VT100 and xterm; ANSI art was drawn for
// DOS's ANSI.SYS, which knows far fewer sequences and gives some of them
// another meaning: ESC[s and ESC[u save and restore the cursor's place but
// not the colours (libvterm takes ESC[s for setting margins, which homes the
// cursor, and its ESC 7 saves the colours too), ESC[2J also homes the
// cursor, and ESC[=7h / ESC[=7l turn the wrap at column 80 on and off. So
// the art goes through libvterm's parser first, and each piece it
// finds is passed on to the screen as it is, as the VT100 sequence with
// ANSI.SYS's effect, or not at all when ANSI.SYS ignores it. (Passing only
// these also keeps libvterm 0.1 away from its own faults: a repeat, ESC[b,
// before any character never ends.)
void send(VTerm* screen_vt, const std::string& s) { vterm_input_write(screen_vt, s.data(), s.size()); }

// The screen the relay draws on, and what ANSI.SYS keeps beside it.
struct Drawing {
    VTerm* vt;
    bool wraps_at_once;    // as DOS, not as a terminal (see dos_wrap)
    bool wrap = true;      // ESC[=7h and ESC[=7l
    VTermPos saved{0, 0};  // ESC[s: a place on the screen only, not the colours
};

VTermPos cursor(const Drawing& d)
{
    VTermPos at;
    vterm_state_get_cursorpos(vterm_obtain_state(d.vt), &at);
    return at;
}

// The final bytes of the plain sequences ANSI.SYS acts on: cursor up, down,
// forward, back, position (twice), erase display, erase line, colours, save,
// restore.
const char ANSI_SYS_COMMANDS[] = "ABCDHfJKmsu";

void new_line(Drawing& d);

// The parser hands over all the text left; this takes it up to the next
// control byte, as libvterm's own screen does. Where DOS wraps at once, a
// character written in column 80 moves the cursor to the next row, which a
// terminal does only at the next character.
int relay_text(const char* bytes, size_t len, void* drawing)
{
    Drawing& d = *static_cast<Drawing*>(drawing);
    size_t n = 0;
    while (n < len && uint8_t(bytes[n]) >= 0x20 && bytes[n] != 0x7F) ++n;
    if (!d.wraps_at_once || !d.wrap) {
        vterm_input_write(d.vt, bytes, n);
        return int(n);
    }
    for (size_t from = 0; from < n;) {
        int room = SCREEN_COLS - cursor(d).col, chars = 0;
        size_t to = from;
        while (to < n && (chars < room || (uint8_t(bytes[to]) & 0xC0) == 0x80))
            chars += (uint8_t(bytes[to++]) & 0xC0) != 0x80;  // UTF-8 continuation bytes are no characters
        vterm_input_write(d.vt, bytes + from, to - from);
        if (chars == room) new_line(d);
        from = to;
    }
    return int(n);
}

// DOS's console starts the next row at column 1 on a line feed, with or
// without a carriage return before it. A row that scrolls in at the bottom
// is blank in 07, where libvterm would fill it with the current background:
// the pen is saved with the cursor (ESC 7), reset for the scroll and
// restored (ESC 8), which puts the cursor back on the bottom row.
void new_line(Drawing& d)
{
    send(d.vt, cursor(d).row == SCREEN_ROWS - 1 ? "\x1b" "7\x1b[m\n\x1b" "8\r" : "\r\n");
}

int relay_control(unsigned char c, void* drawing)
{
    Drawing& d = *static_cast<Drawing*>(drawing);
    if (c == 0x0A)
        new_line(d);
    else if (is_console_control(c))
        send(d.vt, std::string(1, char(c)));
    return 1;
}

// ESC followed by anything but '[' means nothing to ANSI.SYS.
int relay_escape(const char*, size_t, void*) { return 1; }

int relay_csi(const char* leader, const long args[], int argc, const char* intermed, char command, void* drawing)
{
    Drawing& d = *static_cast<Drawing*>(drawing);
    VTerm* vt = d.vt;
    std::string lead = leader ? leader : "";
    if (intermed && *intermed) return 1;
    if ((lead == "=" || lead == "?") && argc == 1 && CSI_ARG(args[0]) == 7 && (command == 'h' || command == 'l')) {
        send(vt, std::string("\x1b[?7") + command);
        d.wrap = command == 'h';
        return 1;
    }
    if (!lead.empty() || !std::strchr(ANSI_SYS_COMMANDS, command)) return 1;
    if (command == 's') {
        d.saved = cursor(d);
        return 1;
    }
    if (command == 'u') {
        send(vt, "\x1b[" + std::to_string(d.saved.row + 1) + ";" + std::to_string(d.saved.col + 1) + "H");
        return 1;
    }
    std::string s = "\x1b[";
    for (int i = 0; i < argc; ++i) {
        if (i > 0) s += CSI_ARG_HAS_MORE(args[i - 1]) ? ':' : ';';
        if (!CSI_ARG_IS_MISSING(args[i])) s += std::to_string(CSI_ARG(args[i]));
    }
    send(vt, s + command);
    if (command == 'J' && argc == 1 && CSI_ARG(args[0]) == 2) send(vt, "\x1b[H");
    return 1;
}

// Whether a row filled to column 80 wraps at once, as on DOS, so that a line
// end right after it ends an empty row; or, as in a terminal, only at the
// next character. Art drawn on DOS is cut into short lines that rely on
// this and move the cursor up or to a place to go on; art made for
// terminals has full lines ending in CR LF, no SAUCE record and no such
// moves (ESC[A, ESC[H, ESC[f, ESC[u).
bool dos_wrap(const std::vector<uint8_t>& bytes, size_t end, const Sauce& sauce)
{
    if (sauce.present) return true;
    for (size_t i = 0; i + 1 < end; ++i) {
        if (bytes[i] != 0x1B || bytes[i + 1] != '[') continue;
        size_t k = i + 2;
        while (k < end && bytes[k] >= 0x20 && bytes[k] <= 0x3F) ++k;
        if (k < end && bytes[k] != 0 && std::strchr("AHfu", bytes[k])) return true;
    }
    return false;
}

const VTermParserCallbacks ANSI_SYS_RELAY = {relay_text, relay_control, relay_escape, relay_csi,
                                            nullptr, nullptr, nullptr};

// The art's rows turned into body lines, each as it leaves the screen, so
// that memory holds no more than a document can.
struct ArtLines {
    const VTermScreen* screen;
    bool ice_colours;
    const std::string& file;
    Problems &problems, &warnings;
    std::vector<std::string> lines;
    std::vector<size_t> origin;  // the art's row of each line, from 1
    size_t rows = 0;             // rows taken so far
    size_t bytes = 0;            // of `lines` with their LFs
    size_t blank_rows = 0;       // taken but not in `lines` yet: the art may end with them
    size_t dimmed_cells = 0;
    VTermPos first_dimmed{0, 0};

    ArtLines(const VTermScreen* s, bool ice, const std::string& f, Problems& p, Problems& w)
        : screen(s), ice_colours(ice), file(f), problems(p), warnings(w)
    {
    }
    // Past what a document holds, blank rows at the end counted too: art
    // that scrolls so far is refused, as drawing on would take long.
    bool full() const { return bytes + blank_rows > MAX_IMAGE_BYTES; }

    // Each row as a line: its characters and, where the attribute changes,
    // a code. Blank cells in the default attribute at the end of a row are
    // left out; the viewer clears the page to them.
    void take(const VTermScreenCell* row)
    {
        const size_t r = rows++;
        std::string line;
        size_t kept = 0;  // bytes of `line` up to its last cell that is not a blank in 07
        uint8_t attr = ART_DEFAULT_ATTR;
        for (int c = 0; c < SCREEN_COLS; ++c) {
            const VTermScreenCell& cell = row[c];
            char32_t u = cell.chars[0] ? cell.chars[0] : U' ';
            int b = unicode_to_cp437(u);
            uint8_t glyph = b < 0 ? ' ' : uint8_t(b);
            std::string note = stand_in(glyph);
            if (!note.empty()) warnings.add(file, r + 1, size_t(c) + 1, "warning: the art's cell shows " + note);
            std::string why = b < 0 ? describe(u) + " has no CP437 form" : refused_byte(glyph);
            if (!why.empty()) {
                problems.add(file, r + 1, size_t(c) + 1,
                             "the art's cell shows " + (b < 0 ? why : "0x" + hex_byte(glyph) + ": " + why));
                glyph = ' ';
            }
            bool dimmed;
            uint8_t a = cell_attr(screen, cell, ice_colours, dimmed);
            if (dimmed && dimmed_cells++ == 0) first_dimmed = VTermPos{int(r), c};
            if (a != attr) set_attr(line, a), attr = a;
            line += char(glyph);
            if (glyph != ' ' || a != ART_DEFAULT_ATTR) kept = line.size();
        }
        line.resize(kept);
        if (line.empty()) {
            ++blank_rows;
            return;
        }
        keep_blank_rows(r);
        add(line, r + 1);
    }

    // The blank rows before row `next` (from 0) as lines.
    void keep_blank_rows(size_t next)
    {
        for (; blank_rows > 0; --blank_rows) add("", next - blank_rows + 1);
    }

    void add(const std::string& line, size_t row)
    {
        lines.push_back(line);
        origin.push_back(row);
        bytes += line.size() + 1;
    }
};

int take_scrolled_row(int, const VTermScreenCell* cells, void* art_lines)
{
    static_cast<ArtLines*>(art_lines)->take(cells);
    return 1;
}

}  // namespace

std::string import_ansi(const std::vector<uint8_t>& bytes, const std::string& file,
                        const std::optional<std::string>& title, Problems& problems, Problems& warnings)
{
    Sauce sauce = read_sauce(bytes);
    size_t art_end = read_end(bytes, sauce);
    size_t overlong = overlong_sequence(bytes, art_end);
    if (overlong < art_end) {
        problems.add(file, "offset " + std::to_string(overlong) +
                               ": an escape sequence with more than 16 parameters, which no ANSI art needs");
        return "";
    }

    // The art is drawn on a screen as high as the PC's, so that it scrolls
    // and its cursor moves are clamped as on the PC; rows scrolled off the
    // top become lines in order.
    std::unique_ptr<VTerm, void (*)(VTerm*)> vt(vterm_new(SCREEN_ROWS, SCREEN_COLS), vterm_free);
    vterm_set_utf8(vt.get(), 1);
    VTermScreen* screen = vterm_obtain_screen(vt.get());
    ArtLines art(screen, sauce.ice_colours, file, problems, warnings);
    VTermScreenCallbacks callbacks{};
    callbacks.sb_pushline = take_scrolled_row;
    vterm_screen_set_callbacks(screen, &callbacks, &art);
    vterm_screen_reset(screen, 1);
    std::unique_ptr<VTerm, void (*)(VTerm*)> relay(vterm_new(SCREEN_ROWS, SCREEN_COLS), vterm_free);
    vterm_set_utf8(relay.get(), 1);
    Drawing drawing{vt.get(), dos_wrap(bytes, art_end, sauce)};
    vterm_parser_set_callbacks(relay.get(), &ANSI_SYS_RELAY, &drawing);

    // Drawn a piece at a time, whole characters each, until the lines pass
    // what a document holds; finish_import then says where.
    const std::string text = art_as_utf8(bytes, art_end);
    const size_t PIECE = 4096;
    for (size_t from = 0; from < text.size() && !art.full();) {
        size_t to = std::min(text.size(), from + PIECE);
        while (to < text.size() && (uint8_t(text[to]) & 0xC0) == 0x80) ++to;
        vterm_input_write(relay.get(), text.data() + from, to - from);
        from = to;
    }
    std::vector<VTermScreenCell> row(SCREEN_COLS);
    for (int r = 0; r < SCREEN_ROWS && !art.full(); ++r) {
        for (int c = 0; c < SCREEN_COLS; ++c) vterm_screen_get_cell(screen, VTermPos{r, c}, &row[size_t(c)]);
        art.take(row.data());
    }
    if (art.full()) art.keep_blank_rows(art.rows);
    if (art.dimmed_cells > 0)
        warnings.add(file, size_t(art.first_dimmed.row) + 1, size_t(art.first_dimmed.col) + 1,
                     "warning: " + std::to_string(art.dimmed_cells) +
                         (art.dimmed_cells == 1 ? " cell from here on has" : " cells from here on have") +
                         " a bright background, which a document cannot show steadily; the dim one stands in");

    std::string title_bytes = import_title(title, sauce.title, file, problems);
    return finish_import(ART_DEFAULT_ATTR, title_bytes, art.lines, false, art.origin, file, problems);
}

}  // namespace selfdoc
