// Reading documents from disk and writing results without half-written files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/image_format.h"
#include "tools/problems.h"

namespace selfdoc {

// The largest file the tool reads. A source may spell one image byte in up
// to five characters ({x0D}, a code as {attr 1F}), so the source of the
// largest image stays well below eight times its size.
constexpr size_t MAX_INPUT_BYTES = 8 * size_t{MAX_IMAGE_BYTES};

// Reads a whole file of at most MAX_INPUT_BYTES, reading no more than one
// byte past that limit (so /dev/zero is refused at once).
std::vector<uint8_t> read_input(const std::string& path, Problems& problems);

struct Output {
    std::string path;
    std::vector<uint8_t> bytes;
};

// Writes every output or none. A regular file (or a path that names
// nothing yet) is written to a temporary file beside it and renamed over it
// once every output is ready, so it is either the old file or the complete
// new one; a symlink is followed to its target and stays a symlink, unless
// it is one another user may have planted in a sticky world-writable
// directory (then nothing is written). A device or a FIFO (/dev/null,
// /dev/stdout on a pipe) is written directly, as cp does. On failure
// nothing is renamed and no temporary file is left.
void write_outputs(const std::vector<Output>& outputs, Problems& problems);

// True when the bytes are laid out as an image (word_count at least 1, the
// covered region ending exactly at the end of the file) and either pass the
// checksum or do not begin as a source does.
bool looks_like_image(const std::vector<uint8_t>& bytes);

// Loads any document file: a source (built as `selfdoc build` does), an
// image (checked against the checksum and the rules of a well-formed image)
// or a DOS program holding one. Anything else gets one line saying what the
// file is: a cut-short image, an image with more bytes behind it, a program
// without a document, or neither text nor an image.
std::vector<uint8_t> load_document(const std::string& path, Problems& problems);

// The same for bytes already read; `path` only names them in messages.
std::vector<uint8_t> load_document_bytes(const std::vector<uint8_t>& bytes, const std::string& path,
                                         Problems& problems);

}  // namespace selfdoc
