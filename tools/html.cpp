#include "tools/html.h"

#include <algorithm>

#include "charset/cp437.h"
#include "document/image_format.h"
#include "platform/key_codes.h"
#include "platform/vpc/virtual_pc.h"
#include "tools/image.h"
#include "tools/pc_palette.h"

namespace selfdoc {

namespace {

constexpr size_t ROW_BYTES = 2 * SCREEN_COLS;

std::vector<uint8_t> screen_row(const vpc::Cells& screen, int row)
{
    return std::vector<uint8_t>(screen.begin() + row * ROW_BYTES, screen.begin() + (row + 1) * ROW_BYTES);
}

const char HEX[] = "0123456789abcdef";

// PC colour i as CSS writes it, "#aa5500".
std::string css_colour(int i)
{
    std::string s = "#";
    for (int shift = 20; shift >= 0; shift -= 4) s += HEX[PC_PALETTE[i] >> shift & 0xF];
    return s;
}

void append_glyph(std::string& out, uint8_t byte)
{
    char32_t c = CP437_TO_UNICODE[byte];
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else utf8_append(out, c);
}

// A row of cells as spans, one per run of cells with the same attribute.
// Attribute bit 7 is blink, as DOS sets up the display.
std::string row_html(const std::vector<uint8_t>& row)
{
    std::string out;
    for (size_t i = 0; i < row.size();) {
        uint8_t attr = row[i + 1];
        out += std::string("<span class=\"f") + HEX[attr & 0x0F] + " b" + HEX[(attr >> 4) & 0x07] +
               (attr & 0x80 ? " k" : "") + "\">";
        for (; i < row.size() && row[i + 1] == attr; i += 2) append_glyph(out, row[i]);
        out += "</span>";
    }
    return out;
}

std::string page_title(const std::vector<uint8_t>& title_bar)
{
    std::string text;
    for (size_t i = 0; i < title_bar.size(); i += 2) append_glyph(text, title_bar[i]);
    size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

}  // namespace

DocumentCells document_cells(const std::vector<uint8_t>& image, const std::string& file, Problems& problems)
{
    ImageLayout layout = image_layout(image);
    const uint8_t* body = image.data() + layout.body_pos;
    size_t lines = std::count(body, body + layout.body_len, 0x0A) + 1;
    size_t downs = lines > PAGE_ROWS ? lines - PAGE_ROWS : 0;

    // The first key is taken on the first page; each later one after a Down
    // has brought one more line onto the bottom row of the page.
    DocumentCells cells;
    auto take = [&](const vpc::Cells& screen) {
        if (cells.title_bar.empty()) {
            cells.title_bar = screen_row(screen, STATUS_ROW);
            for (size_t row = 0; row < std::min<size_t>(lines, PAGE_ROWS); ++row)
                cells.lines.push_back(screen_row(screen, static_cast<int>(row)));
        } else {
            cells.lines.push_back(screen_row(screen, PAGE_ROWS - 1));
        }
    };
    vpc::RunOptions options;
    options.on_key_read = take;
    vpc::Outcome out = vpc::run(image, std::vector<vpc::Key>(downs, vpc::Key{KEY_CODE_DOWN}), options);
    if (out.exit_status) {
        problems.add(file, "the viewer ended before showing the document");
        return {};
    }
    take(out.screen());
    return cells;
}

std::string document_html(const DocumentCells& cells)
{
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width\">\n<title>";
    std::string title = page_title(cells.title_bar);
    html += title.empty() ? "selfdoc document" : title;
    html +=
        "</title>\n<style>\n"
        "html { background: #000000; }\n"
        "body { margin: 0; }\n"
        ".screen { margin: 0 auto; width: 80ch; white-space: pre; font-size: 16px; line-height: 1.25;\n"
        "          font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", \"Courier New\", monospace; }\n"
        // Each run of cells fills its whole line box, so backgrounds meet
        // between rows as on a text screen.
        ".screen span { display: inline-block; vertical-align: top; }\n"
        "#text { padding-bottom: 1.25em; }\n"  // the last line clears the title bar
        "#title { position: fixed; bottom: 0; left: 0; right: 0; }\n"
        // A VGA screen shows a blinking character for 32 frames and hides it for
        // 32 (70 frames a second).
        ".k { animation: blink 0.914s step-end infinite; }\n"
        "@keyframes blink { 50% { color: transparent; } }\n"
        "@media (prefers-reduced-motion: reduce) { .k { animation: none; } }\n";
    for (int i = 0; i < 16; ++i) html += std::string(".f") + HEX[i] + " { color: " + css_colour(i) + "; }\n";
    for (int i = 0; i < 8; ++i) html += std::string(".b") + HEX[i] + " { background: " + css_colour(i) + "; }\n";
    html += "</style>\n</head>\n<body>\n<pre class=\"screen\" id=\"text\">";
    for (size_t i = 0; i < cells.lines.size(); ++i) {
        if (i) html += "\n";
        html += row_html(cells.lines[i]);
    }
    html += "</pre>\n<pre class=\"screen\" id=\"title\">" + row_html(cells.title_bar) + "</pre>\n</body>\n</html>\n";
    return html;
}

}  // namespace selfdoc
