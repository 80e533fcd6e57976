// The text search and the match display, on every machine: which cells
// carry the highlight, which line is on top and whether the speaker sounded.
#include <algorithm>
#include <cstdio>

#include "tests/scenario.h"

namespace scenario {
namespace {

// S, Ctrl+X to clear what the last prompt left, the text, Enter.
std::vector<Key> search(const std::string& text)
{
    return std::vector<Key>{ch('S'), Key{KEY_CODE_CTRL_X}} + typed(text) + std::vector<Key>{Key{KEY_CODE_ENTER}};
}
// Every byte from 0x03 to 0xFF except LF and `left_out`, 32 to a line,
// then a last line holding `last`.
std::string every_byte_but(const std::string& left_out, const std::string& last)
{
    std::string body;
    int in_line = 0;
    for (int b = 0x03; b <= 0xFF; ++b) {
        if (b == '\n' || left_out.find(static_cast<char>(b)) != std::string::npos) continue;
        body += static_cast<char>(b);
        if (++in_line == 32) {
            body += '\n';
            in_line = 0;
        }
    }
    return body + "\n" + last + "\n";
}

struct Cell {
    int row, col;
    uint8_t attr;
};

struct SearchCase {
    const char* what;
    std::string title;
    std::string body;
    std::vector<Key> keys;
    std::string top;          // row 0 without trailing blanks
    int row;                  // the highlighted row, -1: no cell highlighted
    int first, last;          // the highlighted columns on it
    int beeps;
    std::vector<Cell> cells = {};  // further attributes to check
};

// Two digits, as numbered_body writes a line's number.
std::string two_digits(int k)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", k);
    return digits;
}

// The cases for a page of n rows (24 on the PC).
std::vector<SearchCase> search_cases(int n)
{
    const std::string n60 = numbered_body(60);  // lines 0-59, the last page from line 60 - (n - 1)
    // Lines 0 to n + 15 (39 on the PC): the last page starts at line 17
    // whatever n is.
    const int short_lfs = n + 16, short_last = 17;
    const std::string short_body = numbered_body(short_lfs);
    const int near_end = short_last + n / 2 + 1;  // line 30 on the PC
    // Row 0 of every_byte_but: 0x03-0x08, the TAB's 8 blanks, 0x0B-0x23.
    std::string first_row = "\x03\x04\x05\x06\x07\x08" + std::string(8, ' ');
    for (char b = 0x0B; b <= 0x23; ++b) first_row += b;
    // every_byte_but has 9 LFs: a match on its line 8 shows the last page,
    // from line 9 - (n - 1) on where the page is shorter than 10 rows. Its
    // further rows hold neither a TAB nor a code: they show as they are.
    const int bytes_top = std::max(0, 9 - (n - 1));
    auto top_of = [&](const std::string& body) {
        if (bytes_top == 0) return first_row;
        size_t from = 0;
        for (int k = 0; k < bytes_top; ++k) from = body.find('\n', from) + 1;
        return body.substr(from, body.find('\n', from) - from);
    };
    return {
        {"aa in xAAAx: S finds the first A", "T", "xAAAx\n", search("aa"), "xAAAx", 0, 1, 2, 0},
        {"C finds the overlapping second A", "T", "xAAAx\n", search("aa") + typed("C"), "xAAAx", 0, 2, 3, 0},
        {"the next C beeps and removes the highlight", "T", "xAAAx\n", search("aa") + typed("Cc"), "xAAAx", -1, 0,
         0, 1},
        {"a further C does nothing", "T", "xAAAx\n", search("aa") + typed("CcCc"), "xAAAx", -1, 0, 0, 1},
        {"C with no search does nothing", "T", "xAAAx\n", typed("Cc"), "xAAAx", -1, 0, 0, 0},
        {"case folds both ways for a-z", "T", "zz HeLLo\n", search("hEllO"), "zz HeLLo", 0, 3, 7, 0},
        {"{x finds {X", "T", "ab{X\n", search("{x"), "ab{X", 0, 2, 3, 0},
        {"[ never finds {", "T", "{{{\n", search("["), "{{{", -1, 0, 0, 1},
        {"{ never finds [", "T", "[[\n", search("{"), "[[", -1, 0, 0, 1},
        {"@ never finds `", "T", "[`\n", search("[@"), "[`", -1, 0, 0, 1},
        {"0x85 does not find 0xB7", "T", "a\xB7" "b\n", std::vector<Key>{ch('S'), Key{0x0085}, Key{KEY_CODE_ENTER}},
         "a\xB7" "b", -1, 0, 0, 1},
        {"a byte from 0x80 up finds itself", "T", "a\xB7\x85\n",
         std::vector<Key>{ch('S'), Key{0x0085}, Key{KEY_CODE_ENTER}}, "a\xB7\x85", 0, 2, 2, 0},
        {"only a and A find a", "T", every_byte_but("aA", ""), search("a"), first_row, -1, 0, 0,
         1},
        {"nothing but @ finds @", "T", every_byte_but("@", "@"), search("@"), top_of(every_byte_but("@", "@")),
         8 - bytes_top, 0, 0, 0},
        {"nothing but { finds {", "T", every_byte_but("{", "{"), search("{"), top_of(every_byte_but("{", "{")),
         8 - bytes_top, 0, 0, 0},
        {"nothing but 0x85 finds 0x85", "T", every_byte_but("\x85", "\x85"),
         std::vector<Key>{ch('S'), Key{0x0085}, Key{KEY_CODE_ENTER}}, top_of(every_byte_but("\x85", "\x85")),
         8 - bytes_top, 0, 0, 0},
        {"nothing but 0xB7 finds 0xB7", "T", every_byte_but("\xB7", "\xB7"),
         std::vector<Key>{ch('S'), Key{0x00B7}, Key{KEY_CODE_ENTER}}, top_of(every_byte_but("\xB7", "\xB7")),
         8 - bytes_top, 0, 0, 0},
        {"a code pair inside a word: abc found at A, following cells in the code's attribute", "T",
         "zA\x01\x2E" "BCd\n", search("abc"), "zABCd", 0, 1, 3, 0, {{0, 0, TEXT}, {0, 4, 0x2E}}},
        {"two code pairs in a row inside a word: abc found at A", "T", "zA\x01\x2E\x02\x25" "BCd\n", search("abc"),
         "zABCd", 0, 1, 3, 0, {{0, 4, 0x5E}}},
        {"A, code pair, X, C: abc not found", "T", "A\x01\x2E" "XC\n", search("abc"), "AXC", -1, 0, 0, 1},
        {"a parameter byte that looks like a letter is no character", "T", "\x01\x41" "B\n", search("ab"), "B", -1,
         0, 0, 1},
        {"after a parameter like a letter the real occurrence is found", "T", "x\x01\x41" "Bab\n", search("ab"),
         "xBab", 0, 2, 3, 0, {{0, 0, TEXT}, {0, 1, 0x41}}},
        {"a parameter like the first letter is not a start", "T", "\x02\x61" "bc\n", search("a"), "bc", -1, 0, 0, 1},
        {"a code at the body's start is skipped before the match", "T", "\x02\x1B" "ab\n", search("ab"), "ab", 0, 0,
         1, 0},
        {"a match on the body's first byte", "abc", "abc\n", search("a"), "abc", 0, 0, 0, 0},
        {"a pattern running into the NUL is not found", "T", "xab", search("abc"), "xab", -1, 0, 0, 1},
        {"after Ctrl+X, overwriting the cleared field brings back none of the old text", "T", "x abc\n",
         search("abc") + search("x"), "x abc", 0, 0, 0, 0},
        {"a failed attempt resumes one byte after its start", "T", "aab\n", search("ab"), "aab", 0, 1, 2, 0},
        {"a 20-character text", "T", "..abcdefghijklmnopqrst\n", search("ABCDEFGHIJKLMNOPQRST"),
         "..abcdefghijklmnopqrst", 0, 2, 21, 0},
        {"a page of LFs after the match: its line on row 0", "T", short_body,
         search("ne " + two_digits(short_last - 1)), "Line " + two_digits(short_last - 1), 0, 2, 6, 0},
        {"a page of LFs less one after the match: the last page", "T", short_body,
         search("ne " + two_digits(short_last)), "Line " + two_digits(short_last), 0, 2, 6, 0},
        {"a match near the end shows the last page", "T", short_body, search("Line " + two_digits(near_end)),
         "Line " + two_digits(short_last), near_end - short_last, 0, 6, 0},
        {"a match on the last line shows the last page", "T", short_body, search(two_digits(short_lfs - 1)),
         "Line " + two_digits(short_last), n - 2, 5, 6, 0},
        {"C moves the page to the next match", "T", n60, search("Line 1") + typed("c"), "Line 11", 0, 0, 5, 0},
        {"the title is never searched", "secret", "nothing\n", search("secret"), "nothing", -1, 0, 0, 1},
        {"a title holding the text: the body's occurrence is found", "x abc", "z abc\n", search("abc"), "z abc", 0,
         2, 4, 0},
        {"an empty search removes the highlight silently", "T", "xAAAx\n",
         search("aa") + std::vector<Key>{ch('S'), Key{KEY_CODE_CTRL_X}, Key{KEY_CODE_ENTER}}, "xAAAx", -1, 0, 0, 0},
        {"C does nothing after an empty search", "T", "xAAAx\n",
         search("aa") + std::vector<Key>{ch('S'), Key{KEY_CODE_CTRL_X}, Key{KEY_CODE_ENTER}} + typed("C"), "xAAAx", -1,
         0, 0, 0},
        {"Esc at the prompt keeps the match", "T", "ab cd ab cd\n",
         search("ab") + std::vector<Key>{ch('S'), Key{KEY_CODE_CTRL_X}} + typed("cd") + keys({KEY_CODE_ESC}),
         "ab cd ab cd", 0, 0, 1, 0},
        {"after Esc, C finds the next occurrence of the old text", "T", "ab cd ab cd\n",
         search("ab") + std::vector<Key>{ch('S'), Key{KEY_CODE_CTRL_X}} + typed("cd") + keys({KEY_CODE_ESC}) +
             typed("C"),
         "ab cd ab cd", 0, 6, 7, 0},
        {"S starts again from the top", "T", "ab ab ab\n", search("ab") + typed("CC") + search("ab"), "ab ab ab", 0, 0,
         1, 0},
        {"a failed search keeps the page where it was, without highlight", "T", n60,
         search("Line 10") + search("zzz"), "Line 10", -1, 0, 0, 1},
        {"the highlight stays on its own row", "T", "xab\nab\n", search("ab"), "xab", 0, 1, 2, 0},
        {"PgUp from a match on line 30 at line 30 shows the page above unhighlighted", "T", n60,
         search("Line 30") + keys({KEY_CODE_PAGE_UP}), "Line " + two_digits(30 - n), -1, 0, 0, 0},
        {"PgDn back shows line 30 on row 0, highlighted", "T", n60,
         search("Line 30") + keys({KEY_CODE_PAGE_UP, KEY_CODE_PAGE_DOWN}), "Line 30", 0, 0, 6, 0},
        {"scrolling keeps the match highlighted wherever its line is", "T", n60,
         search("Line 30") + keys({KEY_CODE_UP, KEY_CODE_UP}), "Line 28", 2, 0, 6, 0},
    };
}

class Search : public MachineTable<SearchCase> {};

TEST_P(Search, HighlightsTheMatchAndPlacesItsLine)
{
    const SearchCase& c = row();
    const int status_row = page_rows();
    Outcome out = run(doc(c.title, c.body), c.keys);
    ASSERT_FALSE(out.exit_status.has_value()) << c.what;
    EXPECT_EQ(trimmed_row(out, 0), c.top) << c.what;
    for (int r = 0; r <= status_row; ++r)
        for (int col = 0; col < 80; ++col) {
            bool lit = r == c.row && col >= c.first && col <= c.last;
            ASSERT_EQ(out.attr(r, col) == HIGHLIGHT, lit) << c.what << ", row " << r << ", column " << col;
        }
    for (const Cell& cell : c.cells)
        EXPECT_EQ(out.attr(cell.row, cell.col), cell.attr) << c.what << ", row " << cell.row << ", column " << cell.col;
    EXPECT_EQ(out.beeps, c.beeps) << c.what;
    EXPECT_EQ(out.bells, 0) << c.what;
    EXPECT_EQ(trimmed_row(out, status_row), c.title) << c.what << ": the title is back";
    EXPECT_EQ(out.cursor_shape, 0x0200) << c.what;
}
RUN_TABLE_ON_EVERY_MACHINE_AND_HEIGHT(Search, SearchCase, search_cases);

class SearchRuns : public OnEveryMachine {};
RUN_ON_EVERY_MACHINE(SearchRuns);

// C with no active search costs nothing: the same screen, no retrace waited
// for, no sound, both after the last match and after an empty search.
TEST_P(SearchRuns, CWithoutAnActiveSearchDrawsNothing)
{
    std::vector<uint8_t> image = doc("T", "xAAAx\n");
    const std::vector<std::vector<Key>> inactive = {
        search("aa") + typed("CC"),
        search("aa") + std::vector<Key>{ch('S'), Key{KEY_CODE_CTRL_X}, Key{KEY_CODE_ENTER}},
        {},
    };
    for (const auto& before_keys : inactive) {
        Outcome before = run(image, before_keys);
        Outcome after = run(image, before_keys + typed("CcC"));
        EXPECT_TRUE(after.screen() == before.screen());
        EXPECT_EQ(after.retraces, before.retraces);
        EXPECT_EQ(after.beeps, before.beeps);
    }
}

// Every letter finds its other case: typed in lower case it finds the upper
// case on row 0 before the lower case on row 1, and the other way round.
TEST_P(SearchRuns, EveryLetterFindsItsOtherCase)
{
    const std::string lower = "abcdefghijklmnopqrstuvwxyz", upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (bool typed_lower : {true, false}) {
        const std::string& first_row = typed_lower ? upper : lower;
        const std::string& typed_letters = typed_lower ? lower : upper;
        std::vector<uint8_t> image = doc("T", first_row + "\n" + typed_letters + "\n");
        for (size_t i = 0; i < typed_letters.size(); ++i) {
            Outcome out = run(image, search(typed_letters.substr(i, 1)));
            SCOPED_TRACE(testing::Message() << "searching for " << typed_letters[i]);
            int lit = 0;
            for (int r = 0; r < 24; ++r)
                for (int col = 0; col < 80; ++col) lit += out.attr(r, col) == HIGHLIGHT;
            EXPECT_EQ(lit, 1);
            EXPECT_EQ(out.attr(0, static_cast<int>(i)), HIGHLIGHT);
            EXPECT_EQ(out.beeps, 0);
        }
    }
}

// A failed search draws the page once and sounds the tone once.
TEST_P(SearchRuns, AFailedSearchRedrawsOnceAndBeepsOnce)
{
    std::vector<uint8_t> image = doc("T", numbered_body(60));
    Outcome before = run(image, search("Line 10"));
    Outcome after = run(image, search("Line 10") + search("zzz"));
    EXPECT_EQ(after.beeps - before.beeps, 1);
    EXPECT_EQ(after.retraces - before.retraces, 1 + 10) << "one page draw, then the tone's ten frames";
}

}  // namespace
}  // namespace scenario
