#include "store/GuidText.hpp"

namespace QV::Store {

std::string guidText(std::string_view elementGuid) {
    std::string out(elementGuid);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace QV::Store
