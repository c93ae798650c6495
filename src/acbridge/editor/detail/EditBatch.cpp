#include "acbridge/editor/detail/EditBatch.hpp"

namespace QV::AcBridge::detail {

EditResult FailedBatch(std::size_t failed, const std::string& message, const OpNameAt& nameAt) {
    EditResult result;
    for (std::size_t i = 0; i <= failed; ++i)
        result.ops.push_back({static_cast<std::int32_t>(i), nameAt(i), i != failed, i == failed ? message : ""});
    result.failedOpIndex = static_cast<std::int32_t>(failed);
    return result;
}

EditResult AppliedBatch(std::size_t count, const OpNameAt& nameAt) {
    EditResult result;
    for (std::size_t i = 0; i < count; ++i) result.ops.push_back({static_cast<std::int32_t>(i), nameAt(i), true, ""});
    result.applied = static_cast<std::int32_t>(count);
    return result;
}

}  // namespace QV::AcBridge::detail
