# Writes INPUT's bytes as the body of selfdoc::dos_viewer_binary() to OUTPUT.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}
"// Generated from viewer.bin by embed.cmake.
#include \"platform/dos/viewer_binary.h\"

namespace selfdoc {

static const uint8_t viewer_bytes[] = {
    ${bytes}
};

std::vector<uint8_t> dos_viewer_binary()
{
    return std::vector<uint8_t>(viewer_bytes, viewer_bytes + sizeof viewer_bytes);
}

}  // namespace selfdoc
")
