// The DOS program file: behind a 32-byte MZ header, the viewer's code and
// variables, the 256-byte stack from the next paragraph boundary, then the
// document image in a segment of its own, padded with zeros to a whole
// paragraph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/problems.h"

namespace selfdoc {

constexpr size_t EXE_HEADER_BYTES = 32;
constexpr size_t EXE_STACK_BYTES = 256;
// Code, variables and stack share one 64 KiB segment; the image has its own.
constexpr size_t EXE_SEGMENT_BYTES = 65536;
// Offset in the viewer binary of the word that gives the image's paragraph.
constexpr size_t VIEWER_IMAGE_PARAGRAPH_OFFSET = 2;
// Offset in the viewer binary of the word, zero there, that the program file
// sets to the number of paragraphs the image occupies.
constexpr size_t VIEWER_IMAGE_PARAGRAPHS_OFFSET = 4;

// Joins the viewer and a document image into an MZ executable. When the
// viewer binary is malformed or the image is larger than a segment, adds
// "FILE: what, by how many bytes" (FILE names the document) and returns
// nothing.
std::vector<uint8_t> build_exe(const std::vector<uint8_t>& viewer, const std::vector<uint8_t>& image,
                               const std::string& file, Problems& problems);

// An MZ program file: the signature, a whole header, and header sizes that
// match the file's length (so a text that starts with "MZ" is not one).
bool is_exe(const std::vector<uint8_t>& bytes);

// The document image inside a program file written by build_exe: from its
// first byte through the last word its word_count covers. A program without
// one gets one line, "FILE: a DOS program without a document image: why".
std::vector<uint8_t> extract_image(const std::vector<uint8_t>& exe, const std::string& file, Problems& problems);

}  // namespace selfdoc
