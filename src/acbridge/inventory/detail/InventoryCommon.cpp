#include "acbridge/inventory/detail/InventoryCommon.hpp"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace QV::AcBridge::detail {

std::string GuidText(const Host::Guid& guid) {
    AcGuid g;
    g.bytes = guid.bytes;
    return TextDinGuid(g);
}

Host::Guid HostGuid(const AcGuid& guid) {
    Host::Guid g;
    g.bytes = guid.bytes;
    return g;
}

std::string RealText15(double value) {
    if (!std::isfinite(value)) return {};
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::setprecision(15) << value;
    return out.str();
}

std::string FixedText6(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(6) << value;
    return out.str();
}

std::string LayerDisplayName(std::int32_t index, const std::string& name) {
    if (index == 1 && name == "\x14") return "ArchiCAD Layer";
    return name;
}

}  // namespace QV::AcBridge::detail
