// A PC that a scenario runs on: the in-process virtual PC, or the PC
// simulator that runs the real DOS program. One scenario table runs on both.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace machine {

// One scripted key and the BIOS shift flags in force once it has been read
// (until the next key is read).
struct Key {
    uint16_t code;
    uint8_t shift = 0;
};

// What the user had on screen before the program started: every scenario
// starts from the same recognisable screen so that restoring it can be seen.
constexpr uint16_t USER_CURSOR_POSITION = 0x0A05;  // row 10, column 5
constexpr uint16_t USER_CURSOR_SHAPE = 0x0607;
constexpr uint16_t USER_VECTOR_OFFSET = 0x1234;    // critical-error vector
constexpr uint16_t USER_VECTOR_SEGMENT = 0xF00D;
std::array<uint8_t, 4000> user_screen();

struct RunOptions {
    bool alloc_fails = false;       // the 251-paragraph allocation fails
    bool monochrome = false;        // equipment word reports 80x25 mono
    uint8_t initial_shift = 0;      // shift flags before the first key
    // Printer output calls (0-based, in call order) that fail with a device
    // error, so the installed critical-error handler is asked.
    std::vector<size_t> printer_faults;
};

struct Outcome {
    std::array<uint8_t, 4000> colour{};  // cells at segment 0xB800
    std::array<uint8_t, 4000> mono{};    // cells at segment 0xB000
    bool monochrome = false;             // which of the two the run used
    uint16_t cursor_position = 0;
    uint16_t cursor_shape = 0;
    int cursor_shape_sets = 0;           // calls that set the cursor shape
    std::string console;                 // standard output, without the '$'
    std::string printer;                 // bytes sent to the printer
    int beeps = 0;                       // speaker tones
    int bells = 0;                       // console bells (0x07 via console output)
    long retraces = 0;                   // wait_retrace calls, beeps' included
    std::optional<int> exit_status;      // empty: still waiting for a key
    uint16_t vector_offset = 0;          // critical-error vector at the end
    uint16_t vector_segment = 0;
    int handler_answers_ignore = 0;      // printer faults answered with 0
    int handler_calls = 0;
    uint64_t instructions = 0;           // simulator only

    const std::array<uint8_t, 4000>& screen() const { return monochrome ? mono : colour; }
    std::string row_text(int row) const;            // 80 characters, CP437 bytes
    uint8_t attr(int row, int col) const { return screen()[2 * (row * 80 + col) + 1]; }
    uint8_t ch(int row, int col) const { return screen()[2 * (row * 80 + col)]; }
};

class Machine {
public:
    virtual ~Machine() = default;
    virtual const char* name() const = 0;
    // Runs the viewer with `image` as its document until it exits or waits
    // for a key with none left in the script.
    virtual Outcome run(const std::vector<uint8_t>& image, const std::vector<Key>& keys,
                        const RunOptions& options = {}) = 0;
};

// Points the virtual PC's document memory at `image` without running the
// viewer, for tests of single core routines.
void virtual_pc_load(const std::vector<uint8_t>& image);

}  // namespace machine
