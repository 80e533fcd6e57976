// The PC's 16 text colours as a VGA shows them, 0xRRGGBB, in attribute
// order (blue 1, green 2, red 4, bright 8).
#pragma once

#include <cstdint>

namespace selfdoc {

inline constexpr uint32_t PC_PALETTE[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace selfdoc
