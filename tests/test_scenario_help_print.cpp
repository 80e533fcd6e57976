// The key help on the status row and printing the body, on every machine.
#include "tests/scenario.h"

#include <algorithm>

namespace scenario {
namespace {

const std::string HELP_1 = "Help line #1: Use ARROW UP/DOWN, PAGE UP/DOWN, HOME/END to scroll text";
const std::string HELP_2 = "Help line #2: P to print, S to search, C to continue search (during edit use";
const std::string HELP_3 = "Help line #3: CTRL+X to clear, CTRL+Q to undo), ?/H for help, ESC/Q to quit ";
// 79 cells, so that a help line drawn without clearing the row first would
// leave part of it showing.
const std::string TITLE = "Help Title " + std::string(68, '~');

// Expects text of at most 80 characters; the padding makes the comparison cover the whole row, so
// leftovers of a longer earlier line would fail it.
std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

struct HelpCase {
    const char* what;
    std::vector<Key> keys;
    std::string status;  // the status row's text, all 80 cells
};

std::vector<HelpCase> help_cases()
{
    return {
        {"H shows line 1, columns 70-79 blank", keys({'H'}), padded(HELP_1)},
        {"h shows line 1", keys({'h'}), padded(HELP_1)},
        {"? shows line 1", keys({'?'}), padded(HELP_1)},
        {"? with a scan code shows line 1", keys({0x353F}), padded(HELP_1)},
        {"a key shows line 2 over line 1", keys({'H', 'x'}), padded(HELP_2)},
        {"another shows line 3", keys({'H', 'x', 'y'}), padded(HELP_3)},
        {"a third brings the title back", keys({'H', 'x', 'y', 'z'}), padded(TITLE)},
        {"Esc at line 1 brings the title back at once", keys({'H', KEY_CODE_ESC}), padded(TITLE)},
        {"Esc at line 2 brings the title back at once", keys({'H', 'x', KEY_CODE_ESC}), padded(TITLE)},
        {"Esc at line 3 ends the help and does not quit", keys({'H', 'x', 'y', KEY_CODE_ESC}), padded(TITLE)},
        {"any key with character 0x1B ends it at line 1", keys({'h', 0x7F1B}), padded(TITLE)},
        {"any key with character 0x1B ends it at line 2", keys({'h', 'x', 0x001B}), padded(TITLE)},
        {"Q at line 1 only advances", keys({'H', 'Q'}), padded(HELP_2)},
        {"Q at lines 1, 2 and 3 never quits", keys({'H', 'Q', 'q', 'Q'}), padded(TITLE)},
        {"P at line 1 only advances", keys({'H', 'P'}), padded(HELP_2)},
        {"an arrow key advances", keys({'H', KEY_CODE_DOWN}), padded(HELP_2)},
        {"arrow keys never scroll", keys({'H', KEY_CODE_DOWN, KEY_CODE_PAGE_DOWN, KEY_CODE_END}), padded(TITLE)},
        {"S and H inside the help open nothing", keys({'H', 'S', 'H'}), padded(HELP_3)},
        {"after the help the key loop runs again", keys({'H', KEY_CODE_ESC, 'h', 'x'}), padded(HELP_2)},
    };
}

class Help : public MachineTable<HelpCase> {};

TEST_P(Help, ShowsItsLinesOnTheStatusRowAndUsesUpItsKeys)
{
    const HelpCase& c = row();
    // Forty numbered lines run past one page, so a scroll key that acted would change rows 0-23.
    std::vector<uint8_t> image = doc(TITLE, numbered_body(40));
    // The run with no keys is the baseline for the page and for the retrace count.
    Outcome before = run(image, {});
    Outcome out = run(image, c.keys);
    ASSERT_FALSE(out.exit_status.has_value()) << c.what;
    EXPECT_EQ(out.row_text(24), c.status) << c.what;
    for (int col = 0; col < 80; ++col) EXPECT_EQ(out.attr(24, col), STATUS) << c.what << ", column " << col;
    // Two bytes per cell, character and attribute, so 2 × 80 × 24 bytes cover rows 0 to 23.
    EXPECT_TRUE(std::equal(out.screen().begin(), out.screen().begin() + 2 * 80 * 24, before.screen().begin()))
        << c.what << ": rows 0-23 stay as they were";
    // An equal retrace count shows that no page was drawn while the help was up.
    EXPECT_EQ(out.retraces, before.retraces) << c.what << ": no page draw";
    EXPECT_EQ(out.printer, "") << c.what;
    // The hidden cursor: the help opens no editor.
    EXPECT_EQ(out.cursor_shape, 0x0200) << c.what;
    EXPECT_EQ(out.beeps + out.bells, 0) << c.what;
}
RUN_TABLE_ON_EVERY_MACHINE(Help, HelpCase, help_cases());

struct PrintCase {
    const char* what;
    std::string title;
    std::string body;
    std::string printed;
};

std::vector<PrintCase> print_cases()
{
    // Expected printer bytes: a CR follows each LF, a 0x01 or 0x02 byte is dropped together with
    // the byte after it, and the title never goes out. So d, 0x02, 0xFF, LF, 0x01, 0x9E, e gives
    // d, LF, CR, e. Literals are split where a letter follows a hex escape, since the escape would
    // otherwise take that letter in.
    return {
        {"each LF goes out as LF then CR", "T", "one\ntwo\n", "one\n\rtwo\n\r"},
        {"code pairs are left out, whatever their parameter", "T",
         "a\x01\x41" "b\x02\x1B" "c\x01\x0D" "d\x02\xFF\n\x01\x9E" "e", "abcd\n\re"},
        {"CR LF line ends give CR LF CR", "T", "ab\r\ncd\r\n", "ab\r\n\rcd\r\n\r"},
        {"TAB, BEL, CR, 0x7F and 0x80-0xFF go out unchanged", "T", "\t\x07\r\x7F\x80\x85\xFF", "\t\x07\r\x7F\x80\x85\xFF"},
        {"no LF at the end: nothing added", "T", "last", "last"},
        {"the title is not sent", "Do not print me", "body", "body"},
        {"an empty body sends nothing", "T", "", ""},
        {"empty lines", "T", "\n\n", "\n\r\n\r"},
    };
}

class Print : public MachineTable<PrintCase> {};

TEST_P(Print, SendsTheBodyWithoutCodesEachLfFollowedByCr)
{
    const PrintCase& c = row();
    std::vector<uint8_t> image = doc(c.title, c.body);
    Outcome before = run(image, {});
    // Upper and lower case P must print the same.
    for (char key : {'P', 'p'}) {
        Outcome out = run(image, {ch(key)});
        ASSERT_FALSE(out.exit_status.has_value()) << c.what;
        EXPECT_EQ(out.printer, c.printed) << c.what;
        // The whole screen, status row included, must match the run with no keys.
        EXPECT_TRUE(out.screen() == before.screen()) << c.what << ": the page and the title are as before";
        EXPECT_EQ(out.retraces, before.retraces) << c.what;
        // Printing writes nothing to the console.
        EXPECT_EQ(out.console, "") << c.what;
        EXPECT_EQ(out.beeps + out.bells, 0) << c.what;
    }
}
RUN_TABLE_ON_EVERY_MACHINE(Print, PrintCase, print_cases());

// P first asks for the printer's status. Only a selected printer with no
// fault gets the body (a busy one is waited for by DOS); otherwise nothing
// is sent and the speaker sounds once, just as for a failed search, and the
// keys typed meanwhile are dropped all the same.
struct PrinterCase {
    const char* what;
    // The byte the printer-status query returns, handed to the run through RunOptions.
    uint8_t status;
    bool prints;
};

// In this table only 0x10 and 0x90 print; every other status, 0x00 included, must leave the
// printer untouched and sound the tone.
const PrinterCase PRINTER_CASES[] = {
    {"no printer port, as DOSBox answers", 0x00, false},
    {"not selected", 0x80, false},
    {"time-out", 0x91, false},
    {"I/O error", 0x98, false},
    {"out of paper", 0xB0, false},
    {"out of paper and time-out", 0x31, false},
    {"busy", 0x10, true},
    {"ready", 0x90, true},
};

class PrinterStatus : public MachineTable<PrinterCase> {};

TEST_P(PrinterStatus, OnlyAReadyPrinterGetsTheBody)
{
    const PrinterCase& c = row();
    std::vector<uint8_t> image = doc("T", numbered_body(40));
    Outcome before = run(image, {});
    // A search for "zz" gives one beep, the tone a refused print must match.
    Outcome failed_search = run(image, std::vector<Key>{ch('S')} + typed("zz") + keys({KEY_CODE_ENTER}));
    ASSERT_EQ(failed_search.beeps, 1);
    machine::RunOptions options;
    options.printer_status = c.status;
    // The q and Page Down come after P; had either run, the viewer would have quit or scrolled.
    Outcome out = run(image, keys({'P', 'q', KEY_CODE_PAGE_DOWN}), options);
    EXPECT_FALSE(out.exit_status.has_value()) << c.what << ": the typed q was dropped";
    // The status is read exactly once per P.
    EXPECT_EQ(out.printer_status_reads, 1) << c.what;
    // A print sends the body plus one CR for each of its 40 LFs.
    EXPECT_EQ(out.printer.size(), c.prints ? numbered_body(40).size() + 40 : 0u) << c.what;
    EXPECT_EQ(out.beeps, c.prints ? 0 : failed_search.beeps) << c.what;
    // A refused print costs ten retraces for the tone and no redraw; a print costs none.
    EXPECT_EQ(out.retraces - before.retraces, c.prints ? 0 : 10) << c.what << ": the ten-frame tone, nothing redrawn";
    EXPECT_EQ(out.bells, 0) << c.what;
    EXPECT_TRUE(out.screen() == before.screen()) << c.what << ": the page and the title are as before";
}
RUN_TABLE_ON_EVERY_MACHINE(PrinterStatus, PrinterCase, PRINTER_CASES);

class HelpPrint : public OnEveryMachine {};
RUN_ON_EVERY_MACHINE(HelpPrint);

// Keys typed while the body goes to the printer run nothing: not a quit,
// not a scroll, not a second print.
TEST_P(HelpPrint, KeysTypedDuringPrintingAreDropped)
{
    std::vector<uint8_t> image = doc("T", numbered_body(40));
    // Everything after P is dropped: q, Page Down, a second p, S and Esc.
    Outcome out = run(image, keys({'P', 'q', KEY_CODE_PAGE_DOWN, 'p', 'S', KEY_CODE_ESC}));
    EXPECT_FALSE(out.exit_status.has_value());
    EXPECT_EQ(out.printer.size(), numbered_body(40).size() + 40);
    // Row 0 still shows the first line, so Page Down did not scroll; the status row still shows
    // the title, so S opened no prompt.
    EXPECT_EQ(trimmed_row(out, 0), "Line 00");
    EXPECT_EQ(trimmed_row(out, 24), "T");
    EXPECT_EQ(out.cursor_shape, 0x0200);
}

// Help and printing leave the match alone: the highlight stays, and C goes
// on from the same match.
TEST_P(HelpPrint, TheMatchSurvivesHelpAndPrinting)
{
    std::vector<uint8_t> image = doc("T", "ab cd ab cd ab\n");
    // Ctrl+X empties the field before "ab" is typed; Enter finds the first "ab" at column 0 and C
    // moves to the second at column 6.
    const std::vector<Key> found =
        std::vector<Key>{ch('S'), Key{KEY_CODE_CTRL_X}} + typed("ab") + keys({KEY_CODE_ENTER, 'C'});
    Outcome at_match = run(image, found);
    ASSERT_EQ(at_match.attr(0, 6), HIGHLIGHT);

    for (const auto& detour : {keys({'H', KEY_CODE_ESC}), keys({'h', 'x', 'y', 'z'}), keys({'?', 'x', KEY_CODE_ESC})}) {
        Outcome helped = run(image, found + detour);
        EXPECT_TRUE(helped.screen() == at_match.screen()) << "help keeps the highlighted page";
        Outcome next = run(image, found + detour + keys({'c'}));
        // C after the detour moves on to the third "ab" at columns 12-13, so the match the help
        // left behind is still the second one.
        EXPECT_EQ(next.attr(0, 6), TEXT);
        EXPECT_EQ(next.attr(0, 12), HIGHLIGHT) << "C goes on from the same match";
        EXPECT_EQ(next.attr(0, 13), HIGHLIGHT);
        EXPECT_EQ(next.beeps, 0);
    }
    Outcome printed = run(image, found + keys({'P'}));
    EXPECT_TRUE(printed.screen() == at_match.screen()) << "printing keeps the highlighted page";
    // The body's single LF goes out with a CR after it.
    EXPECT_EQ(printed.printer, "ab cd ab cd ab\n\r");
}

// The shipped introduction: a body of 1,374 bytes with 12 code pairs and
// 29 LFs goes out as 1,350 body bytes and 29 CRs.
TEST_P(HelpPrint, TheShippedIntroductionPrints1379Bytes)
{
    Outcome out = run(shipped_image("intro"), {ch('p')});
    ASSERT_FALSE(out.exit_status.has_value());
    // Twelve code pairs drop 24 bytes, 1,374 minus 24 is 1,350, and 29 added CRs make 1,379.
    EXPECT_EQ(out.printer.size(), 1379u);
    EXPECT_EQ(std::count(out.printer.begin(), out.printer.end(), '\r'), 29);
    EXPECT_EQ(std::count(out.printer.begin(), out.printer.end(), '\n'), 29);
    // The body ends with an LF, so the output ends LF CR.
    EXPECT_EQ(out.printer.substr(out.printer.size() - 2), "\n\r");
    // No byte that opens a code pair is left in the output.
    EXPECT_EQ(out.printer.find_first_of(std::string("\x01\x02", 2)), std::string::npos);
}

}  // namespace
}  // namespace scenario
