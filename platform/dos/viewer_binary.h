// The DOS viewer's linked bytes, compiled into the host programs that write
// program files (embed.cmake generates the definition from viewer.bin).
#pragma once

#include <cstdint>
#include <vector>

namespace selfdoc {

// The DOS viewer's bytes (code, constants, variables), built into the tool.
std::vector<uint8_t> dos_viewer_binary();

}  // namespace selfdoc
