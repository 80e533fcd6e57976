// selfdoc html in a real browser: headless Chromium loads the page, and a
// probe script added to a copy of it reads back the text shown, the computed
// colours of known cells and where the title bar stands.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/selfdoc_cli.h"

namespace {

// Over a page long (the lines arrive while the viewer scrolls), a blinking
// cell on black, characters HTML must escape, a TAB, glyphs outside ASCII and
// a colour change partway along a line.
const std::string SOURCE = [] {
    // The header colours the title in runs: attribute 74 draws "Web" red on grey and 70 draws the
    // rest black on grey. Text is 1F, status 70 and highlight 4E, and "---" ends the header.
    std::string s = "title: {attr 74}Web{attr 70} page ■ test\ntext: 1F\nstatus: 70\nhighlight: 4E\n---\n";
    // The probe checks cells by column: "Blink" starts at 0 under 8E, "&" is at column 6 and "r"
    // of "red" at 16. That is 5 + 1 for "Blink ", then "& " and "<plain> ", so the last lands on 6
    // + 2 + 8 = 16.
    s += "{attr 8E}Blink{attr 1F} & <plain> {color 1C}red ░▒▓ é↓\n";
    // The probe reads the cell at column 4 of this row, which lies among the blanks the TAB turns
    // into, and expects the text colours there.
    s += "a\tb\n";
    for (int i = 2; i < 40; ++i) s += "Line " + std::to_string(i) + "\n";
    return s;  // ends with an LF, so the last line (40) is empty
}();

// The text of a whole row: blanks to column 80.
std::string padded(const std::string& utf8_text)
{
    // Counts code points, not bytes, because UTF-8 continuation bytes (10xxxxxx) are skipped. For
    // example, "é↓" is 5 bytes but counts 2. Callers pass at most 80 characters.
    int count = 0;
    for (unsigned char c : utf8_text) count += (c & 0xC0) != 0x80;
    return utf8_text + std::string(80 - count, ' ');
}

// Reads results as "key<TAB>value" lines from the probe's <pre>.
const char PROBE[] = R"(<script>
(function () {
  const out = [];
  const put = (key, value) => out.push(key + '\t' + value);
  const text = document.getElementById('text'), title = document.getElementById('title');
  const lines = text.innerText.split('\n');
  put('lines', lines.length);
  lines.forEach((line, i) => put('line ' + i, line));
  put('title', title.innerText);
  // The element that shows character `col` of line `line` of `pre`.
  function cell(pre, line, col) {
    let l = 0, c = 0;
    const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode())
      for (const ch of n.data) {
        if (ch === '\n') { ++l; c = 0; continue; }
        if (l === line && c === col) return n.parentElement;
        ++c;
      }
    return null;
  }
  for (const [name, pre, line, col] of [
      ['blink', text, 0, 0], ['ampersand', text, 0, 6], ['red', text, 0, 16], ['row end', text, 0, 79],
      ['tab', text, 1, 4], ['last line', text, 39, 0], ['title', title, 0, 0], ['title page', title, 0, 4]]) {
    const e = cell(pre, line, col);
    const s = e && getComputedStyle(e);
    put('cell ' + name, s ? s.color + ' on ' + s.backgroundColor + ' ' + s.animationName : 'missing');
  }
  put('font', getComputedStyle(text).fontFamily);
  // Every line takes the same width: each glyph one cell of the monospace font.
  const widths = [0];
  for (const node of text.childNodes)
    if (node.nodeType === Node.TEXT_NODE) widths.push(0);
    else widths[widths.length - 1] += node.getBoundingClientRect().width;
  put('line widths', [Math.min(...widths), Math.max(...widths), title.firstElementChild.getBoundingClientRect().width,
                      title.getBoundingClientRect().width].map(w => w.toFixed(1)).join(' '));
  const bar = () => title.getBoundingClientRect();
  const at_bottom = () => Math.abs(bar().bottom - window.innerHeight) < 1;
  put('bar at bottom', at_bottom());
  window.scrollTo(0, document.documentElement.scrollHeight);
  put('scrolled', window.scrollY > 0);
  put('bar at bottom scrolled', at_bottom());
  put('last line above bar', text.lastElementChild.getBoundingClientRect().bottom <= bar().top + 0.5);
  const probe = document.createElement('pre');
  probe.id = 'probe';
  probe.textContent = '\n' + out.join('\n') + '\n';
  document.body.appendChild(probe);
})();
</script>
)";

// Undoes the entities the serialized DOM uses in text. "&amp;" comes last so that "&amp;lt;"
// becomes "&lt;" and not "<". Each search resumes after the inserted text, so a replacement is
// never scanned again.
std::string unescape(std::string s)
{
    const std::pair<std::string, std::string> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", "\u00A0"}, {"&quot;", "\""}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    return s;
}

