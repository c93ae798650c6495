#include "acbridge/common/HostErrors.hpp"

#include <string>

namespace QV::AcBridge {

Core::Error ErrorFromAcapi(std::int32_t hostCode, std::string_view context) {
    using Core::ErrorCode;
    ErrorCode code = ErrorCode::HostApi;
    const char* message = "ACAPI call failed";
    switch (hostCode) {
        case kHostCancelled: code = ErrorCode::Cancelled; message = "cancelled by the user"; break;
        case kHostLayerLocked: code = ErrorCode::LayerLocked; message = "the layer is locked"; break;
        case kHostLayerHidden: code = ErrorCode::LayerHidden; message = "the layer is hidden"; break;
        case kHostNotReserved: code = ErrorCode::TeamworkLocked; message = "not reserved by you (Teamwork)"; break;
        case kHostNoAccessRight: code = ErrorCode::TeamworkForbidden; message = "no access right"; break;
        default: break;
    }
    return Core::Error(code, message, std::string(context), hostCode);
}

std::int32_t ToAcapiCode(const Core::Error& error) {
    return error.codeNumber() == 0 ? 0 : kHostGeneralError;
}

}  // namespace QV::AcBridge
