// The terminal viewer in a real terminal: tmux panes of a fixed size, keys
// sent as a reader types them, the screen read back with its colours.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "document/image_format.h"
#include "tmux_pane.h"
#include "tools/image.h"

namespace fs = std::filesystem;
using term_test::Cell;
using term_test::Pane;
using term_test::run_command;
using term_test::ScratchDir;
using term_test::shell_quote;

namespace {

// ANSI colour numbers as tmux reports them (PC blue is ANSI 4, PC red 1).
const int BLACK = 0, RED = 1, GREEN = 2, BROWN = 3, BLUE = 4, GREY = 7, BRIGHT_GREEN = 10, BRIGHT_YELLOW = 11,
          BRIGHT_WHITE = 15;

const uint8_t TEXT_ATTR = 0x1F;       // bright white on blue
const uint8_t STATUS_ATTR = 0x70;     // black on grey
const uint8_t HIGHLIGHT_ATTR = 0x2E;  // bright yellow on green

const char* const TITLE = "Fixture title";

// 60 numbered lines, so the last page starts at line 37. Line 3 holds CP437
// glyphs, line 4 a CODE_ATTR to yellow on red and back, line 5 a blinking
// attribute, line 6 the glyphs of control bytes (arrows), a TAB and a form
// feed, line 7 a carriage return.
std::string fixture_body()
{
    std::string body;
    for (int k = 0; k < 60; ++k) {
        char number[24];
        std::snprintf(number, sizeof number, "Line %02d", k);
        body += number;
        if (k == 3) body += " glyphs \x85\xFE\xC9";
        if (k == 4) body += " \x01\x4E" "red\x02\xFF back";
        if (k == 5) body += " \x01\x9A" "blink";
        if (k == 6) body += " \x1B\x19\tpage\x0C";
        if (k == 7) body += " over\rprint";
        body += "\n";
    }
    return body;
}

// What lp gets: the body in UTF-8 without its code pairs, each LF followed
// by CR, glyphs as the screen shows them (also a CR within a line), a TAB
// as its 8 blanks.
std::string printed_body(const std::string& body)
{
    const std::map<char, std::string> glyphs = {
        {'\x85', "\u00E0"}, {'\xFE', "\u25A0"}, {'\xC9', "\u2554"}, {'\x1B', "\u2190"},
        {'\x19', "\u2193"}, {'\t', "        "},   {'\n', "\n\r"},   {'\r', "\u266A"},
        {'\xCD', "\u2550"},
    };
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == 0x01 || body[i] == 0x02) {
            ++i;
            continue;
        }
        auto glyph = glyphs.find(body[i]);
        out += glyph == glyphs.end() ? std::string(1, body[i]) : glyph->second;
    }
    return out;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the pane shows before the viewer starts: the reader's own screen,
// which must come back exactly on leaving.
const char* const USER_SCREEN_SCRIPT = "printf 'alpha\\nbeta\\n> '\n";
const int USER_CURSOR_X = 2, USER_CURSOR_Y = 2;
// The pane's title once the program has ended.
const char* const ENDED_TITLE = "selfdoc-test-ended";

// The stand-ins for lp: one that records what it is given in "printed",
// one that first notes its start in "started" and reads nothing until the
// test makes "release", one that fails at once.
enum class Lp { none, recording, held_until_released, failing };

struct RunOptions {
    int width = 80;
    int height = 25;
    Lp lp = Lp::none;          // an lp on PATH
    bool recorded = false;     // all the program writes is kept in "output"
    std::string environment;   // assignments after TERM and the UTF-8 locale
    std::string redirection;   // added to the program's command line
    std::string term = "tmux-256color";
};

// One viewer run in its own pane and scratch directory. The script prints
// the user screen, runs the program with TERM, a UTF-8 locale and a PATH
// of the scratch bin directory only, then stores the exit status.
class ViewerRun {
public:
    ViewerRun(const std::string& program, const std::vector<std::string>& args, RunOptions options = {})
    {
        fs::create_directory(dir_ / "bin");
        if (options.lp != Lp::none) {
            std::ofstream lp(dir_ / "bin" / "lp");
            std::string record = "exec /bin/cat >> " + shell_quote((dir_ / "printed").string()) + "\n";
            lp << "#!/bin/sh\n";
            if (options.lp == Lp::failing) lp << "exit 1\n";
            if (options.lp == Lp::held_until_released)
                lp << ": > " << shell_quote((dir_ / "started").string()) << "\nwhile [ ! -e "
                   << shell_quote((dir_ / "release").string()) << " ]; do /bin/sleep 0.02; done\n";
            lp << record;
            lp.close();
            fs::permissions(dir_ / "bin" / "lp", fs::perms::owner_all);
        }
        std::string command = "/usr/bin/env PATH=" + shell_quote((dir_ / "bin").string()) +
                              " TERM=" + shell_quote(options.term) + " LANG=C.UTF-8 LC_ALL= " + options.environment + " " +
                              shell_quote(program);
        for (const std::string& a : args) command += " " + shell_quote(a);
        command += " " + options.redirection;
        // The script's shell waits with its stderr sent to /dev/null: its
        // "Terminated" after a signal must not land on the screen that the
        // program has just given back. The program gets the pane as stderr
        // in its own process (an inner sh that execs it).
        std::ofstream script(dir_ / "run.sh");
        // A recorded program starts once tmux records the pane's output.
        script << USER_SCREEN_SCRIPT << (options.recorded ? "stty -echo; read go; stty echo\n" : "")
               << "exec 3>&2 2>/dev/null\n"
               << "sh -c " << shell_quote("exec 2>&3 3>&-; exec " + command) << "\n"
               << "echo $? > " << shell_quote((dir_ / "status").string()) << "\n"
               << "printf '\\033]2;%s\\033\\\\' " << ENDED_TITLE << "\n"
               << "exec sleep 3600\n";
        script.close();
        pane = std::make_unique<Pane>((dir_ / "run.sh").string(), options.width, options.height);
        if (options.recorded) {
            pane->tmux("pipe-pane -t t -o " + shell_quote("cat >> " + shell_quote(path("output").string())));
            pane->keys({"Enter"});
        }
    }

    fs::path path(const std::string& name) const { return dir_ / name; }

    // The exit status, once the program has ended and tmux has taken in
    // everything it wrote; -1 if it never does. The script sets the pane's
    // title after the program ends: once tmux shows that title, it has
    // processed all the program's output before it.
    int status()
    {
        pane->wait_until([&] {
            return fs::exists(path("status")) && !read_file(path("status")).empty() &&
                   pane->tmux("display -p -t t '#{pane_title}'") == std::string(ENDED_TITLE) + "\n";
        });
        std::string s = read_file(path("status"));
        return s.empty() ? -1 : std::stoi(s);
    }

    bool ended() { return fs::exists(path("status")); }

    // All a recorded program wrote, once the script's title after its end
    // has been recorded too; "" if it never is.
    std::string recorded_output()
    {
        std::string sent;
        bool complete = pane->wait_until([&] {
            sent = read_file(path("output"));
            return sent.find(ENDED_TITLE) != std::string::npos;
        });
        return complete ? sent : "";
    }

    std::string row(int r)
    {
        std::vector<std::string> rows = pane->rows();
        return r < (int)rows.size() ? rows[r] : "";
    }

    bool wait_for_row(int r, const std::string& prefix)
    {
        return pane->wait_until([&] { return row(r).rfind(prefix, 0) == 0; });
    }

