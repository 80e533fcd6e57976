#include "tools/problems.h"

#include <cstdio>

#include "charset/cp437.h"

namespace selfdoc {

std::string escaped(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        size_t n = utf8_decode(text.data() + i, text.size() - i, &c);
        char s[16];
        if (n == 0) {
            std::snprintf(s, sizeof s, "<%02X>", static_cast<unsigned char>(text[i]));
            out += s;
            ++i;
            continue;
        }
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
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
