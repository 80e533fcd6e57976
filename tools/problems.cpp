/*
 * Formats a byte as two upper-case hex digits; only its low eight bits count, so 0x1AB gives "AB".
 */
#include "tools/problems.h"

#include <cstdio>

namespace selfdoc {

std::string hex_byte(unsigned b)
{
    char s[4];
    std::snprintf(s, sizeof s, "%02X", b & 0xFF);
    return s;
}

}  // namespace selfdoc
