// What is wrong with the user's input or files. Every routine of the tool
// that can refuse something takes a Problems& and adds one line per problem,
// each saying where and what:
//   FILE:LINE:COLUMN: what     in a source (1-based, columns in characters)
//   FILE: offset N: what       in an image
//   FILE: what                 about a whole file
// FILE is echoed through escaped(), as any piece of a name or of input in
// `what` must be. The routine returns its product, which the caller uses
// only while the list is empty.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "charset/cp437.h"

namespace selfdoc {

struct Problems {
    std::vector<std::string> lines;

    bool empty() const { return lines.empty(); }
    void add(const std::string& file, const std::string& what) { lines.push_back(escaped(file) + ": " + what); }
    void add(const std::string& file, size_t line, size_t column, const std::string& what)
    {
        add(file + ":" + std::to_string(line) + ":" + std::to_string(column), what);
    }
};

// A byte as two upper-case hex digits, "1A" (messages that mean a byte
// value put "0x" before it; source codes such as {x1A} do not).
std::string hex_byte(unsigned b);

}  // namespace selfdoc
