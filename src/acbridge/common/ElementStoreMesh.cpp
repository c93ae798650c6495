#include "acbridge/common/ElementStoreImpl.hpp"

namespace QV::AcBridge::detail {

Core::Result<AcGuid> ElementStoreImpl::createMesh(const MeshSpec&) {
    return Core::fail(Core::ErrorCode::State, "not built", "ElementStoreImpl::createMesh");
}
Core::Result<AcGuid> ElementStoreImpl::createPicture(const PictureSpec&) {
    return Core::fail(Core::ErrorCode::State, "not built", "ElementStoreImpl::createPicture");
}

}  // namespace QV::AcBridge::detail