    Cell cell(int r, int c)
    {
        std::vector<term_test::StyledRow> rows = pane->styled_rows();
        if (r >= (int)rows.size() || c >= (int)rows[r].size()) return Cell{};
        return rows[r][c];
    }

    // The viewer's pid: the only child of the script's shell.
    int viewer_pid()
    {
        std::string shell = std::to_string(pane->shell_pid());
        std::string children = read_file("/proc/" + shell + "/task/" + shell + "/children");
        return children.empty() ? -1 : std::stoi(children);
    }

private:
    ScratchDir dir_{"selfdoc-term"};

public:
    std::unique_ptr<Pane> pane;  // ended before dir_ goes
};

// A fixture image file in a scratch directory, removed with the object.
class FixtureImage {
public:
    explicit FixtureImage(const std::vector<uint8_t>& bytes)
    {
        std::ofstream(path_, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    }
    const std::string& path() const { return path_; }

private:
    ScratchDir dir_{"selfdoc-image"};
    std::string path_ = (dir_ / "fixture.img").string();
};

std::vector<uint8_t> fixture_image()
{
    return selfdoc::build_image(TEXT_ATTR, STATUS_ATTR, HIGHLIGHT_ATTR, TITLE, fixture_body());
}

std::string line_label(int k)
{
    char label[24];
    std::snprintf(label, sizeof label, "Line %02d", k);
    return label;
}

bool same_colours(const Cell& cell, int fg, int bg) { return cell.fg == fg && cell.bg == bg; }

class TerminalViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        int status = 0;
        run_command("command -v tmux >/dev/null 2>&1", &status);
        ASSERT_EQ(status, 0) << "tmux is needed for these tests (Debian package tmux)";
    }

    // Starts the fixture viewer and waits for its first page, the title on
    // the bottom row.
    std::unique_ptr<ViewerRun> start(RunOptions options = {})
    {
        auto run = std::make_unique<ViewerRun>(FIXTURE_VIEWER, std::vector<std::string>{image.path()}, options);
        int bottom = options.height - 1;
        EXPECT_TRUE(run->wait_for_row(bottom, TITLE)) << "no title bar; row " << bottom << ": " << run->row(bottom);
        return run;
    }

    FixtureImage image{fixture_image()};
};

// ---- start-up and the first page ---------------------------------------------

// tmux-256color: every blank is sent in its colours. screen-256color in
// tmux: the ends of rows are cleared in the page colours (which tmux's
// capture leaves out), the page colours standing as the terminal's own.
TEST_F(TerminalViewer, ShowsTheFirstPageAndTheTitleInTheDocumentColours)
{
    for (const char* term : {"tmux-256color", "screen-256color"}) {
        RunOptions options;
        options.term = term;
        auto run = start(options);
        for (int r = 0; r < 24; ++r) EXPECT_EQ(run->row(r).substr(0, 7), line_label(r)) << term << " row " << r;
        EXPECT_EQ(run->row(24).substr(0, 13), TITLE) << term;
        EXPECT_EQ(run->row(3).substr(0, 23), "Line 03 glyphs \u00E0\u25A0\u2554") << term;

        bool ends_cleared = std::string(term) == "screen-256color";
        struct Expected {
            int row, col, fg, bg;
            bool blink;
            const char* what;
        };
        const Expected cells[] = {
            {0, 0, BRIGHT_WHITE, BLUE, false, "body text 0x1F"},
            {23, 79, BRIGHT_WHITE, BLUE, false, "blank body cell, last column"},
            {24, 0, BLACK, GREY, false, "title 0x70"},
            {24, 79, BLACK, GREY, false, "title row, last cell"},
            {4, 7, BRIGHT_WHITE, BLUE, false, "a blank between words"},
            {4, 8, BRIGHT_YELLOW, RED, false, "CODE_ATTR 0x4E: yellow on red"},
            {4, 11, BRIGHT_WHITE, BLUE, false, "CODE_COLOR 0xFF: back to the base"},
            {5, 8, BRIGHT_GREEN, BLUE, true, "CODE_ATTR 0x9A: bit 7 blinks"},
            {5, 12, BRIGHT_GREEN, BLUE, true, "the last cell that blinks"},
        };
        for (const Expected& e : cells) {
            if (ends_cleared && e.col == 79) continue;  // a row's end
            Cell cell = run->cell(e.row, e.col);
            EXPECT_TRUE(same_colours(cell, e.fg, e.bg))
                << term << ", " << e.what << ": got fg " << cell.fg << " bg " << cell.bg;
            EXPECT_EQ(cell.blink, e.blink) << term << ", " << e.what;
        }
        EXPECT_TRUE(run->pane->wait_until([&] { return !run->pane->cursor().visible; }))
            << term << ": the page shows no cursor";
    }
}

TEST_F(TerminalViewer, QuitKeysGiveBackThePaneAndTheCursor)
{
    for (const char* key : {"Escape", "q", "Q"}) {
        auto run = start();
        ASSERT_TRUE(run->pane->cursor().alternate_screen);
        run->pane->keys({key});
        EXPECT_EQ(run->status(), 0) << key;
        std::vector<std::string> rows = run->pane->rows();
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[0], "alpha") << key;
        EXPECT_EQ(rows[1], "beta") << key;
        EXPECT_EQ(rows[2], "> ") << key;
        for (size_t r = 3; r < rows.size(); ++r)
            EXPECT_EQ(rows[r].find_first_not_of(' '), std::string::npos) << key << " row " << r << ": " << rows[r];
        term_test::PaneCursor cursor = run->pane->cursor();
        EXPECT_EQ(cursor.x, USER_CURSOR_X) << key;
        EXPECT_EQ(cursor.y, USER_CURSOR_Y) << key;
        EXPECT_TRUE(cursor.visible) << key;
        EXPECT_FALSE(cursor.alternate_screen) << key;
    }
}

// The Linux console's own type: 8 colours, bright as bold.
TEST_F(TerminalViewer, LinuxConsoleShowsBrightColoursAsBold)
{
    RunOptions linux_console;
    linux_console.term = "linux";
    auto run = start(linux_console);
    struct Expected {
        int row, col, fg, bg;
        bool bold;
        const char* what;
    };
    const Expected cells[] = {
        {0, 0, GREY, BLUE, true, "bright white is bold grey"},
        {4, 7, GREY, BLUE, true, "a blank between words"},
        {24, 0, BLACK, GREY, false, "title 0x70"},
        {4, 8, BROWN, RED, true, "yellow is bold brown"},
        {4, 11, GREY, BLUE, true, "back to the base"},
        {5, 8, GREEN, BLUE, true, "bright green, blinking"},
    };
    for (const Expected& e : cells) {
        Cell cell = run->cell(e.row, e.col);
        EXPECT_TRUE(same_colours(cell, e.fg, e.bg)) << e.what << ": got fg " << cell.fg << " bg " << cell.bg;
        EXPECT_EQ(cell.bold, e.bold) << e.what;
    }
    EXPECT_TRUE(run->cell(5, 8).blink);
}

