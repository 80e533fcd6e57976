// A source either builds into a sound image, whose dump builds into the
// very same image, or is refused with located problems.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/image.h"
#include "tools/source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    selfdoc::Problems problems;
    std::vector<uint8_t> image = selfdoc::build_from_source(text, "f", problems);
    if (!problems.empty()) {
        if (!image.empty()) std::abort();  // refused, yet an image came out
        for (const std::string& line : problems.lines)
            if (line.compare(0, 2, "f:") != 0) std::abort();  // every problem is located
        return 0;
    }
    selfdoc::check_image(image, "f", problems);
    if (!problems.empty() || !selfdoc::verify_checksum(image)) std::abort();
    std::vector<uint8_t> again = selfdoc::build_from_source(selfdoc::dump_source(image), "dump", problems);
    if (!problems.empty() || again != image) std::abort();
    return 0;
}
