// Fuzz target of ".cur" cursor files: the window layer's reader at the game's 48 x 48 and at
// the file's own first size.
#include "fuzz_support.h"
#include "window/cursor_file.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    const std::vector<std::uint8_t> bytes(data, data + size);
    for (int side : {48, 0}) {
        win::CursorImage image;
        std::string error;
        if (!win::decodeCursorFile(bytes, side, side, image, error))
            continue;
        if (image.width <= 0 || image.height <= 0 ||
            image.pixels.size() != std::size_t(image.width) * std::size_t(image.height))
            std::abort();
    }
    return 0;
}