// xterm's alternate scroll mode, in which the mouse wheel sends Up and Down
// on the alternate screen, is on while the page is shown and off after it.
TEST_F(TerminalViewer, AlternateScrollModeIsOnOnlyWhileThePageIsShown)
{
    RunOptions options;
    options.recorded = true;
    auto run = start(options);
    run->pane->keys({"q"});
    EXPECT_EQ(run->status(), 0);
    std::string sent = run->recorded_output();
    const std::string on = "\x1b[?1007h", off = "\x1b[?1007l", page = TITLE;
    ASSERT_NE(sent.find(page), std::string::npos);
    EXPECT_LT(sent.find(on), sent.find(page)) << "on before the first page";
    EXPECT_EQ(sent.find(on), sent.rfind(on)) << "on once";
    EXPECT_NE(sent.rfind(off), std::string::npos) << "off on leaving";
    EXPECT_GT(sent.rfind(off), sent.rfind(page)) << "off after the last page";
    EXPECT_GT(sent.rfind(off), sent.rfind("\x1b[?1049l")) << "off once the user's screen is back";
}

// The glyphs follow the locale: Unicode where it is UTF-8; in ISO-8859-1
// (made with localedef) the characters it has, as its bytes (a grave 0xE0),
// and stand-ins for the rest (a square #, a box corner +, arrows < v); in
// the C locale ASCII alone. Never a byte 0x80-0x9F, which an 8-bit terminal
// takes as a control.
TEST_F(TerminalViewer, GlyphsFollowTheLocale)
{
    ScratchDir locales("selfdoc-locales");
    int status = 1;
    std::string made = run_command("localedef -i en_US -f ISO-8859-1 " +
                                       shell_quote((locales / "en_US.ISO-8859-1").string()) + " 2>&1",
                                   &status);
    ASSERT_EQ(status, 0) << "localedef: " << made;
    struct Case {
        std::string environment;
        std::string line_3, line_6;  // as written, in the locale's bytes
        unsigned char lowest_refused, highest_refused;  // no byte in this range is written (0, 0: any)
    };
    const Case cases[] = {
        {"LANG=C.UTF-8", "Line 03 glyphs \u00E0\u25A0\u2554", "Line 06 \u2190\u2193", 0, 0},
        {"LOCPATH=" + shell_quote(locales.path().string()) + " LANG=en_US.ISO-8859-1",
         "Line 03 glyphs \xE0#+", "Line 06 <v", 0x80, 0x9F},
        {"LANG=C", "Line 03 glyphs a#+", "Line 06 <v", 0x80, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        RunOptions options;
        options.recorded = true;
        options.environment = c.environment;
        auto run = start(options);
        run->pane->keys({"q"});
        EXPECT_EQ(run->status(), 0);
        std::string sent = run->recorded_output();
        EXPECT_NE(sent.find(c.line_3), std::string::npos);
        EXPECT_NE(sent.find(c.line_6), std::string::npos);
        size_t refused = 0;
        for (char ch : sent)
            if ((unsigned char)ch >= c.lowest_refused && (unsigned char)ch <= c.highest_refused) ++refused;
        if (c.lowest_refused > 0) {
            EXPECT_EQ(refused, 0u) << "bytes " << (int)c.lowest_refused << "-" << (int)c.highest_refused;
        }
    }
}

// Where the terminal has no alternate screen, the user's screen cannot come
// back: nothing of the document may stay under the shell's prompt.
TEST_F(TerminalViewer, WithoutAnAlternateScreenLeavingClearsTheScreen)
{
    for (const char* term : {"linux", "vt100"}) {
        RunOptions options;
        options.term = term;
        auto run = start(options);
        EXPECT_FALSE(run->pane->cursor().alternate_screen) << term;
        run->pane->keys({"q"});
        EXPECT_EQ(run->status(), 0) << term;
        std::vector<std::string> rows = run->pane->rows();
        for (size_t r = 0; r < rows.size(); ++r)
            EXPECT_EQ(rows[r].find_first_not_of(' '), std::string::npos) << term << " row " << r << ": " << rows[r];
        term_test::PaneCursor cursor = run->pane->cursor();
        EXPECT_EQ(cursor.x, 0) << term;
        EXPECT_EQ(cursor.y, 0) << term;
        EXPECT_TRUE(cursor.visible) << term;
    }
}

// Sizes one short of the smallest, 80x5, in width, in height, and in both.
struct TooSmall {
    int width, height;
};
const TooSmall TOO_SMALL[] = {{79, 4}, {79, 25}, {80, 4}};
const char* const TOO_SMALL_NOTICE = "Terminal too small: at least 80x5 needed";

// Refusals leave the user's screen as it was and say why on one line.
TEST_F(TerminalViewer, RefusesATerminalSmallerThan80x5)
{
    for (const TooSmall& size : TOO_SMALL) {
        RunOptions small;
        small.width = size.width;
        small.height = size.height;
        ViewerRun run(FIXTURE_VIEWER, {image.path()}, small);
        std::string said = std::to_string(size.width) + "x" + std::to_string(size.height);
        EXPECT_EQ(run.status(), 4) << said;
        EXPECT_EQ(run.row(0).substr(0, 5), "alpha") << said;
        EXPECT_EQ(run.row(1).substr(0, 4), "beta") << said;
        std::string message = run.row(2);
        EXPECT_EQ(message.rfind("> term_fixture_viewer: the terminal is " + said + "; at least 80x5 are needed", 0),
                  0u)
            << message;
        EXPECT_EQ(run.row(3).find_first_not_of(' '), std::string::npos) << said << ": " << run.row(3);
        EXPECT_FALSE(run.pane->cursor().alternate_screen) << said;
    }
}

// ---- the page in the window -----------------------------------------------------

// The fixture's 60 LFs: with a page of n rows the last page starts at line
// 60 - (n - 1), its last row the empty line after the last LF.
const int FIXTURE_LFS = 60;
int last_page_top(int page_rows) { return FIXTURE_LFS - (page_rows - 1); }

// The window's rows above its bottom one show the lines from `top` on, the
// bottom one the title.
bool shows_page(ViewerRun& run, int height, int top)
{
    std::vector<std::string> rows = run.pane->rows();
    if ((int)rows.size() != height || rows[height - 1].rfind(TITLE, 0) != 0) return false;
    for (int r = 0; r < height - 1; ++r) {
        bool blank = rows[r].find_first_not_of(' ') == std::string::npos;
        if (top + r < FIXTURE_LFS ? rows[r].rfind(line_label(top + r), 0) != 0 : !blank) return false;
    }
    return true;
}

// In the smallest window, the usual 80x24 and a tall one, PgDn moves a page
// (up to the last one), End shows the last page, and a search for a line
// near the end shows the last page with the match highlighted.
TEST_F(TerminalViewer, ThePageTakesEveryRowAboveTheTitle)
{
    const int near_end = 58;
    for (int height : {5, 24, 40}) {
        SCOPED_TRACE("80x" + std::to_string(height));
        RunOptions options;
        options.height = height;
        auto run = start(options);
        const int n = height - 1, last = last_page_top(n);
        EXPECT_TRUE(run->pane->wait_until([&] { return shows_page(*run, height, 0); })) << run->row(0);
        run->pane->keys({"NPage"});
        EXPECT_TRUE(run->pane->wait_until([&] { return shows_page(*run, height, std::min(n, last)); }))
            << run->row(0);
        run->pane->keys({"End"});
        EXPECT_TRUE(run->pane->wait_until([&] { return shows_page(*run, height, last); })) << run->row(0);
        run->pane->keys({"Home", "s"});
        run->pane->type("line " + std::to_string(near_end));
        run->pane->keys({"Enter"});
        EXPECT_TRUE(run->pane->wait_until([&] { return shows_page(*run, height, last); })) << run->row(0);
        EXPECT_TRUE(same_colours(run->cell(near_end - last, 0), BRIGHT_YELLOW, GREEN)) << "the match";
        EXPECT_TRUE(same_colours(run->cell(near_end - last, 7), BRIGHT_WHITE, BLUE)) << "after the match";
        run->pane->keys({"q"});
        EXPECT_EQ(run->status(), 0);
    }
}

// A resize keeps the top line while a full page lies below it; where the
// last page would no longer be full, the last page is shown instead.
TEST_F(TerminalViewer, AResizeKeepsTheTopLineUnlessTheLastPageWouldNotBeFull)
{
    struct Step {
        const char* key;  // sent before the resize, or nullptr
        int height;
        int top;
    };
    const Step steps[] = {
        {"Down", 25, 1},
        {nullptr, 40, 1},                   // the last page starts at line 22
        {nullptr, 12, 1},
        {"End", 12, last_page_top(11)},     // line 50
        {nullptr, 40, last_page_top(39)},   // moved up to line 22
        {nullptr, 25, last_page_top(39)},   // kept: line 37 is the last page's top
    };
    auto run = start();
    for (const Step& step : steps) {
        std::string where = (step.key ? std::string(step.key) + ", " : "") + "80x" + std::to_string(step.height);
        if (step.key) run->pane->keys({step.key});
        run->pane->resize(80, step.height);
        EXPECT_TRUE(run->pane->wait_until([&] { return shows_page(*run, step.height, step.top); }))
            << where << ": row 0 is " << run->row(0);
    }
    run->pane->keys({"q"});
    EXPECT_EQ(run->status(), 0);
}

// The search prompt stays on the bottom row through a resize, with its text
// and cursor, and the search then goes on with the new page.
TEST_F(TerminalViewer, TheSearchPromptMovesWithTheBottomRow)
{
    auto run = start();
    run->pane->keys({"s"});
    run->pane->type("line 5");
    ASSERT_TRUE(run->wait_for_row(24, "Search: line 5 ")) << run->row(24);
    run->pane->resize(80, 30);
    EXPECT_TRUE(run->wait_for_row(29, "Search: line 5 ")) << run->row(29);
    EXPECT_TRUE(run->pane->wait_until([&] {
        term_test::PaneCursor cursor = run->pane->cursor();
        return cursor.x == 14 && cursor.y == 29 && cursor.visible;
    })) << "the field's cursor after its text";
    run->pane->type("0");
    run->pane->keys({"Enter"});
    EXPECT_TRUE(run->pane->wait_until([&] { return shows_page(*run, 30, last_page_top(29)); })) << run->row(0);
    EXPECT_TRUE(same_colours(run->cell(50 - last_page_top(29), 0), BRIGHT_YELLOW, GREEN)) << "line 50, found";
}

TEST_F(TerminalViewer, RefusesWhenInputOrOutputIsNoTerminal)
{
    const char* const redirections[] = {"</dev/null", ">/dev/null"};
    for (const char* redirection : redirections) {
        RunOptions options;
        options.redirection = redirection;
        ViewerRun run(FIXTURE_VIEWER, {image.path()}, options);
        EXPECT_EQ(run.status(), 3) << redirection;
        EXPECT_EQ(run.row(0).substr(0, 5), "alpha") << redirection;
        EXPECT_NE(run.row(2).find("standard input and standard output must be a terminal"), std::string::npos)
            << redirection << ": " << run.row(2);
        EXPECT_FALSE(run.pane->cursor().alternate_screen) << redirection;
    }
}

TEST_F(TerminalViewer, DamagedDocumentIsRefusedOnPlainOutput)
{
    std::vector<uint8_t> bytes = fixture_image();
    bytes[30] ^= 0x01;  // a body byte, the checksum left as it was
    FixtureImage damaged(bytes);
    ViewerRun run(FIXTURE_VIEWER, {damaged.path()});
    EXPECT_EQ(run.status(), 2);
    EXPECT_EQ(run.row(0).substr(0, 5), "alpha");
    EXPECT_EQ(run.row(2).rfind("> Document image damaged", 0), 0u) << run.row(2);
    EXPECT_FALSE(run.pane->cursor().alternate_screen);
}

// GNU screen in a pane, in both settings of its alternate screen: after q
// nothing of the document is left on the screen and the prompt comes below
// the user's lines. With the alternate screen on, screen brings them back;
// off (screen's default), the page was drawn where they were: they are in
// screen's scrollback, where its hardcopy finds them before the prompt.
TEST_F(TerminalViewer, InsideGnuScreenThePromptComesBelowTheUsersLines)
{
    int status = 0;
    run_command("command -v screen >/dev/null 2>&1", &status);
    ASSERT_EQ(status, 0) << "GNU screen is needed for this test (Debian package screen)";
    struct Case {
        const char* setting;
        std::vector<std::string> shown;  // the rows that are not blank
    };
    const Case cases[] = {
        {"off", {"PROMPT"}},
        {"on", {"alpha", "beta", "PROMPT"}},
    };
    for (const Case& c : cases) {
        const char* setting = c.setting;
        SCOPED_TRACE(std::string("altscreen ") + setting);
        ScratchDir dir("selfdoc-screen");
        fs::create_directory(dir / "sockets");
        fs::permissions(dir / "sockets", fs::perms::owner_all);
        // autodetach off: screen ends with the pane instead of living on.
        std::ofstream(dir / "screenrc") << "startup_message off\nautodetach off\naltscreen " << setting << "\n";
        std::ofstream(dir / "inner.sh") << "printf 'alpha\\nbeta\\n'\n"
                                        << "env LANG=C.UTF-8 LC_ALL= " << shell_quote(FIXTURE_VIEWER) << " "
                                        << shell_quote(image.path()) << "\n"
                                        << "echo $? > " << shell_quote((dir / "status").string()) << "\n"
                                        << "printf PROMPT\nexec sleep 3600\n";
        std::string screen = "env SCREENDIR=" + shell_quote((dir / "sockets").string()) + " screen -S selfdoc";
        std::ofstream(dir / "run.sh") << "exec " << screen << " -c " << shell_quote((dir / "screenrc").string())
                                      << " sh " << shell_quote((dir / "inner.sh").string()) << "\n";
        Pane pane((dir / "run.sh").string(), 80, 25);
        auto row = [&](int r) {
            std::vector<std::string> rows = pane.rows();
            return r < (int)rows.size() ? rows[r] : "";
        };
        ASSERT_TRUE(pane.wait_until([&] { return row(24).rfind(TITLE, 0) == 0; })) << row(24);
        pane.keys({"Down"});
        ASSERT_TRUE(pane.wait_until([&] { return row(0).rfind(line_label(1), 0) == 0; })) << row(0);
        pane.keys({"q"});
        ASSERT_TRUE(pane.wait_until([&] {
            for (const std::string& r : pane.rows())
                if (r.find("PROMPT") != std::string::npos) return true;
            return false;
        }));
        EXPECT_EQ(read_file(dir / "status"), "0\n");
        std::vector<std::string> shown;
        for (const std::string& r : pane.rows())
            if (r.find_first_not_of(' ') != std::string::npos) shown.push_back(r.substr(0, r.find_last_not_of(' ') + 1));
        EXPECT_EQ(shown, c.shown);
        run_command(screen + " -X hardcopy -h " + shell_quote((dir / "held").string()));
        std::vector<std::string> held;  // its lines that are not blank
        ASSERT_TRUE(pane.wait_until([&] {
            std::stringstream lines(read_file(dir / "held"));
            held.clear();
            for (std::string line; std::getline(lines, line);)
                if (line.find_first_not_of(' ') != std::string::npos) held.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
            return !held.empty() && held.back() == "PROMPT";
        })) << "screen wrote no hardcopy ending in the prompt";
        auto at = [&](const std::string& line) { return std::find(held.begin(), held.end(), line) - held.begin(); };
        EXPECT_LT(at("alpha"), at("beta"));
        EXPECT_LT(at("beta"), at("PROMPT"));
    }
}

// ---- keys ------------------------------------------------------------------------

TEST_F(TerminalViewer, ScrollingKeysMoveThePage)
{
    struct Step {
        const char* key;
        int top_line;
    };
    // The last page starts at line 37 (60 lines end with LF: 60 - 23).
    const Step steps[] = {
        {"Down", 1}, {"Down", 2}, {"Up", 1},    {"NPage", 25}, {"PPage", 1}, {"S-Down", 25},
        {"S-Up", 1}, {"End", 37}, {"Down", 37}, {"Home", 0},   {"Up", 0},
    };
    auto run = start();
    for (const Step& s : steps) {
        run->pane->keys({s.key});
        EXPECT_TRUE(run->wait_for_row(0, line_label(s.top_line))) << "after " << s.key << " row 0 is: " << run->row(0);
        EXPECT_TRUE(run->wait_for_row(1, line_label(s.top_line + 1)))
            << "after " << s.key << " row 1 is: " << run->row(1);
    }
}

// tmux sends Shift+Down as ESC [ 1 ; 2 B and End as ESC [ 4 ~ whatever the
// type inside says; screen-256color declares no Shift+Down, xterm-256color
// another End and Home.
TEST_F(TerminalViewer, KeysActWhateverTheTerminalTypeDeclares)
{
    struct Case {
        const char* term;
        std::vector<std::pair<const char*, int>> steps;  // key, top line after it
    };
    const Case cases[] = {
        {"screen-256color", {{"S-Down", 24}, {"S-Down", 37}, {"S-Up", 13}}},
        {"xterm-256color", {{"End", 37}, {"Home", 0}, {"NPage", 24}, {"PPage", 0}}},
    };
    for (const Case& c : cases) {
        RunOptions options;
        options.term = c.term;
        auto run = start(options);
        for (const auto& [key, top_line] : c.steps) {
            run->pane->keys({key});
            EXPECT_TRUE(run->wait_for_row(0, line_label(top_line))) << c.term << " " << key << ": " << run->row(0);
        }
    }
}

TEST_F(TerminalViewer, SearchFieldEditsAndTheMatchIsHighlighted)
{
    auto run = start();
    run->pane->keys({"S"});
    ASSERT_TRUE(run->wait_for_row(24, "Search: "));
    EXPECT_TRUE(run->pane->wait_until([&] {
        term_test::PaneCursor cursor = run->pane->cursor();
        return cursor.x == 8 && cursor.y == 24 && cursor.visible;
    })) << "the field shows its cursor at its first cell";

    run->pane->type("lime");
    run->pane->keys({"BSpace", "BSpace"});
    run->pane->type("ne 12");
    ASSERT_TRUE(run->wait_for_row(24, "Search: line 12 ")) << run->row(24);
    run->pane->keys({"Enter"});

    ASSERT_TRUE(run->wait_for_row(0, "Line 12")) << run->row(0);
    EXPECT_TRUE(run->wait_for_row(24, TITLE));
    for (int c = 0; c < 7; ++c)
        EXPECT_TRUE(same_colours(run->cell(0, c), BRIGHT_YELLOW, GREEN)) << "match cell " << c;
    EXPECT_TRUE(same_colours(run->cell(0, 7), BRIGHT_WHITE, BLUE)) << "after the match";
    EXPECT_TRUE(run->pane->wait_until([&] { return !run->pane->cursor().visible; })) << "the cursor is hidden again";

    // A character typed as UTF-8 reaches the field as its CP437 byte:
    // the search for it finds the 0x85 of line 3.
    run->pane->keys({"s", "C-x"});
    ASSERT_TRUE(run->wait_for_row(24, "Search:" + std::string(73, ' '))) << run->row(24);
    run->pane->type("\u00E0");
    ASSERT_TRUE(run->wait_for_row(24, "Search: \u00E0 "));
    run->pane->keys({"Enter"});
    ASSERT_TRUE(run->wait_for_row(0, "Line 03")) << run->row(0);
    EXPECT_TRUE(run->wait_for_row(24, TITLE)) << "the page is drawn up to its title";
    EXPECT_TRUE(same_colours(run->cell(0, 15), BRIGHT_YELLOW, GREEN)) << "the highlighted \u00E0";
    EXPECT_TRUE(same_colours(run->cell(0, 16), BRIGHT_WHITE, BLUE));
}

// Alt+letter arrives as Esc and the letter; pasted text may hold the glyphs
// of control bytes. Neither may act as Esc, Enter, Backspace or a Ctrl key.
TEST_F(TerminalViewer, AltKeysAndControlGlyphsDoNothing)
{
    auto run = start();
    // At the page: no quit (Esc, q), no search (s), nothing at all.
    run->pane->keys({"M-s", "M-q", "M-x", "M-h", "M-Q", "M-Enter", "M-Up", "M-End"});
    run->pane->type("\u2190\u266A\u2191");  // the glyphs of 0x1B, 0x0D, 0x18
    run->pane->keys({"Down"});
    ASSERT_TRUE(run->wait_for_row(0, line_label(1))) << run->row(0);
    EXPECT_EQ(run->row(24).substr(0, 13), TITLE);
    EXPECT_FALSE(run->ended());

    // In the field: Alt+Q neither quits nor undoes, Alt+X does not clear,
    // the pasted glyphs neither cancel, search, erase nor clear.
    run->pane->keys({"s"});
    run->pane->type("go");
    ASSERT_TRUE(run->wait_for_row(24, "Search: go "));
    run->pane->keys({"M-q", "M-x", "M-s", "M-BSpace", "M-C-x", "M-Enter"});
    run->pane->type(" \u2190 b\u266A\u25D8a\u2191\u25C4ck");  // 0x1B 0x0D 0x08 0x18 0x11
    EXPECT_TRUE(run->wait_for_row(24, "Search: go  back ")) << run->row(24);
    EXPECT_FALSE(run->ended());
    run->pane->keys({"Escape"});
    EXPECT_TRUE(run->wait_for_row(24, TITLE)) << "a lone Esc still cancels the prompt";
    run->pane->keys({"Escape"});
    EXPECT_EQ(run->status(), 0) << "and quits at the page";
}

// Bytes that reach the viewer together, as a fast typist, a paste or a
// terminal's own sequence sends them. Down, sent after each burst, shows
// that the viewer has read the burst and is at its page with the title.
TEST_F(TerminalViewer, KeysArrivingInOneBurst)
{
    struct Case {
        const char* what;
        bool at_prompt;  // sent with the search prompt open
        std::string burst;
        bool quits;
    };
    const Case cases[] = {
        {"ESC O q, a sequence curses does not know, is skipped whole: no quit", false, "\x1bOq", false},
        {"ESC O h is skipped whole: no help", false, "\x1bOh", false},
        {"Esc Esc at the prompt closes it and quits", true, "\x1b\x1b", true},
    };
    for (const Case& c : cases) {
        auto run = start();
        if (c.at_prompt) {
            run->pane->keys({"s"});
            ASSERT_TRUE(run->wait_for_row(24, "Search: ")) << c.what;
        }
        run->pane->type(c.burst);
        if (c.quits) {
            EXPECT_EQ(run->status(), 0) << c.what;
            EXPECT_EQ(run->row(0), "alpha") << c.what;
            continue;
        }
        run->pane->keys({"Down"});
        EXPECT_TRUE(run->wait_for_row(0, line_label(1))) << c.what << ": " << run->row(0);
        EXPECT_EQ(run->row(24).substr(0, 13), TITLE) << c.what;
        EXPECT_FALSE(run->ended()) << c.what;
    }
}

TEST_F(TerminalViewer, InsertKeySwitchesTheFieldToOverwrite)
{
    auto run = start();
    run->pane->keys({"s"});
    run->pane->type("abc");
    run->pane->keys({"Left", "Left"});
    ASSERT_TRUE(run->wait_for_row(24, "Search: abc "));
    // The terminal starts in insert mode; Insert turns it to overwrite.
    run->pane->keys({"IC"});
    run->pane->type("X");
    EXPECT_TRUE(run->wait_for_row(24, "Search: aXc ")) << run->row(24);
    run->pane->keys({"IC"});
    run->pane->type("Y");
    EXPECT_TRUE(run->wait_for_row(24, "Search: aXYc ")) << run->row(24);
}

TEST_F(TerminalViewer, HelpShowsItsLinesOnTheStatusRow)
{
    auto run = start();
    run->pane->keys({"H"});
    EXPECT_TRUE(run->wait_for_row(24, "Help line #1: Use ARROW UP/DOWN")) << run->row(24);
    EXPECT_TRUE(same_colours(run->cell(24, 0), BLACK, GREY));
    run->pane->keys({"Down"});
    EXPECT_TRUE(run->wait_for_row(24, "Help line #2: P to print")) << run->row(24);
    EXPECT_EQ(run->row(0).substr(0, 7), line_label(0)) << "the key went to the help, not the page";
    run->pane->keys({"Escape"});
    EXPECT_TRUE(run->wait_for_row(24, TITLE));
    EXPECT_FALSE(run->ended()) << "Esc ended the help, not the viewer";
}

TEST_F(TerminalViewer, FailedSearchAndAFullFieldRingTheBell)
{
    struct Case {
        const char* typed;
        bool bell;
        const char* what;
    };
    const Case cases[] = {
        {"Line 07", false, "a search that finds its text is silent"},
        {"no such text", true, "a search that finds nothing sounds the tone"},
        {"abcdefghijklmnopqrstu", true, "the 21st character in insert mode rings the bell"},
    };
    for (const Case& c : cases) {
        auto run = start();
        run->pane->keys({"s"});
        run->pane->type(c.typed);
        run->pane->keys({"Enter"});
        // Once the help answers, any bell sent before it has reached tmux.
        run->pane->keys({"H"});
        ASSERT_TRUE(run->wait_for_row(24, "Help line #1")) << c.what;
        bool rang = run->pane->tmux("display -p -t t '#{window_bell_flag}'") == "1\n";
        EXPECT_EQ(rang, c.bell) << c.what;
    }
}

// What the terminal receives for one Down or Up: the page moves a row on
// the terminal itself and only the row that comes in is written, once; no
// row is cleared with blanks and then written again, no other row is sent.
// The help opened after each key marks where its output ends.
TEST_F(TerminalViewer, DownAndUpSendOnlyTheNewRowAndOnlyOnce)
{
    struct Case {
        const char* term;
        size_t longest_blank_run;  // the new row's 73 trailing blanks, or none at all
    };
    const Case cases[] = {
        {"tmux-256color", 73},
        // tmux erases in the background colour: the row's end is cleared.
        {"screen-256color", 1},
    };
    struct Step {
        const char* key;
        int new_line, new_row;
        std::vector<int> kept_lines;  // on the screen before and after: not sent
    };
    const Step steps[] = {
        {"Down", 24, 23, {1, 2, 12, 23}},
        {"Up", 0, 0, {1, 2, 12, 23}},
    };
    for (const Case& c : cases) {
        RunOptions options;
        options.term = c.term;
        auto run = start(options);
        std::string output = run->path("output").string();
        run->pane->tmux("pipe-pane -t t -o " + shell_quote("cat >> " + shell_quote(output)));
        for (const Step& step : steps) {
            size_t from = read_file(output).size();
            run->pane->keys({step.key, "H"});
            std::string sent;
            ASSERT_TRUE(run->pane->wait_until([&] {
                sent = read_file(output);
                return sent.find("Help line #1", from) != std::string::npos;
            })) << c.term << " " << step.key;
            sent = sent.substr(from, sent.find("Help line #1", from) - from);
            std::string label = line_label(step.new_line);
            std::string where = std::string(c.term) + " " + step.key;
            EXPECT_NE(sent.find(label), std::string::npos) << where << ": the new row was not sent";
            EXPECT_EQ(sent.find(label), sent.rfind(label)) << where << ": the row went twice";
            for (int k : step.kept_lines)
                EXPECT_EQ(sent.find(line_label(k)), std::string::npos) << where << ": line " << k << " sent again";
            EXPECT_EQ(sent.find(std::string(c.longest_blank_run + 1, ' ')), std::string::npos)
                << where << ": blanks sent beyond the new row's own";
            EXPECT_EQ(run->row(step.new_row).substr(0, 7), label) << where;
            EXPECT_TRUE(same_colours(run->cell(step.new_row, 0), BRIGHT_WHITE, BLUE)) << where;
            run->pane->keys({"Escape"});
            ASSERT_TRUE(run->wait_for_row(24, TITLE)) << where;
        }
    }
}

// What the terminal receives for PgDn and PgUp when the whole page changes:
// each new row's text once, the cursor addressed once for the first row,
// and every further row reached with a carriage return and a row address
// (curses never moves down with a line feed, which a terminal driver may
// turn into CR LF; `less` sends CR LF there). A row starts with its page (a
// capital) and its row (a small letter), and its letters after that differ
// from those of the same row on the other page in each column, so hardly
// any of a row can be kept; rows have the same length on each page, so no
// row's end needs clearing.
TEST_F(TerminalViewer, PageKeysSendEachRowOnceWithAShortMoveBetween)
{
    const int pages = 2;
    auto row_text = [](int page, int row) {
        std::string text = {(char)('A' + page), (char)('a' + row)};
        for (int c = 2; c < 50 + row; ++c) text += (char)('a' + (c * 7 + row * 3 + page) % 26);
        return text;
    };
    std::string body;
    for (int p = 0; p < pages; ++p)
        for (int r = 0; r < PAGE_ROWS; ++r) body += row_text(p, r) + "\n";
    FixtureImage pages_image(selfdoc::build_image(TEXT_ATTR, STATUS_ATTR, HIGHLIGHT_ATTR, TITLE, body));
    RunOptions options;
    options.term = "screen-256color";
    auto run = std::make_unique<ViewerRun>(FIXTURE_VIEWER, std::vector<std::string>{pages_image.path()}, options);
    ASSERT_TRUE(run->wait_for_row(PAGE_ROWS - 1, row_text(0, PAGE_ROWS - 1))) << run->row(PAGE_ROWS - 1);
    std::string output = run->path("output").string();
    run->pane->tmux("pipe-pane -t t -o " + shell_quote("cat >> " + shell_quote(output)));
    struct Step {
        const char* key;
        int page;
    };
    const Step steps[] = {{"NPage", 1}, {"PPage", 0}};
    for (const Step& step : steps) {
        size_t from = read_file(output).size();
        run->pane->keys({step.key});
        std::string last_row = row_text(step.page, PAGE_ROWS - 1), sent;
        ASSERT_TRUE(run->pane->wait_until([&] {
            sent = read_file(output);
            return sent.find(last_row, from) != std::string::npos;
        })) << step.key;
        sent = sent.substr(from, sent.find(last_row, from) + last_row.size() - from);
        size_t text = 0;
        for (int r = 0; r < PAGE_ROWS; ++r) {
            std::string row = row_text(step.page, r);
            text += row.size();
            EXPECT_NE(sent.find(row), std::string::npos) << step.key << ": row " << r << " was not sent";
            EXPECT_EQ(sent.find(row), sent.rfind(row)) << step.key << ": row " << r << " went twice";
        }
        size_t budget = text + std::string("\x1b[1;1H").size();
        for (int r = 1; r < PAGE_ROWS; ++r) budget += ("\r\x1b[" + std::to_string(r + 1) + "d").size();
        EXPECT_LE(sent.size(), budget) << step.key << ": " << sent.size() - text << " bytes besides the text";
    }
}

// ---- printing --------------------------------------------------------------------

// The viewer's children: a print job's writer while it runs or until the
// viewer has collected it.
bool has_children(int pid)
{
    return !read_file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children").empty();
}

bool bell_rang(Pane& pane) { return pane.tmux("display -p -t t '#{window_bell_flag}'") == "1\n"; }

TEST_F(TerminalViewer, PrintSendsTheBodyToLp)
{
    RunOptions with_lp;
    with_lp.lp = Lp::recording;
    auto run = start(with_lp);
    run->pane->keys({"P"});
    std::string expected = printed_body(fixture_body());
    EXPECT_TRUE(run->pane->wait_until([&] { return read_file(run->path("printed")).size() >= expected.size(); }));
    std::string printed = read_file(run->path("printed"));
    EXPECT_EQ(printed, expected);
    EXPECT_NE(printed.find("Line 03 glyphs \u00E0\u25A0\u2554\n\r"), std::string::npos);
    EXPECT_NE(printed.find("Line 06 \u2190\u2193        page\f\n\r"), std::string::npos);
    EXPECT_NE(printed.find("Line 07 over\u266Aprint\n\r"), std::string::npos);
    for (char c : printed) {
        bool control = (unsigned char)c < 0x20;
        EXPECT_TRUE(!control || c == '\n' || c == '\r' || c == '\f') << "control byte " << (int)c << " sent to lp";
    }
    EXPECT_EQ(run->row(24).substr(0, 13), TITLE);
    EXPECT_EQ(run->row(0).substr(0, 7), line_label(0)) << "nothing of lp on the screen";
    // Once the viewer has collected the job's writer, a bell would have
    // gone before the help that follows.
    int viewer = run->viewer_pid();
    EXPECT_TRUE(run->pane->wait_until([&] { return !has_children(viewer); }));
    run->pane->keys({"H"});
    ASSERT_TRUE(run->wait_for_row(24, "Help line #1"));
    EXPECT_FALSE(bell_rang(*run->pane)) << "lp took the job: no bell";
    run->pane->keys({"Escape"});
    ASSERT_TRUE(run->wait_for_row(24, TITLE));
    run->pane->keys({"q"});
    EXPECT_EQ(run->status(), 0);
}

// No lp, or an lp that fails at once: the bell, as the DOS program sounds
// when no printer is ready; the page goes on answering keys.
TEST_F(TerminalViewer, PrintWithoutAWorkingLpRingsTheBell)
{
    for (Lp lp : {Lp::none, Lp::failing}) {
        const char* what = lp == Lp::none ? "no lp" : "a failing lp";
        RunOptions options;
        options.lp = lp;
        auto run = start(options);
        run->pane->keys({"p"});
        EXPECT_TRUE(run->pane->wait_until([&] { return bell_rang(*run->pane); })) << what;
        run->pane->keys({"End"});
        EXPECT_TRUE(run->wait_for_row(0, line_label(37))) << what << ": " << run->row(0);
        EXPECT_EQ(run->row(24).substr(0, 13), TITLE) << what;
        run->pane->keys({"q"});
        EXPECT_EQ(run->status(), 0) << what;
    }
}

// A job larger than a pipe holds, given to an lp that reads nothing until
// the test releases it: the page answers a key meanwhile, and lp then gets
// the whole job.
TEST_F(TerminalViewer, PrintingLeavesThePageAnsweringKeys)
{
    std::string body;
    for (int k = 0; k < 400; ++k) {
        char label[24];
        std::snprintf(label, sizeof label, "Row %03d ", k);
        body += label + std::string(60, '\xCD') + "\n";
    }
    std::string expected = printed_body(body);
    ASSERT_GT(expected.size(), 65536u) << "the job must not fit in the pipe";
    FixtureImage large(selfdoc::build_image(TEXT_ATTR, STATUS_ATTR, HIGHLIGHT_ATTR, TITLE, body));
    RunOptions options;
    options.lp = Lp::held_until_released;
    ViewerRun run(FIXTURE_VIEWER, {large.path()}, options);
    ASSERT_TRUE(run.wait_for_row(24, TITLE)) << run.row(24);
    run.pane->keys({"P"});
    // Keys typed while the viewer prints are dropped, as on DOS: Down goes
    // once lp has started and the viewer waits for a key again.
    int viewer = run.viewer_pid();
    ASSERT_TRUE(run.pane->wait_until([&] { return fs::exists(run.path("started")) && term_test::waits_for_key(viewer); }));
    run.pane->keys({"Down"});
    EXPECT_TRUE(run.wait_for_row(0, "Row 001")) << "the page did not answer while lp held the job: " << run.row(0);
    EXPECT_FALSE(fs::exists(run.path("printed"))) << "lp has read nothing yet";
    std::ofstream(run.path("release")).close();
    EXPECT_TRUE(run.pane->wait_until([&] { return read_file(run.path("printed")).size() >= expected.size(); }));
    EXPECT_EQ(read_file(run.path("printed")), expected);
    run.pane->keys({"q"});
    EXPECT_EQ(run.status(), 0);
}

// ---- the terminal around the viewer --------------------------------------------

TEST_F(TerminalViewer, SignalsRestoreTheTerminalBeforeTheEnd)
{
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        auto run = start();
        int pid = run->viewer_pid();
        ASSERT_GT(pid, 0);
        kill(pid, sig);
        EXPECT_EQ(run->status(), 128 + sig) << "ended by signal " << sig;
        EXPECT_EQ(run->row(0).substr(0, 5), "alpha") << sig;
        term_test::PaneCursor cursor = run->pane->cursor();
        EXPECT_FALSE(cursor.alternate_screen) << sig;
        EXPECT_TRUE(cursor.visible) << sig;
        EXPECT_EQ(cursor.x, USER_CURSOR_X) << sig;
    }
}

