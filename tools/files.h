// Reading documents from disk and writing results without half-written files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/source.h"

namespace selfdoc {

// Reads a whole file. On failure returns false and sets `error` to
// "FILE: reason".
bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Writes `bytes` to a temporary file beside `path`, then renames it over
// `path`, so `path` is either the old file or the complete new one. Returns
// "" or the error line "FILE: reason"; on failure nothing is left behind.
std::string write_file_atomic(const std::string& path, const std::vector<uint8_t>& bytes);

// True when the bytes are laid out as an image (word_count at least 1, the
// covered region ending exactly at the end of the file) and either pass the
// checksum or do not begin as a source does.
bool looks_like_image(const std::vector<uint8_t>& bytes);

// Loads any document file: an image (checked against the checksum and the
// rules of a well-formed image) or a source (built as `selfdoc build` does).
LoadResult load_document(const std::string& path);

// The same for bytes already read; `path` only names them in messages.
LoadResult load_document_bytes(const std::vector<uint8_t>& bytes, const std::string& path);

}  // namespace selfdoc