// Every file lives in the fixture's scratch directory `dir`, and each test writes its source there
// and runs selfdoc inside it.
class Html : public SelfdocCli {
protected:
    // Loads the page with the probe in headless Chromium; the probe's results
    // by key.
    std::map<std::string, std::string> probe(const std::string& page)
    {
        std::string html = page;
        // The probe goes before the last closing body tag, so the #text and #title elements
        // already exist when it runs.
        size_t end = html.rfind("</body>");
        EXPECT_NE(end, std::string::npos);
        html.insert(end, PROBE);
        std::ofstream(dir + "/probe.html", std::ios::binary) << html;
        // Chromium keeps its crash reports and settings under HOME whatever
        // its user data directory: HOME is the scratch directory too.
        std::string command = "HOME='" + dir + "' XDG_CONFIG_HOME='" + dir + "/config' XDG_CACHE_HOME='" + dir +
                              "/cache' timeout 120 '" CHROMIUM "' --headless --no-sandbox --disable-gpu --disable-quic"
                              " --no-first-run --disable-background-networking --disable-component-update"
                              " --disable-sync --user-data-dir='" + dir + "/profile' --window-size=1000,600"
                              " --dump-dom 'file://" + dir + "/probe.html' >'" + dir + "/dom.html' 2>'" +
                              dir + "/chromium.err'";
        // --dump-dom writes the DOM to stdout after the page's scripts have run, and that output
        // is sent to dom.html. The timeout turns a hung browser into a non-zero status, which the
        // check below reports with Chromium's stderr.
        int raw = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << read_text(dir + "/chromium.err");
        std::string dom = read_text(dir + "/dom.html");
        std::map<std::string, std::string> results;
        // Takes the first closing pre tag after the probe's opening tag, since the probe holds
        // text only.
        size_t from = dom.find("<pre id=\"probe\">"), to = dom.find("</pre>", from);
        if (from == std::string::npos || to == std::string::npos) {
            ADD_FAILURE() << "the probe left no results:\n" << dom.substr(0, 2000);
            return results;
        }
        // The DOM is serialized with escaped text, so it is unescaped before splitting. Parsing
        // starts after the first LF, which skips the opening tag, and lines without a TAB are
        // ignored.
        std::string body = unescape(dom.substr(from, to - from));
        size_t line_start = body.find('\n') + 1;
        // Only lines that end in an LF are read. The probe adds a trailing LF, so its last
        // key/value pair is kept too.
        for (size_t nl; (nl = body.find('\n', line_start)) != std::string::npos; line_start = nl + 1) {
            std::string line = body.substr(line_start, nl - line_start);
            size_t tab = line.find('\t');
            if (tab != std::string::npos) results[line.substr(0, tab)] = line.substr(tab + 1);
        }
        return results;
    }
};

