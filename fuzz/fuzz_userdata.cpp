// Element user data as the host hands it back: the CBOR record of one element. A record that
// decodes must encode again and decode to the same value.
#include <cstdlib>

#include "core/UserData.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto decoded = QV::Core::UserDataCodec::decode({data, size});
    if (!decoded) return 0;
    const auto again = QV::Core::UserDataCodec::decode(QV::Core::UserDataCodec::encode(*decoded));
    if (!again || !(*again == *decoded)) std::abort();
    return 0;
}
