// What only the real DOS program shows: its start-up and exit around DOS,
// the CPU check, memory and vector handling, the monochrome display,
// printer faults, and the two shipped programs.
#include <gtest/gtest.h>

#include <string>

#include "document/image_format.h"
#include "platform/dos/viewer_binary.h"
#include "platform/key_codes.h"
#include "tests/largest_document.h"
#include "tests/selfdoc_cli.h"
#include "tests/simulator.h"
#include "tests/virtual_pc.h"
#include "tools/exe.h"
#include "tools/image.h"

namespace {

using machine::Key;
using machine::Outcome;
using machine::Simulator;
using machine::Vector;
using machine::VectorSet;

const Key ESC{KEY_CODE_ESC};
const Key ENTER{KEY_CODE_ENTER};
const Key PRINT{0x1970};   // p with its scan code
const Key SEARCH{0x1F73};  // s with its scan code
const Key END{KEY_CODE_END};
const Key CONTINUE{0x2E63};  // c with its scan code

const Vector USER_VECTOR{machine::USER_VECTOR_SEGMENT, machine::USER_VECTOR_OFFSET};
const Vector USER_BREAK_VECTOR{machine::USER_BREAK_VECTOR_SEGMENT, machine::USER_BREAK_VECTOR_OFFSET};

std::vector<uint8_t> small_image() { return selfdoc::build_image(0x1F, 0x70, 0x4E, "A title", "\nFirst\nSecond\n"); }

// The user's screen, cursor and vector are as they were before the run.
void expect_restored(const Outcome& out)
{
    EXPECT_EQ(out.colour, machine::user_screen());
    EXPECT_EQ(out.cursor_position, machine::USER_CURSOR_POSITION);
    EXPECT_EQ(out.cursor_shape, machine::USER_CURSOR_SHAPE);
    EXPECT_EQ((Vector{out.vector_segment, out.vector_offset}), USER_VECTOR);
    EXPECT_EQ((Vector{out.break_vector_segment, out.break_vector_offset}), USER_BREAK_VECTOR);
}

// ... and the program never wrote to video memory at all.
void expect_untouched(const Simulator& pc, const Outcome& out)
{
    EXPECT_FALSE(pc.report().wrote_video);
    expect_restored(out);
}

// The critical-error vector, then the Ctrl+Break vector, are taken at the
// start and given back at the end in the reverse order.
TEST(DosStart, InstallsItsHandlersAndPutsTheUsersBack)
{
    Simulator pc;
    std::vector<uint8_t> exe = program_for(selfdoc::dos_viewer_binary(), small_image());
    Outcome running = pc.run_exe(exe, {});
    ASSERT_EQ(pc.report().vector_sets.size(), 2u);
    VectorSet error = pc.report().vector_sets[0], ctrl_break = pc.report().vector_sets[1];
    EXPECT_EQ(error.number, 0x24);
    EXPECT_EQ(ctrl_break.number, 0x23);
    EXPECT_EQ((Vector{running.vector_segment, running.vector_offset}), error.vector);
    EXPECT_EQ((Vector{running.break_vector_segment, running.break_vector_offset}), ctrl_break.vector);
    // The handlers lie in the program's own code: MOV AL, 0 then IRET for a
    // critical error, a bare IRET for a break.
    ASSERT_EQ(error.vector.segment, pc.report().load_segment);
    ASSERT_EQ(ctrl_break.vector.segment, pc.report().load_segment);
    size_t at = selfdoc::EXE_HEADER_BYTES + error.vector.offset;
    EXPECT_EQ(std::vector<uint8_t>(exe.begin() + at, exe.begin() + at + 3), (std::vector<uint8_t>{0xB0, 0x00, 0xCF}));
    EXPECT_EQ(exe.at(selfdoc::EXE_HEADER_BYTES + ctrl_break.vector.offset), 0xCF);

    Outcome quit = pc.run_exe(exe, {ESC});
    EXPECT_EQ(quit.exit_status, 0);
    EXPECT_EQ(pc.report().vector_sets,
              (std::vector<VectorSet>{error, ctrl_break, {0x23, USER_BREAK_VECTOR}, {0x24, USER_VECTOR}}));
    expect_restored(quit);
}

TEST(DosStart, WithoutMemoryItSaysSoAndTouchesNothing)
{
    Simulator pc;
    machine::RunOptions options;
    options.alloc_fails = true;
    Outcome out = pc.run(small_image(), {ESC}, options);
    EXPECT_EQ(out.console, "Not enough memory\r\n");
    EXPECT_EQ(out.exit_status, 1);
    EXPECT_EQ(pc.report().allocations, 1);
    EXPECT_EQ(pc.report().vector_sets.size(), 4u);
    expect_untouched(pc, out);
}

// Every damage is found before the program takes anything: no vector, no
// memory, no screen. The image lies in the program file up to the stack, so
// a word count that reaches into the stack is refused even though the
// stack's zero bytes would not change the sum.
TEST(DosStart, DamagedImageExitsWithoutTouchingAnything)
{
    std::vector<uint8_t> good = small_image();
    size_t image_room = (good.size() + 15) / 16 * 16;  // up to the stack
    struct Case {
        const char* name;
        size_t offset;
        uint16_t value;  // the word written at offset
        bool damaged;
    } cases[] = {
        {"a body byte", 16, static_cast<uint16_t>(good[16] | (good[17] ^ 0x01) << 8), true},
        {"the checksum", 0, static_cast<uint16_t>((good[0] | good[1] << 8) + 1), true},
        {"a word count of 0", 2, 0, true},
        {"a word count through the zero fill", 2, static_cast<uint16_t>((image_room - 4) / 2), false},
        {"a word count into the stack", 2, static_cast<uint16_t>((image_room - 4) / 2 + 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image = good;
        write_le16(&image[c.offset], c.value);
        Simulator pc;
        Outcome out = pc.run(image, {});
        if (!c.damaged) {
            EXPECT_FALSE(out.exit_status);
            EXPECT_EQ(out.row_text(24).substr(0, 8), "A title ");
            continue;
        }
        EXPECT_EQ(out.exit_status, 2);
        EXPECT_EQ(pc.report().allocations, 0);
        EXPECT_TRUE(pc.report().vector_sets.empty());
        EXPECT_EQ(out.retraces, 0);
        expect_untouched(pc, out);
    }
}

// On a monochrome display the program draws at 0xB000 only, and its retrace
// wait gives up on a status port that does not answer after a frame's time
// by the timer, however fast the processor: the speaker tone still lasts ten
// frames (the simulator checks it).
TEST(DosStart, MonochromeDrawsAtB000Only)
{
    for (bool port_floats : {false, true}) {
        SCOPED_TRACE(port_floats ? "status port reads 0xFF" : "status port toggles");
        Simulator pc;
        pc.status_port_floats = port_floats;
        machine::RunOptions options;
        options.display = machine::DISPLAY_80X25_MONO;
        const Key z{0x2C7A};  // z with its scan code
        Outcome out = pc.run(small_image(), {SEARCH, z, z, ENTER}, options);
        EXPECT_FALSE(out.exit_status);
        EXPECT_EQ(out.row_text(1).substr(0, 6), "First ");
        EXPECT_EQ(out.row_text(24).substr(0, 8), "A title ");
        EXPECT_EQ(out.attr(1, 0), 0x1F);
        EXPECT_EQ(out.colour, (std::array<uint8_t, 4000>{})) << "the colour buffer was written";
        EXPECT_EQ(out.beeps, 1);
        EXPECT_EQ(out.retraces, port_floats ? 0 : 12);  // first page, tone, redraw
    }
}

// DOS asks the installed handler about each failing byte; the answer is
// "ignore", the byte is lost and printing goes on to the end.
TEST(DosStart, PrinterFaultsAreIgnoredByTheHandler)
{
    const std::string sent = "ab\n\rcd\n\r";  // the body "ab\ncd\n", each LF followed by CR
    std::vector<uint8_t> image = selfdoc::build_image(0x1F, 0x70, 0x70, "T", "ab\ncd\n");
    struct Case {
        std::vector<size_t> faults;
    } cases[] = {{{}}, {{0}}, {{3}}, {{7}}, {{1, 2}}, {{0, 1, 2, 3, 4, 5, 6, 7}}};
    for (const Case& c : cases) {
        std::string expected;
        for (size_t i = 0; i < sent.size(); ++i)
            if (std::find(c.faults.begin(), c.faults.end(), i) == c.faults.end()) expected += sent[i];
        SCOPED_TRACE(expected);
        Simulator pc;
        machine::RunOptions options;
        options.printer_faults = c.faults;
        Outcome out = pc.run(image, {PRINT}, options);
        EXPECT_EQ(out.printer, expected);
        EXPECT_EQ(out.handler_calls, static_cast<int>(c.faults.size()));
        EXPECT_EQ(out.handler_answers_ignore, static_cast<int>(c.faults.size()));
        EXPECT_EQ(out.row_text(24).substr(0, 2), "T ");
        EXPECT_TRUE(out.console.empty());
    }
}

// The CPU check runs before any compiled code: on an 8086 or a 286 the
// program says why it stops and exits with status 3, having touched nothing.
TEST(DosStart, OlderProcessorsGetAMessage)
{
    for (machine::Cpu cpu : {machine::Cpu::i8086, machine::Cpu::i286, machine::Cpu::i386}) {
        SCOPED_TRACE(static_cast<int>(cpu));
        Simulator pc;
        pc.cpu = cpu;
        Outcome out = pc.run(small_image(), {});
        if (cpu == machine::Cpu::i386) {
            EXPECT_FALSE(out.exit_status);
            EXPECT_TRUE(pc.report().wrote_video);
            continue;
        }
        EXPECT_EQ(out.console, "This program needs a 386 or later processor.\r\n");
        EXPECT_EQ(out.exit_status, 3);
        EXPECT_EQ(pc.report().allocations, 0);
        EXPECT_TRUE(pc.report().vector_sets.empty());
        expect_untouched(pc, out);
    }
}

// Interrupt handlers of the BIOS, of DOS and of the hardware run on the
// program's 256-byte stack too, so the viewer itself keeps to half of it on
// every path, the deepest calls of each command included.
TEST(DosStart, EveryCommandKeepsToHalfTheStack)
{
    const Key A{0x1E61}, HELP{0x2368}, C{0x2E63}, Z{0x2C7A};  // letters with their scan codes
    const Key LEFT{KEY_CODE_LEFT}, DEL{KEY_CODE_DELETE}, BACKSPACE{KEY_CODE_BACKSPACE}, CTRL_Q{KEY_CODE_CTRL_Q},
        CTRL_X{KEY_CODE_CTRL_X}, PGDN{KEY_CODE_PAGE_DOWN}, PGUP{KEY_CODE_PAGE_UP}, END{KEY_CODE_END},
        HOME{KEY_CODE_HOME}, UP{KEY_CODE_UP}, DOWN{KEY_CODE_DOWN};
    std::string body;
    for (int line = 0; line < 60; ++line) body += "line " + std::to_string(line) + " of the \x01\x1E" "body\n";
    std::vector<uint8_t> image = selfdoc::build_image(0x1F, 0x70, 0x4E, "Stack", body);
    struct Case {
        const char* name;
        std::vector<Key> keys;
    } cases[] = {
        {"scrolling", {PGDN, PGUP, END, HOME, DOWN, UP, Key{KEY_CODE_DOWN, SHIFT_RIGHT}, Key{KEY_CODE_UP, SHIFT_LEFT}}},
        {"search found and continued", {SEARCH, A, ENTER, C, C}},
        {"search not found", {SEARCH, Z, Z, ENTER}},
        {"field editing",
         {SEARCH, A, A, LEFT, DEL, BACKSPACE, CTRL_Q, CTRL_X, Key{KEY_CODE_INSERT, SHIFT_INSERT}, A, ESC}},
        {"help", {HELP, HELP, HELP}},
        {"printing with faults", {PRINT}},
        {"Ctrl+Break while printing", {Key{KEY_CODE_CTRL_BREAK}, PRINT}},
        {"quit", {ESC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Simulator pc;
        machine::RunOptions options;
        options.printer_faults = {0, 5};
        pc.run(image, c.keys, options);
        EXPECT_GT(pc.report().stack_bytes_used, 0);
        EXPECT_LE(pc.report().stack_bytes_used, 128);
    }
}

// Ctrl+Break while the viewer runs: DOS finds it at the viewer's next
// character call (the bell of a full search field, a byte for the printer)
// and calls the viewer's handler, which lets the call go on. The viewer
// carries on and later quits with the user's screen back.
TEST(DosStart, CtrlBreakNeitherEndsNorDisturbsTheViewer)
{
    const Key CTRL_BREAK{KEY_CODE_CTRL_BREAK};
    machine::RunOptions insert_mode;
    insert_mode.initial_shift = SHIFT_INSERT;
    std::vector<Key> full_field = {Key{KEY_CODE_CTRL_BREAK, SHIFT_INSERT}, Key{SEARCH.code, SHIFT_INSERT}};
    for (int i = 0; i < 21; ++i) full_field.push_back(Key{0x1E61, SHIFT_INSERT});  // 'a'; the 21st rings the bell
    full_field.push_back(ESC);

    Simulator pc;
    Outcome carried_on = pc.run(small_image(), full_field, insert_mode);
    EXPECT_EQ(carried_on.break_handler_calls, 1);
    EXPECT_EQ(carried_on.bells, 1) << "the bell rang after all";
    EXPECT_FALSE(carried_on.ended_by_break);
    EXPECT_FALSE(carried_on.exit_status.has_value());
    EXPECT_EQ(carried_on.row_text(1).substr(0, 6), "First ");

    full_field.push_back(ESC);
    Outcome quit = pc.run(small_image(), full_field, insert_mode);
    EXPECT_EQ(quit.exit_status, 0);
    expect_restored(quit);

    Outcome printed = pc.run(small_image(), {CTRL_BREAK, PRINT});
    EXPECT_EQ(printed.break_handler_calls, 1);
    EXPECT_EQ(printed.printer, "\n\rFirst\n\rSecond\n\r") << "no byte lost";
    EXPECT_FALSE(printed.ended_by_break);
}

// Ctrl+C and Ctrl+Break on a page, in the search field, or typed after the
// quitting Esc: the program exits with no key left in the keyboard buffer
// and no break held by DOS, which the shell would otherwise meet at its next
// character call ("^C", and the next batch line's first character lost).
TEST(DosStart, NoBreakAndNoKeyIsLeftForTheShell)
{
    const Key CTRL_C{KEY_CODE_CTRL_C}, CTRL_BREAK{KEY_CODE_CTRL_BREAK}, PGDN{KEY_CODE_PAGE_DOWN};
    struct Case {
        const char* what;
        std::vector<Key> keys;
    } cases[] = {
        {"Ctrl+C on a page", {CTRL_C, ESC}},
        {"Ctrl+Break on a page", {CTRL_BREAK, ESC}},
        {"Ctrl+C in the search field", {SEARCH, CTRL_C, ESC, ESC}},
        {"Ctrl+Break in the search field", {SEARCH, CTRL_BREAK, ESC, ESC}},
        {"both, on a page and in the field", {CTRL_BREAK, CTRL_C, SEARCH, CTRL_C, CTRL_BREAK, ENTER, ESC}},
        {"Ctrl+C after the Esc", {ESC, CTRL_C}},
        {"Ctrl+Break after the Esc", {ESC, CTRL_BREAK}},
        {"keys after the Esc", {ESC, PGDN, SEARCH, CTRL_BREAK, CTRL_C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Simulator pc;
        Outcome out = pc.run(small_image(), c.keys);
        EXPECT_EQ(out.exit_status, 0);
        EXPECT_FALSE(out.ended_by_break);
        EXPECT_EQ(pc.report().keys_left, 0u);
        EXPECT_FALSE(pc.report().break_left_pending);
        expect_restored(out);
    }
}

// The largest image a program can carry, in the segment of its own: its
// last page, a word on its very last line, the search continued until
// nothing is left, the whole body printed, and a quit. Each screen is the
// virtual PC's for the same keys.
TEST(DosStart, TheLargestDocumentRuns)
{
    std::vector<uint8_t> image = largest_image();
    ASSERT_EQ(image.size(), 65536u);
    const std::string word = LARGEST_LAST_WORD;
    std::vector<Key> search = {SEARCH};
    for (char c : word) search.push_back(Key{static_cast<uint16_t>(c)});
    search.push_back(ENTER);
    std::vector<Key> search_all = search;
    search_all.push_back(CONTINUE);
    std::vector<Key> quit = search_all;
    quit.push_back(ESC);

    Simulator pc;
    Outcome end = pc.run(image, {END});
    EXPECT_EQ(end.row_text(23).substr(80 - 1 - word.size(), word.size()), word);
    EXPECT_EQ(end.colour, machine::virtual_pc().run(image, {END}).colour);

    Outcome found = pc.run(image, search);
    EXPECT_EQ(found.colour, machine::virtual_pc().run(image, search).colour);
    EXPECT_EQ(found.attr(23, 79 - word.size()), 0x4E) << "the match is highlighted";
    EXPECT_EQ(found.beeps, 0);

    Outcome none_left = pc.run(image, search_all);
    EXPECT_EQ(none_left.beeps, 1);
    EXPECT_EQ(none_left.attr(23, 79 - word.size()), 0x1F) << "the highlight is gone";
    EXPECT_EQ(none_left.colour, end.colour);

    Outcome printed = pc.run(image, {PRINT});
    std::string body(reinterpret_cast<const char*>(image.data()) + 7 + std::string("Largest").size() + 1);
    std::string expected;
    for (char c : body) expected += c == '\n' ? std::string("\n\r") : std::string(1, c);
    EXPECT_EQ(printed.printer.size(), expected.size());
    EXPECT_TRUE(printed.printer == expected);

    Outcome quitted = pc.run(image, quit);
    EXPECT_EQ(quitted.exit_status, 0);
    expect_restored(quitted);
}

// The shipped programs show their title and first page exactly as the
// virtual PC shows the same image, and quit back to the user's screen.
TEST(DosStart, ShippedProgramsShowTheirFirstPage)
{
    for (std::string name : {"INTRO", "NOTES"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> exe = read_bytes(DOS_BUILD_DIR "/" + name + ".EXE");
        std::vector<uint8_t> image = image_in_program(exe);
        std::string title(reinterpret_cast<const char*>(image.data()) + 7);
        Simulator pc;
        Outcome first = pc.run_exe(exe, {});
        EXPECT_FALSE(first.exit_status);
        EXPECT_EQ(first.row_text(24), title + std::string(80 - title.size(), ' '));
        EXPECT_EQ(first.attr(24, 0), 0x70);
        EXPECT_EQ(first.attr(0, 0), 0x1F);
        Outcome reference = machine::virtual_pc().run(image, {});
        EXPECT_EQ(first.colour, reference.colour);
        EXPECT_EQ(first.cursor_shape, 0x0200);

        Outcome quit = pc.run_exe(exe, {ESC});
        EXPECT_EQ(quit.exit_status, 0);
        expect_restored(quit);
    }
}

}  // namespace
