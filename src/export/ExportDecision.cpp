#include "export/ExportDecision.hpp"

#include <string>

namespace QV::Core::Export::ExportDecision {

Result<IsoDate> parseIsoDate(std::string_view text) {
    bool ok = text.size() == 10;
    for (std::size_t i = 0; ok && i < text.size(); ++i) {
        if (i == 4 || i == 7) ok = text[i] == '-';
        else ok = text[i] >= '0' && text[i] <= '9';
    }
    if (!ok)
        return fail(ErrorCode::Parse, "Data_aprob not 'YYYY-MM-DD': '" + std::string(text) + "'",
                    "ExportDecision::parseIsoDate");
    const auto number = [&](std::size_t from, std::size_t count) {
        std::int32_t v = 0;
        for (std::size_t i = from; i < from + count; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    return IsoDate{number(0, 4), number(5, 2), number(8, 2)};
}

}  // namespace QV::Core::Export::ExportDecision
