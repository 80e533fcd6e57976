/*
 * Builds the user's 80x25 screen that tests expect the viewer to restore, and reads one row of a
 * run's screen back as text.
 */
#include "tests/machine.h"

namespace machine {

std::array<uint8_t, 4000> user_screen()
{
    std::array<uint8_t, 4000> cells{};
    for (int i = 0; i < 2000; ++i) {
        cells[2 * i] = static_cast<uint8_t>('!' + i % 90);
        // The foreground stays 07 while the background steps once per row through eight values, so
        // row 9 gets 0x17.
        cells[2 * i + 1] = static_cast<uint8_t>(0x07 + (i / 80) % 8 * 0x10);
    }
    return cells;
}

std::string Outcome::row_text(int row) const
{
    std::string text;
    for (int col = 0; col < 80; ++col) text += static_cast<char>(ch(row, col));
    return text;
}

}  // namespace machine
