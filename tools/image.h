// Building and checking document images on the host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace selfdoc {

// Header, title, NUL, body, NUL, a pad byte when the count from offset 4 is
// odd; then word_count and checksum over the covered region. Title and body
// are raw image bytes (CP437, codes included).
std::vector<uint8_t> build_image(uint8_t text_attr, uint8_t status_attr, uint8_t highlight_attr,
                                 const std::string& title, const std::string& body);

}  // namespace selfdoc
