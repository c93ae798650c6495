#include "acbridge/editor/IProjectEditor.hpp"

namespace QV::AcBridge {

std::optional<AcGuid> ParseAcGuid(std::string_view text) { return GuidDinText(text); }

}  // namespace QV::AcBridge
