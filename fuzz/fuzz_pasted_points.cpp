// Points pasted by the user from the clipboard: any text.
#include <string_view>

#include "core/PastedPoints.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)QV::Core::parsePastedPoints(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
