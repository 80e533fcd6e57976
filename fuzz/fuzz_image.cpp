// Any bytes read as a document file: a document comes out only when it is
// a sound image, and its dump builds into the same image.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/exe.h"
#include "tools/files.h"
#include "tools/image.h"
#include "tools/source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    selfdoc::Problems problems;
    std::vector<uint8_t> image = selfdoc::load_document_bytes(bytes, "f", problems);
    // A file that is no document gets exactly one line saying what it is.
    if (!problems.empty()) return 0;
    selfdoc::check_image(image, "f", problems);
    if (!problems.empty() || !selfdoc::verify_checksum(image)) std::abort();
    std::vector<uint8_t> again = selfdoc::build_from_source(selfdoc::dump_source(image), "dump", problems);
    if (!problems.empty() || again != image) std::abort();
    // The program reader on its own, on whatever bytes.
    selfdoc::extract_image(bytes, "f", problems);
    return 0;
}