TEST_F(TerminalViewer, CtrlZGivesTheScreenBackUntilTheJobContinues)
{
    // A shell with job control, as a reader has it.
    ScratchDir dir("selfdoc-job");
    std::ofstream(dir / "run.sh") << "exec env PS1='$ ' TERM=tmux-256color bash --norc --noprofile -i\n";
    Pane pane((dir / "run.sh").string(), 80, 25);
    auto row = [&](int r) { return pane.rows().at(r); };
    auto any_row_starts = [&](const std::string& prefix) {
        for (const std::string& r : pane.rows())
            if (r.rfind(prefix, 0) == 0) return true;
        return false;
    };
    ASSERT_TRUE(pane.wait_until([&] { return row(0).rfind("$ ", 0) == 0; }));
    pane.type(std::string(FIXTURE_VIEWER) + " " + image.path());
    pane.keys({"Enter"});
    ASSERT_TRUE(pane.wait_until([&] { return row(24).rfind(TITLE, 0) == 0; })) << row(24);

    pane.keys({"C-z"});
    EXPECT_TRUE(pane.wait_until([&] { return !pane.cursor().alternate_screen; }));
    EXPECT_TRUE(pane.wait_until([&] { return any_row_starts("[1]+  Stopped"); }));
    EXPECT_TRUE(pane.cursor().visible);

    pane.keys({"f", "g", "Enter"});
    EXPECT_TRUE(pane.wait_until([&] { return row(24).rfind(TITLE, 0) == 0; })) << row(24);
    EXPECT_EQ(row(0).substr(0, 7), line_label(0));
    pane.keys({"q"});
    EXPECT_TRUE(pane.wait_until([&] { return !pane.cursor().alternate_screen; }));
    pane.type("echo status=$?");
    pane.keys({"Enter"});
    EXPECT_TRUE(pane.wait_until([&] { return any_row_starts("status=0"); }));
    // The shell's lines follow one another: the cursor came back where the
    // shell had left it after fg, not where it was at the first start.
    std::vector<std::string> rows = pane.rows();
    int fg_row = -1, status_row = -1;
    for (int r = 0; r < (int)rows.size(); ++r) {
        if (rows[r].rfind("$ fg", 0) == 0) fg_row = r;
        if (rows[r].rfind("status=0", 0) == 0) status_row = r;
    }
    EXPECT_GT(fg_row, 0);
    // fg echoes the command it resumes, which wraps at 80 columns.
    const std::string resumed = std::string(FIXTURE_VIEWER) + " " + image.path();
    const int resumed_rows = static_cast<int>((resumed.size() + 79) / 80);
    std::string shown;
    for (const std::string& r : rows) shown += r.substr(0, r.find_last_not_of(' ') + 1) + "\n";
    EXPECT_EQ(status_row, fg_row + resumed_rows + 2)
        << "fg, the command it resumed, the echo, then its output:\n" << shown;
}

