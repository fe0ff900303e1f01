// Fuzz target of the window layer's bitmaps: the bytes as a BMP file loaded by LoadImageA (our
// header checks, then SDL's reader and conversion).
#include "fuzz_support.h"
#include "window/window.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::InputFile file(data, size);
    if (!file.ok())
        return 0;
    win::HANDLE bitmap = win::LoadImageA(nullptr, file.path().c_str(), win::IMAGE_BITMAP, 0, 0,
                                         win::LR_LOADFROMFILE);
    if (bitmap)
        win::DeleteObject(static_cast<win::HBITMAP>(bitmap));
    return 0;
}
