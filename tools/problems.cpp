#include "tools/problems.h"

#include <cstdio>

#include "charset/cp437.h"

namespace selfdoc {

std::string hex_byte(unsigned b)
{
    char s[4];
    std::snprintf(s, sizeof s, "%02X", b & 0xFF);
    return s;
}

std::string escaped(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        size_t n = utf8_decode(text.data() + i, text.size() - i, &c);
        if (n == 0) {
            out += "<" + hex_byte(static_cast<unsigned char>(text[i])) + ">";
            ++i;
            continue;
        }
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            char s[16];
            std::snprintf(s, sizeof s, "U+%04X", static_cast<unsigned>(c));
            out += s;
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out;
}

}  // namespace selfdoc