TEST_F(TerminalViewer, ResizedTooSmallShowsANoticeUntilLargeEnoughAgain)
{
    for (const TooSmall& size : TOO_SMALL) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        auto run = start();
        run->pane->keys({"Down"});
        ASSERT_TRUE(run->wait_for_row(0, line_label(1)));
        run->pane->resize(size.width, size.height);
        EXPECT_TRUE(run->wait_for_row(0, TOO_SMALL_NOTICE)) << run->row(0);
        run->pane->resize(80, 25);
        EXPECT_TRUE(run->wait_for_row(0, line_label(1))) << run->row(0);
        EXPECT_TRUE(run->wait_for_row(24, TITLE)) << run->row(24);
        EXPECT_TRUE(same_colours(run->cell(10, 0), BRIGHT_WHITE, BLUE));
        run->pane->keys({"q"});
        EXPECT_EQ(run->status(), 0);
    }
}

TEST_F(TerminalViewer, KeysTypedWhileTooSmallAreDropped)
{
    auto run = start();
    run->pane->keys({"Down"});
    ASSERT_TRUE(run->wait_for_row(0, line_label(1)));
    run->pane->resize(79, 4);
    ASSERT_TRUE(run->wait_for_row(0, TOO_SMALL_NOTICE)) << run->row(0);
    run->pane->keys({"End", "NPage", "s", "q"});
    run->pane->resize(80, 25);
    ASSERT_TRUE(run->wait_for_row(24, TITLE)) << "no prompt, no quit: " << run->row(24);
    EXPECT_EQ(run->row(0).substr(0, 7), line_label(1)) << "End and PgDn did not move the page";
    // Keys work again: Down goes on from line 1, not from a later page.
    run->pane->keys({"Down"});
    EXPECT_TRUE(run->wait_for_row(0, line_label(2))) << run->row(0);
    run->pane->keys({"q"});
    EXPECT_EQ(run->status(), 0);
}

