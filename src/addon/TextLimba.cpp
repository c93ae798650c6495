#include "addon/TextLimba.hpp"

#include "core/Limba.hpp"

namespace QV::Limba {

const char* AlegeText(const char* romana, const char* engleza) {
    return Curenta() == kEngleza ? engleza : romana;
}

std::string TextDupaLimba(const char* romana, const char* engleza) {
    const char* t = AlegeText(romana, engleza);
    return t ? std::string(t) : std::string();
}

}  // namespace QV::Limba