TEST_F(Html, ChromiumShowsEveryLineInItsColoursWithTheTitleBarAtTheBottom)
{
    std::ofstream(dir + "/doc.sdoc", std::ios::binary) << SOURCE;
    CliResult r = selfdoc("html doc.sdoc -o page.html");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string page = read_text(dir + "/page.html");
    // The page must stand alone. The probe script is added only to the copy, so "<script" in the
    // published page itself counts as a failure.
    for (const char* outside : {"http:", "https:", "src=", "href", "url(", "@import", "<link", "<script"})
        EXPECT_EQ(page.find(outside), std::string::npos) << "the page refers to something outside: " << outside;

    std::map<std::string, std::string> seen = probe(page);
    ASSERT_EQ(seen["lines"], "41");
    // Attribute tags leave no text behind. HTML-special characters and non-ASCII glyphs read back
    // as written, and each row is padded with blanks to 80 columns.
    EXPECT_EQ(seen["line 0"], padded("Blink & <plain> red ░▒▓ é↓"));
    EXPECT_EQ(seen["line 1"], padded("a        b"));
    for (int i = 2; i < 40; ++i) EXPECT_EQ(seen["line " + std::to_string(i)], padded("Line " + std::to_string(i)));
    // The empty line left by the source's final LF still shows as a full row of 80 blanks.
    EXPECT_EQ(seen["line 40"], std::string(80, ' '));
    EXPECT_EQ(seen["title"], padded("Web page ■ test"));

    // These are the colours exactly as getComputedStyle reports them, in "rgb(r, g, b)" form.
    const std::string WHITE = "rgb(255, 255, 255)", BLUE = "rgb(0, 0, 170)", YELLOW = "rgb(255, 255, 85)",
                      BLACK = "rgb(0, 0, 0)", LIGHT_RED = "rgb(255, 85, 85)", RED = "rgb(170, 0, 0)",
                      GREY = "rgb(170, 170, 170)";
    // Only 8E, whose background nibble has bit 3 set, shows yellow on black with the animation
    // "blink". Column 79 of row 0 lies past the text and still carries 1F.
    const std::pair<const char*, std::string> cells[] = {
        {"cell blink", YELLOW + " on " + BLACK + " blink"},
        {"cell ampersand", WHITE + " on " + BLUE + " none"},
        {"cell red", LIGHT_RED + " on " + BLUE + " none"},
        {"cell row end", WHITE + " on " + BLUE + " none"},  // cleared in the text attribute
        {"cell tab", WHITE + " on " + BLUE + " none"},
        {"cell last line", WHITE + " on " + BLUE + " none"},
        {"cell title", RED + " on " + GREY + " none"},
        {"cell title page", BLACK + " on " + GREY + " none"},
    };
    for (const auto& [cell, expected] : cells) EXPECT_EQ(seen[cell], expected) << cell;

    // Shortest line, longest line, the title's first run, the title bar.
    std::istringstream widths(seen["line widths"]);
    // Each line width is the sum of the element widths between newline text nodes. title_run > 0
    // rules out every width being 0, which would make the equality checks pass trivially.
    double shortest = 0, longest = 0, title_run = 0, bar = 0;
    widths >> shortest >> longest >> title_run >> bar;
    EXPECT_GT(title_run, 0);
    EXPECT_EQ(shortest, longest);
    EXPECT_EQ(longest, bar);
    const std::string font = seen["font"];
    // The last entry of the font list must be the generic " monospace". Without a comma the whole
    // list is compared and fails.
    EXPECT_EQ(font.substr(font.rfind(',') + 1), " monospace") << font;
    // The window is 600 pixels tall and 41 rows are taller, so the page scrolls. The bar must stay
    // flush with the viewport bottom before and after the scroll, with the last line above it.
    EXPECT_EQ(seen["bar at bottom"], "true");
    EXPECT_EQ(seen["scrolled"], "true");
    EXPECT_EQ(seen["bar at bottom scrolled"], "true");
    EXPECT_EQ(seen["last line above bar"], "true");
}

// The text lines of a page as written, tags dropped, without a browser.
std::vector<std::string> page_lines(const std::string& page)
{
    // Reads the raw page without a browser, so the opening tag must match exactly. Every tag is
    // dropped and entities are left as they are, which plain "line N" text does not need.
    const std::string open = "<pre class=\"screen\" id=\"text\">";
    size_t from = page.find(open) + open.size(), to = page.find("</pre>", from);
    std::string text;
    bool in_tag = false;
    for (char c : page.substr(from, to - from)) {
        if (c == '<') in_tag = true;
        else if (c == '>') in_tag = false;
        else if (!in_tag) text += c;
    }
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    // The piece after the last LF is kept even when it is empty. A page that ended its text with
    // an LF would therefore show one line too many.
    lines.push_back(text.substr(start));
    return lines;
}

TEST_F(Html, EveryLineOnceAroundTheLengthOfOnePage)
{
    // 1 and 2 are the smallest documents, 23 to 25 lie around the length of one page, and 49 spans
    // two pages.
    for (int count : {1, 2, 23, 24, 25, 49}) {
        SCOPED_TRACE(count);
        std::string body;
        std::vector<std::string> expected;
        for (int i = 0; i < count; ++i) {
            std::string line = "line " + std::to_string(i);
            body += (i ? "\n" : "") + line;
            expected.push_back(padded(line));
        }
        std::ofstream(dir + "/doc.sdoc", std::ios::binary)
            << "title: t\ntext: 1F\nstatus: 70\nhighlight: 70\n---\n" << body;  // no LF after the last line
        CliResult r = selfdoc("html doc.sdoc -o page.html");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(page_lines(read_text(dir + "/page.html")), expected);
    }
}

TEST_F(Html, RefusesWhatItCannotReadAndWritesNothing)
{
    // This header has no highlight line, unlike the other sources, and the case below expects
    // status 1 with a message naming the file.
    std::ofstream(dir + "/bad.sdoc", std::ios::binary) << "title: x\ntext: 1F\nstatus: 70\n---\nbody\n";
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"html bad.sdoc -o page.html", 1, "bad.sdoc:"},
        {"html missing.sdoc -o page.html", 1, "missing.sdoc"},
        {"html bad.sdoc", 2, "html needs an output file"},
        {"html -o page.html", 2, "html needs a document file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        CliResult r = selfdoc(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(exists("page.html"));
    }
}

}  // namespace