// ---- the shipped programs --------------------------------------------------------

TEST_F(TerminalViewer, ShippedViewersShowTheirTitleAndAnswerHelpAndVersion)
{
    for (const char* program : {INTRO_VIEWER, NOTES_VIEWER}) {
        int status = 1;
        std::string version = run_command(std::string(program) + " --version </dev/null", &status);
        EXPECT_EQ(status, 0) << program;
        EXPECT_NE(version.find("1.0"), std::string::npos) << version;
        std::string help = run_command(std::string(program) + " --help </dev/null", &status);
        EXPECT_EQ(status, 0) << program;
        EXPECT_NE(help.find("Esc or Q quit"), std::string::npos) << help;

        ViewerRun run(program, {});
        EXPECT_TRUE(run.pane->wait_until([&] { return run.row(24).find("selfdoc") != std::string::npos; }))
            << program << ": " << run.row(24);
        EXPECT_TRUE(same_colours(run.cell(24, 0), BLACK, GREY)) << program;
        EXPECT_TRUE(same_colours(run.cell(0, 0), BRIGHT_WHITE, BLUE)) << program;
        run.pane->keys({"Escape"});
        EXPECT_EQ(run.status(), 0) << program;
    }
}

// ---- selfdoc view ------------------------------------------------------------------

