// The PC simulator is strict: a program that leaves its model fails the test
// instead of running on. Tiny hand-assembled programs show each check.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "document/image_format.h"
#include "platform/key_codes.h"
#include "tests/simulator.h"
#include "tests/selfdoc_cli.h"
#include "tools/exe.h"
#include "tools/image.h"

namespace {

// A program file whose viewer part is `code`, behind the short jump, the
// image paragraph word and the image size word that every viewer binary
// starts with.
std::vector<uint8_t> program(std::vector<uint8_t> code)
{
    std::vector<uint8_t> viewer = {0xEB, 0x04, 0, 0, 0, 0};
    viewer.insert(viewer.end(), code.begin(), code.end());
    size_t paragraph = (viewer.size() + 15) / 16 + 16;  // behind the stack
    write_le16(&viewer[selfdoc::VIEWER_IMAGE_PARAGRAPH_OFFSET], static_cast<uint16_t>(paragraph));
    return program_for(viewer, selfdoc::build_image(0x1F, 0x70, 0x70, "T", "\n"));
}

const std::vector<uint8_t> EXIT = {0xB8, 0x00, 0x4C, 0xCD, 0x21};  // mov ax, 4C00h; int 21h

std::vector<uint8_t> then_exit(std::vector<uint8_t> code)
{
    code.insert(code.end(), EXIT.begin(), EXIT.end());
    return code;
}

// Installs the handler at offset 0x21 for vector 24h, asks for the
// printer's status, prints 'A' and exits.
std::vector<uint8_t> printing_with_handler(std::vector<uint8_t> handler)
{
    std::vector<uint8_t> code = then_exit({
        0x0E, 0x1F,              // push cs; pop ds
        0xBA, 0x21, 0x00,        // mov dx, handler
        0xB8, 0x24, 0x25,        // mov ax, 2524h
        0xCD, 0x21,              // int 21h
        0xB4, 0x02, 0x31, 0xD2,  // mov ah, 2; xor dx, dx
        0xCD, 0x17,              // int 17h
        0xB2, 0x41, 0xB4, 0x05,  // mov dl, 'A'; mov ah, 5
        0xCD, 0x21,              // int 21h
    });
    code.insert(code.end(), handler.begin(), handler.end());
    return code;
}

TEST(DosSimulator, ProgramsOutsideTheModelFail)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> code;
        const char* failure;
    } cases[] = {
        {"unknown interrupt", then_exit({0xCD, 0x13}), "unknown interrupt 19"},
        {"unknown DOS service", then_exit({0xB4, 0x30, 0xCD, 0x21}), "unknown DOS service"},
        {"video page 1", then_exit({0xB7, 0x01, 0xB4, 0x02, 0xCD, 0x10}), "display page 1"},
        {"unknown port", then_exit({0xE4, 0x60}), "IN from unknown port 96"},
        {"timer read unlatched", then_exit({0xE4, 0x40}), "without a latch command"},
        {"timer channel 0 reprogrammed", then_exit({0xB0, 0x36, 0xE6, 0x43}), "is not for channel 2"},
        {"speaker port bits", then_exit({0xB0, 0xFF, 0xE6, 0x61}), "port 0x61 write changes bits 2-7"},
        {"write to the vector table",
         then_exit({0x31, 0xC0, 0x8E, 0xC0, 0x26, 0xA2, 0x90, 0x00}), "outside the program's variables"},
        {"stack wrapping round its segment",
         then_exit({0xB9, 0x90, 0x00, 0x50, 0xE2, 0xFD}), "outside the program's variables"},  // 144 pushes
        // SS := CS with SP at the same linear top, as the viewer's start-up
        // does; then 144 pushes run into the variables below the stack.
        {"stack overflow into the variables",
         then_exit({0x8C, 0xD0, 0x8C, 0xCB, 0x29, 0xD8, 0xB1, 0x04, 0xD3, 0xE0, 0x05, 0x00, 0x01, 0x8E, 0xD3,
                    0x89, 0xC4, 0xB9, 0x90, 0x00, 0x50, 0xE2, 0xFD}),
         "a stack overflow"},
        {"printing unasked", then_exit({0xB2, 0x41, 0xB4, 0x05, 0xCD, 0x21}), "before its status was asked"},
        {"printer initialised", then_exit({0xB4, 0x01, 0x31, 0xD2, 0xCD, 0x17}), "unknown printer service"},
        {"status of LPT2", then_exit({0xB4, 0x02, 0xBA, 0x01, 0x00, 0xCD, 0x17}), "other than LPT1"},
        {"block kept at exit", then_exit({0xBB, 0xFB, 0x00, 0xB4, 0x48, 0xCD, 0x21}), "still held at exit"},
        {"handler changes BX", printing_with_handler({0xBB, 0x01, 0x00, 0xB0, 0x00, 0xCF}),
         "critical-error handler changed register"},
        {"handler answers abort", printing_with_handler({0xB0, 0x02, 0xCF}), "answered 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine::Simulator pc;
        machine::RunOptions options;
        options.printer_faults = {0};
        std::vector<uint8_t> exe = program(c.code);
        EXPECT_NONFATAL_FAILURE(pc.run_exe(exe, {}, options), c.failure);
    }
}

