// What is wrong with the user's input or files. Every routine of the tool
// that can refuse something takes a Problems& and adds one line per problem,
// each saying where and what:
//   FILE:LINE:COLUMN: what     in a source (1-based, columns in characters)
//   FILE: offset N: what       in an image
//   FILE: what                 about a whole file
// The routine returns its product, which the caller uses only while the
// list is empty.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace selfdoc {

struct Problems {
    std::vector<std::string> lines;

    bool empty() const { return lines.empty(); }
    void add(const std::string& file, const std::string& what) { lines.push_back(file + ": " + what); }
    void add(const std::string& file, size_t line, size_t column, const std::string& what)
    {
        add(file + ":" + std::to_string(line) + ":" + std::to_string(column), what);
    }
};

// A byte as two upper-case hex digits, "1A" (messages that mean a byte
// value put "0x" before it; source codes such as {x1A} do not).
std::string hex_byte(unsigned b);

// UTF-8 text as it may be echoed in a message: each control character
// (U+0000-U+001F, U+007F-U+009F) is written as U+XXXX and each malformed
// byte as <XX>, so input never sends escape sequences to the user's
// terminal.
std::string escaped(const std::string& text);

}  // namespace selfdoc
