// The document source format: a UTF-8 text with a short header and the body.
//
//   title: <title text>
//   text: 1F
//   status: 70
//   highlight: 70
//   ---
//   <body text, taken verbatim up to the end of the file>
//
// In the title and the body, {attr HH} is CODE_ATTR HH, {color HH} is
// CODE_COLOR HH, {xHH} is the byte HH, and {{ is a '{'. Every other character
// becomes its CP437 byte; a TAB stays a TAB. A CR is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/problems.h"

namespace selfdoc {

// Builds the image that the source text describes, or adds every problem
// found, located by line and column, and returns nothing. A leading UTF-8
// byte-order mark is skipped.
std::vector<uint8_t> build_from_source(const std::string& text, const std::string& file, Problems& problems);

// Writes a sound image (one that passes check_image) as source text.
// build_from_source of the result gives the same image byte for byte.
std::string dump_source(const std::vector<uint8_t>& image);

}  // namespace selfdoc