TEST(DosSimulator, AWellBehavedHandlerPasses)
{
    machine::Simulator pc;
    machine::RunOptions options;
    options.printer_faults = {0};
    machine::Outcome out = pc.run_exe(program(printing_with_handler({0xB0, 0x00, 0xCF})), {}, options);
    EXPECT_EQ(out.exit_status, 0);
    EXPECT_EQ(out.handler_calls, 1);
    EXPECT_EQ(out.handler_answers_ignore, 1);
    EXPECT_EQ(out.printer, "");
    EXPECT_TRUE(pc.report().errors.empty());
}

// Reads a key (Ctrl+Break in the script), installs `handler` at offset
// 0x1F for vector 23h unless it is empty, writes 'A' to the console and
// exits.
std::vector<uint8_t> breaking_with_handler(std::vector<uint8_t> handler)
{
    std::vector<uint8_t> code = {0x31, 0xC0, 0xCD, 0x16};  // xor ax, ax; int 16h
    std::vector<uint8_t> install = {
        0x0E, 0x1F,        // push cs; pop ds
        0xBA, 0x1F, 0x00,  // mov dx, handler
        0xB8, 0x23, 0x25,  // mov ax, 2523h
        0xCD, 0x21,        // int 21h
    };
    if (!handler.empty()) code.insert(code.end(), install.begin(), install.end());
    else code.insert(code.end(), 10, 0x90);  // nop, so that the rest stays in place
    const std::vector<uint8_t> say_a = {0xB2, 0x41, 0xB4, 0x02, 0xCD, 0x21};  // mov dl, 'A'; mov ah, 2; int 21h
    code.insert(code.end(), say_a.begin(), say_a.end());
    code = then_exit(code);
    code.insert(code.end(), handler.begin(), handler.end());
    return code;
}

// DOS finds the break at the next character call: its own handler ends the
// program there; a handler of the program's that returns with IRET and
// every register kept lets DOS make the call after all.
TEST(DosSimulator, CtrlBreakGoesThroughVector23)
{
    const std::vector<machine::Key> ctrl_break = {machine::Key{KEY_CODE_CTRL_BREAK}};
    machine::Simulator pc;
    machine::Outcome ended = pc.run_exe(program(breaking_with_handler({})), ctrl_break);
    EXPECT_TRUE(ended.ended_by_break);
    EXPECT_FALSE(ended.exit_status.has_value());
    EXPECT_EQ(ended.console, "");

    machine::Outcome ignored = pc.run_exe(program(breaking_with_handler({0xCF})), ctrl_break);
    EXPECT_FALSE(ignored.ended_by_break);
    EXPECT_EQ(ignored.break_handler_calls, 1);
    EXPECT_EQ(ignored.console, "A");
    EXPECT_EQ(ignored.exit_status, 0);

    machine::Outcome unbroken = pc.run_exe(program(breaking_with_handler({0xCF})), {machine::Key{0x1E61}});
    EXPECT_EQ(unbroken.break_handler_calls, 0);
    EXPECT_EQ(unbroken.console, "A");

    EXPECT_NONFATAL_FAILURE(pc.run_exe(program(breaking_with_handler({0xB2, 0x42, 0xCF})), ctrl_break),
                            "Ctrl+Break handler changed register");  // mov dl, 'B'; iret
}

// Ctrl+C is a key like any other to the BIOS: DOS takes it as a break when
// it comes first in the keyboard buffer at a character call, and leaves it
// when another key is ahead of it.
TEST(DosSimulator, CtrlCFirstInTheBufferIsABreak)
{
    const machine::Key A{0x1E61}, CTRL_C{KEY_CODE_CTRL_C};
    machine::Simulator pc;
    machine::Outcome taken = pc.run_exe(program(breaking_with_handler({0xCF})), {A, CTRL_C});
    EXPECT_EQ(taken.break_handler_calls, 1);
    EXPECT_EQ(taken.console, "A");
    EXPECT_EQ(pc.report().keys_left, 0u);

    machine::Outcome behind = pc.run_exe(program(breaking_with_handler({0xCF})), {A, A, CTRL_C});
    EXPECT_EQ(behind.break_handler_calls, 0);
    EXPECT_EQ(behind.console, "A");
    EXPECT_EQ(pc.report().keys_left, 2u);

    EXPECT_TRUE(pc.run_exe(program(breaking_with_handler({})), {A, CTRL_C}).ended_by_break);
}

}  // namespace