TEST_F(TerminalViewer, SelfdocViewShowsASourceAnImageAndAnExe)
{
    ScratchDir dir("selfdoc-view");
    std::string source = std::string(DOCUMENT_SOURCES_DIR) + "/notes.sdoc";
    int status = 1;
    std::string out = run_command(std::string(SELFDOC) + " build " + shell_quote(source) + " -o " +
                                      shell_quote((dir / "notes.img").string()) + " --exe " +
                                      shell_quote((dir / "NOTES.EXE").string()) + " 2>&1",
                                  &status);
    ASSERT_EQ(status, 0) << out;

    for (const std::string& file : {source, (dir / "notes.img").string(), (dir / "NOTES.EXE").string()}) {
        ViewerRun run(SELFDOC, {"view", file});
        EXPECT_TRUE(run.pane->wait_until([&] { return run.row(24).find("selfdoc") != std::string::npos; }))
            << file << ": " << run.row(24);
        EXPECT_TRUE(same_colours(run.cell(24, 0), BLACK, GREY)) << file;
        run.pane->keys({"q"});
        EXPECT_EQ(run.status(), 0) << file;
        EXPECT_EQ(run.row(0), "alpha") << file;
    }
}

TEST_F(TerminalViewer, SelfdocViewRefusesADamagedImageWithoutShowingIt)
{
    std::vector<uint8_t> bytes = fixture_image();
    bytes[30] ^= 0x01;  // a body byte, the checksum left as it was
    FixtureImage damaged(bytes);
    ViewerRun run(SELFDOC, {"view", damaged.path()});
    EXPECT_EQ(run.status(), 1);
    EXPECT_EQ(run.row(0), "alpha");
    std::string message = run.row(2) + run.row(3);
    EXPECT_EQ(message.rfind("> " + damaged.path() + ": the checksum fails", 0), 0u) << message;
    EXPECT_FALSE(run.pane->cursor().alternate_screen);
}

}  // namespace
