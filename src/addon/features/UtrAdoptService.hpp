#pragma once
// Land use of a downloaded site context turned into proposed functional zones: the blocks of one
// land-use class in a context GeoJSON file are dissolved into contiguous patches, and the chosen
// patches become zones on "ZFPropusa" with the reference unit's codes, names and limits, through
// one zone geometry operation (one undo step) that also creates the regulation rows they need and
// removes the context blocks the new zones cover. Those blocks are then unlinked from their
// context batch in the working store, after the step: the store is not part of the model's undo.
//
// No state between calls. Main thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/Error.hpp"
#include "core/Geometry.hpp"

namespace QV::AcBridge {
class IElementStore;
class IGeoRef;
}  // namespace QV::AcBridge
namespace QV::Store {
class WorkingStore;
}

namespace QV::Addon::Svc {

class GeometryOpsService;

struct UtrAdoptRequest {
    std::string landuseClass;
    std::int64_t patchIndex = -1;  // 0 the largest patch; negative: every patch
    std::string code;              // an official code ("ZF10") or a reference-unit code ("Liu")
    // The context GeoJSON file. The caller confines it to the project's context folder before
    // calling; the service itself only refuses what is not a regular file.
    std::filesystem::path path;
    std::optional<std::int32_t> potMax;
    std::optional<double> cutMax;
};

struct UtrAdoptResult {
    std::string code;
    std::string codZf;
    std::string label;
    std::int32_t potMax = 0;
    double cutMax = 0;
    bool known = false;
    std::uint64_t blocksUsed = 0;           // blocks of the class in the file, whatever the patch
    std::int64_t zonesCreated = 0;
    double totalAreaMp = 0;                 // model square metres of the adopted patches
    std::uint64_t contextExtinguished = 0;  // context elements the operation removed
    bool regulationCreated = false;
};

class UtrAdoptService {
public:
    // All four must outlive the service.
    UtrAdoptService(Store::WorkingStore& store, AcBridge::IElementStore& elements, AcBridge::IGeoRef& geoRef,
                    GeometryOpsService& geometryOps);

    // Errors before the zone operation change nothing. The zones, their regulation rows and the
    // removal of the blocks they cover are one undo step: undoing it gives the plan back as it was,
    // the blocks in their batches.
    Core::Result<UtrAdoptResult> adopt(const UtrAdoptRequest& request);

    // 1 to 16 bytes, none of them white space.
    static bool isShortCode(std::string_view code);
    // Both paths weakly canonical and compared as paths; when either cannot be made so, the
    // request's path text against the stored text, byte for byte.
    static bool sameContextFile(const std::filesystem::path& requested, const std::string& stored);

private:
    Core::Geom::Geometry worldToModelGeometry(const Core::Geom::Geometry& world) const;

    Store::WorkingStore& store_;
    AcBridge::IElementStore& elements_;
    AcBridge::IGeoRef& geoRef_;
    GeometryOpsService& geometryOps_;
};

}  // namespace QV::Addon::Svc
