// Turning what authors already have, a plain text file or an ANSI screen,
// into a document source that `selfdoc build` accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/problems.h"

namespace selfdoc {

enum class ImportKind { text, ansi };

// What a file is, told by its content: ANSI art when it holds an escape
// sequence (ESC [) or a SAUCE record that calls it ANSI, plain text otherwise.
ImportKind import_kind(const std::vector<uint8_t>& bytes);

// Each importer returns a document source, to be used only while `problems`
// stays empty; a problem is located as FILE:LINE:COLUMN (for ANSI art, the
// row and column of the art's cell). `warnings` says, located the same way
// and starting "warning: ", where the document shows something other than
// the file. `file` names the input in messages and
// gives the default title (its last path component); `title`, when given,
// is UTF-8 text taken literally.

// Plain text, UTF-8 or else CP437 bytes, up to its first Ctrl+Z: TABs
// expanded to the next tab stop, lines wider than 80 cells folded at blanks,
// CR LF taken as LF; attributes 1F, 70, 70.
std::string import_text(const std::vector<uint8_t>& bytes, const std::string& file,
                        const std::optional<std::string>& title, Problems& problems, Problems& warnings);

// ANSI art, CP437 (or UTF-8) bytes with escape sequences, drawn as DOS's
// console with ANSI.SYS draws it; each row becomes a line that sets its
// cells' attributes with codes. Text attribute 07, status and highlight 70.
std::string import_ansi(const std::vector<uint8_t>& bytes, const std::string& file,
                        const std::optional<std::string>& title, Problems& problems, Problems& warnings);

// ---- shared by the two importers

// DOS's end-of-file mark (Ctrl+Z): DOS tools stop reading a text there.
constexpr uint8_t END_OF_FILE_MARK = 0x1A;

// The SAUCE record that art editors append: 128 bytes at the very end
// starting "SAUCE00", possibly after a comment block and an end-of-file mark
// (0x1A). `content_end` is where the file's own content ends.
struct Sauce {
    bool present = false;
    std::string title;     // CP437 bytes, trailing blanks and NULs removed
    uint8_t data_type = 0, file_type = 0;
    bool ice_colours = false;  // blink stands for a bright background
    size_t content_end = 0;
};
Sauce read_sauce(const std::vector<uint8_t>& bytes);

// Where DOS tools stop reading the file: its first end-of-file mark, else
// the end of its content.
size_t read_end(const std::vector<uint8_t>& bytes, const Sauce& sauce);


// The title's image bytes: `title` (UTF-8) when given, else `fallback`
// (CP437 bytes, the SAUCE title), else the name of `file`.
std::string import_title(const std::optional<std::string>& title, const std::string& fallback,
                         const std::string& file, Problems& problems);

// Whether the n bytes are UTF-8 throughout; a file that is not is taken
// as CP437 bytes.
bool is_utf8(const uint8_t* bytes, size_t n);

// Why byte b cannot stand as a character in a document ("" when it can):
// the viewer reads 0x00, 0x01, 0x02, 0x09 and 0x0A as the end, a code, a
// TAB or a line end.
std::string refused_byte(uint8_t b);

// The viewer reads the bytes of ☺ (0x01) and ☻ (0x02) as codes, so Θ and ◘
// (☻ being ☺ inverted) stand in for them: replaces such a byte `b` and
// returns what the warning says of it, else returns "".
std::string stand_in(uint8_t& b);

// The source for a document made of `title` and body `lines` (image bytes,
// codes included, each at most 80 cells), joined with LF and ending with LF
// when `final_lf`. `origin[i]` is the input line of lines[i], for the message
// when the image would pass its size limit. Does nothing once `problems`
// holds any.
std::string finish_import(uint8_t text_attr, const std::string& title, const std::vector<std::string>& lines,
                          bool final_lf, const std::vector<size_t>& origin, const std::string& file,
                          Problems& problems);

}  // namespace selfdoc
