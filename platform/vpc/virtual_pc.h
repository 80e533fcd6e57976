// The virtual PC: the platform seam over plain memory, so that the viewer
// core runs in-process on scripted keys. The tests run their scenarios on
// it, and `selfdoc render` and `selfdoc html` picture a document with it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vpc {

// The 2000 cells of the PC's 80x25 text screen: character, attribute,
// character, ... A shorter screen takes the first rows, the rest stays 0.
using Cells = std::array<uint8_t, 4000>;
// A count for each byte of a text screen, in the order of Cells.
using ByteCounts = std::array<int, 4000>;

// One scripted key and the BIOS shift flags in force once it has been read
// (until the next key is read).
struct Key {
    uint16_t code;
    uint8_t shift = 0;
};

// What the user had on screen before the program started: every run starts
// from the same recognisable screen so that restoring it can be seen.
constexpr uint16_t USER_CURSOR_POSITION = 0x0A05;  // row 10, column 5
constexpr uint16_t USER_CURSOR_SHAPE = 0x0607;
constexpr uint16_t USER_VECTOR_OFFSET = 0x1234;    // critical-error vector
constexpr uint16_t USER_VECTOR_SEGMENT = 0xF00D;
constexpr uint16_t USER_BREAK_VECTOR_OFFSET = 0x5678;  // Ctrl+Break vector, DOS's own
constexpr uint16_t USER_BREAK_VECTOR_SEGMENT = 0xF00D;
Cells user_screen();

// The initial video mode in bits 4-5 of the BIOS equipment word.
constexpr uint8_t DISPLAY_EGA = 0x00, DISPLAY_40X25_COLOUR = 0x10, DISPLAY_80X25_COLOUR = 0x20,
                  DISPLAY_80X25_MONO = 0x30;

struct RunOptions {
    bool alloc_fails = false;       // the 251-paragraph allocation fails
    // Paragraphs free for allocations once the program is loaded; unset:
    // the rest of conventional memory, far more than the viewer asks for.
    std::optional<uint16_t> free_paragraphs;
    uint8_t display = DISPLAY_80X25_COLOUR;  // equipment word bits 4-5
    uint8_t initial_shift = 0;      // shift flags before the first key
    // Called with the screen each time the program takes a key, before the
    // key's command runs (virtual PC).
    std::function<void(const Cells& screen)> on_key_read;
    // Printer output calls (0-based, in call order) that fail with a device
    // error, so the installed critical-error handler is asked (the PC
    // simulator only).
    std::vector<size_t> printer_faults;
    // LPT1's status as the BIOS reports it (INT 17h/02h): selected and not
    // busy; DOSBox answers 0x00, as if there were no port.
    uint8_t printer_status = 0x90;
    // Rows of the page, 1 to 24, the status row right below them (virtual
    // PC). The PC's screen and the PC simulator's have 24.
    uint8_t page_rows = 24;

    bool monochrome() const { return display == DISPLAY_80X25_MONO; }
};

// The machine at the end of a run. The PC simulator, which runs the real
// DOS program, reports the same record; a few fields only it fills.
struct Outcome {
    Cells colour{};                      // cells at segment 0xB800
    Cells mono{};                        // cells at segment 0xB000
    bool monochrome = false;             // which of the two the run used
    uint16_t cursor_position = 0;
    uint16_t cursor_shape = 0;
    int cursor_shape_sets = 0;           // calls that set the cursor shape
    std::vector<uint16_t> alloc_requests;  // paragraphs asked for, in call order
    std::string console;                 // standard output, without the '$'
    std::string printer;                 // bytes sent to the printer
    int printer_status_reads = 0;        // questions for the printer's status
    int beeps = 0;                       // speaker tones
    int bells = 0;                       // console bells (0x07 via console output)
    long retraces = 0;                   // wait_retrace calls, beeps' included
    std::optional<int> exit_status;      // empty: still waiting for a key
    uint16_t vector_offset = 0;          // critical-error vector at the end
    uint16_t vector_segment = 0;
    uint16_t break_vector_offset = 0;    // Ctrl+Break vector at the end
    uint16_t break_vector_segment = 0;
    int break_handler_calls = 0;         // breaks passed to the program's handler (simulator)
    bool ended_by_break = false;         // DOS's own break handler ended the program (simulator)
    int handler_answers_ignore = 0;      // printer faults answered with 0 (simulator)
    int handler_calls = 0;               // (simulator)
    uint64_t instructions = 0;           // (simulator)
    size_t keys_read = 0;                // scripted keys the program took (virtual PC)
    // Writes into each byte of the screen in use since the program last
    // took a key (since its start if it took none).
    ByteCounts video_writes{};

    const Cells& screen() const { return monochrome ? mono : colour; }
    std::string row_text(int row) const;            // 80 characters, CP437 bytes
    uint8_t attr(int row, int col) const { return screen()[2 * (row * 80 + col) + 1]; }
    uint8_t ch(int row, int col) const { return screen()[2 * (row * 80 + col)]; }
};

// Runs the viewer with `image` as its document until it exits or waits for a
// key with none left in the script.
Outcome run(const std::vector<uint8_t>& image, const std::vector<Key>& keys, const RunOptions& options = {});

// Points the document memory at `image` without running the viewer, for
// tests of single core routines.
void load(const std::vector<uint8_t>& image);

}  // namespace vpc
