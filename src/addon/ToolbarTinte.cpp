#include "addon/ToolbarTinte.hpp"

namespace QV::AcBridge {

ToolbarTinte& TinteleToolbarului() {
    static ToolbarTinte tinte;
    return tinte;
}

}  // namespace QV::AcBridge
