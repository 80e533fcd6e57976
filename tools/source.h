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

namespace selfdoc {

// An image, or the reasons there is none. Each error is one line,
// "FILE:LINE:COLUMN: what is wrong" for a source, "FILE: what is wrong" for
// an image.
struct LoadResult {
    std::vector<uint8_t> image;
    std::vector<std::string> errors;
    bool ok() const { return errors.empty(); }
};

// Builds the image that the source text describes, or reports every problem
// found, located by line and column (1-based, columns counted in characters).
LoadResult build_from_source(const std::string& text, const std::string& file);

// Writes a sound image (one that passes check_image) as source text.
// build_from_source of the result gives the same image byte for byte.
std::string dump_source(const std::vector<uint8_t>& image);

}  // namespace selfdoc
