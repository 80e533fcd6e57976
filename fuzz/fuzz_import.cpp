// Any bytes, imported as plain text and as ANSI art, are either refused with
// located problems or give a source that builds into a sound image.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tools/image.h"
#include "tools/import.h"
#include "tools/source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    for (auto import : {selfdoc::import_text, selfdoc::import_ansi}) {
        selfdoc::Problems problems, warnings;
        std::string source = import(bytes, "f", std::nullopt, problems, warnings);
        if (!problems.empty()) {
            if (!source.empty()) std::abort();  // refused, yet a source came out
            for (const std::string& line : problems.lines)
                if (line.compare(0, 2, "f:") != 0) std::abort();  // every problem names the file
            continue;
        }
        std::vector<uint8_t> image = selfdoc::build_from_source(source, "out", problems);
        if (!problems.empty()) std::abort();  // build refuses what import wrote
        selfdoc::check_image(image, "out", problems);
        if (!problems.empty()) std::abort();
    }
    return 0;
}
