// The header of an image file the user attaches (PNG or JPEG): only its size is read.
#include "core/ImageSize.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)QV::Core::imageSizeFromBytes({data, size});
    return 0;
}
