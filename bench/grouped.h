// Figures as the benches print them.
#pragma once

#include <cstdint>
#include <string>

// 67734 as "67,734".
inline std::string grouped(uint64_t n)
{
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}
