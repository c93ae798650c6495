#include "acbridge/common/ElementStoreImpl.hpp"

#include <cmath>
#include <cstddef>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "acbridge/common/HostErrors.hpp"
#include "acbridge/common/MemoConversion.hpp"
#include "acbridge/common/NumeZona.hpp"
#include "acbridge/common/TextCut.hpp"
#include "acbridge/common/detail/ElementStoreCreateDetail.hpp"
#include "api/Host.hpp"
#include "core/GeometryCleanup.hpp"
#include "core/ImageSize.hpp"
#include "core/Uuid.hpp"

namespace QV::AcBridge::detail {

namespace {

using Core::ErrorCode;

// A picture whose box stretches the image more than this along one axis gives wrong measurements.
constexpr double kMaxDistortionPercent = 0.5;
// Host limits of the picture record: MIME text in bytes, name in UTF-16 units with the terminator.
constexpr std::size_t kMimeBytes = 127;
constexpr std::size_t kPictureNameUnits = 256;
constexpr std::int32_t kStoragePng = 5;
constexpr std::int32_t kStorageOther = 4;

// The height of a memo coordinate: the first boundary point at exactly that place, so that the
// heights survive the outline being turned round; the first point's height when none is there.
double heightAt(const std::vector<Point3>& boundary, const Host::Coord& c) {
    for (const auto& p : boundary)
        if (p.x == c.x && p.y == c.y) return p.z;
    return boundary.front().z;
}

bool isPng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

// A new mesh or picture gets the identity create gives its elements; one that cannot carry it
// is taken away again.
Core::Result<AcGuid> keepWithIdentity(ElementStoreImpl& store, const AcGuid& guid,
                                      const std::optional<Core::UserData>& given, const std::string& schemaLayer) {
    Core::UserData record;
    if (given) {
        record = *given;
    } else {
        record.udVersion = 1;
        record.featureUuid = Core::Uuid::random();
        record.schemaLayerId = schemaLayer;
        record.generation = 1;
    }
    if (auto written = store.setUserData(guid, record); !written) {
        (void)store.remove({guid});
        return std::unexpected(std::move(written.error()));
    }
    return guid;
}

}  // namespace

Core::Result<AcGuid> ElementStoreImpl::createMesh(const MeshSpec& spec) {
    constexpr const char* kWhere = "ElementStoreImpl::createMesh";
    if (spec.boundary.size() < 3)
        return Core::fail(ErrorCode::Invalid, "mesh boundary needs at least 3 vertices", kWhere);

    auto defaults = host_.elements().defaults(Host::ElementType::Mesh);
    if (!defaults) return Core::fail(ErrorFromAcapi(defaults.error(), "createMesh/GetDefaults"));
    Host::Element element = std::move(*defaults);
    auto* mesh = std::get_if<Host::MeshData>(&element.body);
    if (!mesh) return Core::fail(ErrorFromAcapi(Host::kErrWrongType, "createMesh/GetDefaults"));

    auto layer = resolveContextLayer(spec.name);
    if (!layer) return std::unexpected(std::move(layer.error()));
    element.layer = *layer;

    if (spec.surface) {
        auto surface = EnsureSurfaceNamed(*spec.surface);
        if (!surface) return std::unexpected(std::move(surface.error()));
        mesh->overrideSurface = true;
        mesh->surface = *surface;
    }

    // Terrain is drawn in greys that stay behind the planning features.
    if (const std::int16_t pen = penForColour({128, 128, 128}); pen > 0) mesh->contourPen = pen;
    if (const std::int16_t pen = penForColour({180, 180, 180}); pen > 0) mesh->sectionPen = pen;

    Core::Geom::Ring ring;
    ring.reserve(spec.boundary.size());
    for (const auto& p : spec.boundary) ring.push_back({p.x, p.y});
    const auto outline = Core::Geom::orientRings(Core::Geom::Geometry::fromRings({std::move(ring)}));
    // The tool's memo is not ours to keep: every array of the new mesh is written afresh.
    mesh->outline = {};
    if (auto written = MemoCodec::fromGeometry(outline, mesh->outline); !written)
        return std::unexpected(std::move(written.error()));
    element.level = 0;

    const auto& coords = mesh->outline.coords;
    try {
        mesh->heights.assign(coords.size(), 0.0);
    } catch (const std::bad_alloc&) {
        return Core::fail(ErrorCode::State, "BMAllocateHandle failed (meshPolyZ)", kWhere);
    }
    for (std::size_t i = 1; i < coords.size(); ++i) mesh->heights[i] = heightAt(spec.boundary, coords[i]);

    mesh->levelPoints.clear();
    mesh->levelEnds.clear();
    std::size_t pointCount = 0;
    for (const auto& line : spec.levelLines) pointCount += line.size();
    if (pointCount > 0) {
        try {
            mesh->levelPoints.reserve(pointCount);
            mesh->levelEnds.reserve(spec.levelLines.size());
        } catch (const std::bad_alloc&) {
            return Core::fail(ErrorCode::State, "BMAllocateHandle failed (meshLevel)", kWhere);
        }
        std::int32_t number = 0;
        for (const auto& line : spec.levelLines) {
            for (const auto& p : line) mesh->levelPoints.push_back({{p.x, p.y, p.z}, ++number});
            mesh->levelEnds.push_back(number);
        }
    }

    auto created = host_.elements().create(std::move(element));
    if (!created) return Core::fail(ErrorFromAcapi(created.error(), "createMesh/Create"));
    return keepWithIdentity(*this, fromHostGuid(*created), spec.userData, spec.name);
}

Core::Result<AcGuid> ElementStoreImpl::createPicture(const PictureSpec& spec) {
    constexpr const char* kWhere = "ElementStoreImpl::createPicture";
    if (spec.bytes.empty()) return Core::fail(ErrorCode::Invalid, "picture has no bytes", kWhere);
    const double width = spec.x1 - spec.x0, height = spec.y1 - spec.y0;
    // A box of no finite size has no proportions to check and no place in the plan.
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
        return Core::fail(ErrorCode::Invalid, "picture destBox needs x1>x0 and y1>y0", kWhere);

    const auto size = Core::imageSizeFromBytes(spec.bytes);
    if (!size) return std::unexpected(size.error());
    if (Core::imageDistortionPercent(*size, width, height) > kMaxDistortionPercent)
        return Core::fail(ErrorCode::Invalid, Core::imageDistortionWarning(*size, width, height), kWhere);

    auto defaults = host_.elements().defaults(Host::ElementType::Picture);
    if (!defaults) return Core::fail(ErrorFromAcapi(defaults.error(), "createPicture/GetDefaults"));
    Host::Element element = std::move(*defaults);
    auto* picture = std::get_if<Host::PictureData>(&element.body);
    if (!picture) return Core::fail(ErrorFromAcapi(Host::kErrWrongType, "createPicture/GetDefaults"));

    auto layer = resolveContextLayer(spec.name);
    if (!layer) return std::unexpected(std::move(layer.error()));
    element.layer = *layer;

    picture->box = {spec.x0, spec.y0, spec.x1, spec.y1};
    picture->flag = spec.flag;
    // The host decodes the data by its storage format: it follows what the bytes are, whatever
    // the caller wrote as their type, so a PNG is never stored as a JPEG or the other way round.
    const bool png = isPng(spec.bytes);
    picture->storageFormat = png ? kStoragePng : kStorageOther;
    const std::string mime = !spec.mimeType.empty() ? spec.mimeType : png ? "image/png" : "image/jpeg";
    picture->mimeType = CutUtf8Bytes(mime, kMimeBytes);
    if (!spec.title.empty()) CopiazaInUniBuffer(picture->name, kPictureNameUnits, spec.title);
    try {
        picture->bytes.assign(spec.bytes.begin(), spec.bytes.end());
    } catch (const std::bad_alloc&) {
        return Core::fail(ErrorCode::State, "BMAllocateHandle failed (pictHdl)", kWhere);
    }

    auto created = host_.elements().create(std::move(element));
    if (!created) return Core::fail(ErrorFromAcapi(created.error(), "createPicture/Create"));
    return keepWithIdentity(*this, fromHostGuid(*created), spec.userData, spec.name);
}

}  // namespace QV::AcBridge::detail
