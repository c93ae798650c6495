#include "import/DxfImportSource.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <system_error>

#include <cpl_error.h>
#include <ogr_srs_api.h>

#include "core/Uuid.hpp"
#include "import/detail/GdalOpen.hpp"

namespace QV::Core::Import {

using detail::DatasetGuard;
using detail::FeatureGuard;
using detail::GeometryGuard;

namespace {

constexpr const char* kWhere = "DxfToGpkgConverter::convert";

Core::Error converterError(const std::string& step) {
    return detail::gdalError(std::string(kWhere) + "(" + step + ")", /*withNumber=*/true);
}

struct SrsGuard {
    OGRSpatialReferenceH handle = nullptr;
    ~SrsGuard() {
        if (handle) OSRRelease(handle);
    }
};

std::string fieldText(OGRFeatureH f, int index) {
    if (index < 0 || !OGR_F_IsFieldSetAndNotNull(f, index)) return {};
    const char* s = OGR_F_GetFieldAsString(f, index);
    return s ? std::string(s) : std::string();
}

bool isOutlineType(OGRwkbGeometryType t) {
    return t == wkbLineString || t == wkbPolygon || t == wkbMultiLineString || t == wkbMultiPolygon ||
           t == wkbGeometryCollection;
}

bool firstRingLongEnough(OGRGeometryH polygon) {
    if (OGR_G_GetGeometryCount(polygon) < 1) return false;
    return OGR_G_GetPointCount(OGR_G_GetGeometryRef(polygon, 0)) > 3;
}

// A closed line string of at least 3 points as a polygon, when its ring has at least 4 points.
OGRGeometryH polygonFromLine(OGRGeometryH line) {
    const int n = OGR_G_GetPointCount(line);
    if (n < 3) return nullptr;
    if (OGR_G_GetX(line, 0) != OGR_G_GetX(line, n - 1) || OGR_G_GetY(line, 0) != OGR_G_GetY(line, n - 1)) return nullptr;
    if (n <= 3) return nullptr;
    OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
    for (int i = 0; i < n; ++i) OGR_G_AddPoint_2D(ring, OGR_G_GetX(line, i), OGR_G_GetY(line, i));
    OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
    OGR_G_AddGeometryDirectly(polygon, ring);
    return polygon;
}

// The polygons an outline yields, each owned by the caller.
std::vector<OGRGeometryH> polygonsOf(OGRGeometryH g) {
    std::vector<OGRGeometryH> out;
    switch (OGR_GT_Flatten(OGR_G_GetGeometryType(g))) {
        case wkbLineString:
            if (OGRGeometryH p = polygonFromLine(g)) out.push_back(p);
            break;
        case wkbPolygon:
            if (firstRingLongEnough(g)) out.push_back(OGR_G_Clone(g));
            break;
        case wkbMultiLineString:
        case wkbGeometryCollection:
            for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) {
                OGRGeometryH member = OGR_G_GetGeometryRef(g, i);
                if (OGR_GT_Flatten(OGR_G_GetGeometryType(member)) == wkbLineString)
                    if (OGRGeometryH p = polygonFromLine(member)) out.push_back(p);
            }
            break;
        case wkbMultiPolygon:
            for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) {
                OGRGeometryH member = OGR_G_GetGeometryRef(g, i);
                if (firstRingLongEnough(member)) out.push_back(OGR_G_Clone(member));
            }
            break;
        default: break;
    }
    return out;
}

// Even-odd ray test over the ring's points in order, the last point closing onto the first.
bool ringContains(OGRGeometryH ring, double x, double y) {
    const int n = OGR_G_GetPointCount(ring);
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const double xi = OGR_G_GetX(ring, i), yi = OGR_G_GetY(ring, i);
        const double xj = OGR_G_GetX(ring, j), yj = OGR_G_GetY(ring, j);
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

bool polygonContains(OGRGeometryH polygon, double x, double y) {
    const int rings = OGR_G_GetGeometryCount(polygon);
    if (rings < 1 || !ringContains(OGR_G_GetGeometryRef(polygon, 0), x, y)) return false;
    for (int r = 1; r < rings; ++r)
        if (ringContains(OGR_G_GetGeometryRef(polygon, r), x, y)) return false;
    return true;
}

struct Parcel {
    std::unique_ptr<void, void (*)(void*)> polygon{nullptr, [](void* g) { OGR_G_DestroyGeometry(static_cast<OGRGeometryH>(g)); }};
    std::optional<std::string> label;
    OGRGeometryH geometry() const { return static_cast<OGRGeometryH>(polygon.get()); }
};

struct Label {
    double x = 0, y = 0;
    std::string text;
};

}  // namespace

Result<DxfConversion> DxfToGpkgConverter::convert(const std::filesystem::path& dxf, const std::filesystem::path& gpkg,
                                                  const DxfImportSettings& settings) {
    auto local = detail::localFilePath(dxf, kWhere);
    if (!local) return fail(std::move(local.error()));
    DatasetGuard source(detail::openVector(*local, "DXF"));
    if (!source.handle) return fail(converterError("open " + dxf.string()));

    OGRLayerH entities = GDALDatasetGetLayerByName(source.handle, "entities");
    if (!entities && GDALDatasetGetLayerCount(source.handle) > 0) entities = GDALDatasetGetLayer(source.handle, 0);
    if (!entities) return fail(ErrorCode::Invalid, "DXF has no entities layer", kWhere);
    OGRFeatureDefnH definition = OGR_L_GetLayerDefn(entities);
    const int layerField = OGR_FD_GetFieldIndex(definition, "Layer");
    const int textField = OGR_FD_GetFieldIndex(definition, "Text");
    if (layerField < 0)
        return fail(ErrorCode::Invalid, "DXF entities layer has no 'Layer' field (not an OGR DXF source)", kWhere);

    const auto isLabelLayer = [&](const std::string& name) {
        return std::find(settings.labelLayers.begin(), settings.labelLayers.end(), name) != settings.labelLayers.end();
    };

    std::map<std::string, std::uint64_t> counts;
    OGR_L_ResetReading(entities);
    while (OGRFeatureH raw = OGR_L_GetNextFeature(entities)) {
        FeatureGuard f(raw);
        const std::string layer = fieldText(raw, layerField);
        OGRGeometryH g = OGR_F_GetGeometryRef(raw);
        if (layer.empty() || !g || OGR_G_IsEmpty(g) || isLabelLayer(layer)) continue;
        if (isOutlineType(OGR_GT_Flatten(OGR_G_GetGeometryType(g)))) ++counts[layer];
    }

    DxfConversion conversion;
    std::string parcelLayer = settings.parcelLayer;
    if (settings.autoParcelLayer && !counts.contains(parcelLayer) && !counts.empty()) {
        auto best = counts.begin();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it->second > best->second) best = it;
        parcelLayer = best->first;
        conversion.autoParcelLayer = parcelLayer;
    }

    std::vector<Parcel> parcels;
    std::vector<Label> labels;
    OGR_L_ResetReading(entities);
    while (OGRFeatureH raw = OGR_L_GetNextFeature(entities)) {
        FeatureGuard f(raw);
        const std::string layer = fieldText(raw, layerField);
        const bool onParcels = layer == parcelLayer;
        if (!onParcels && !isLabelLayer(layer)) continue;
        OGRGeometryH g = OGR_F_GetGeometryRef(raw);
        if (!g || OGR_G_IsEmpty(g)) continue;
        if (onParcels) {
            GeometryGuard clone(OGR_G_Clone(g));
            if (!clone.handle) return fail(converterError("clone parcel"));
            OGR_G_FlattenTo2D(clone.handle);
            for (OGRGeometryH p : polygonsOf(clone.handle)) {
                Parcel parcel;
                parcel.polygon.reset(p);
                parcels.push_back(std::move(parcel));
            }
            continue;
        }
        // GDAL reads TEXT and MTEXT as points; a hatch's pattern name also sits in "Text".
        if (OGR_GT_Flatten(OGR_G_GetGeometryType(g)) != wkbPoint) continue;
        std::string text = fieldText(raw, textField);
        if (text.empty()) continue;
        GeometryGuard clone(OGR_G_Clone(g));
        if (!clone.handle) return fail(converterError("clone label"));
        OGR_G_FlattenTo2D(clone.handle);
        labels.push_back({OGR_G_GetX(clone.handle, 0), OGR_G_GetY(clone.handle, 0), std::move(text)});
    }

    for (auto& label : labels)
        for (auto& parcel : parcels)
            if (!parcel.label && polygonContains(parcel.geometry(), label.x, label.y)) {
                parcel.label = std::move(label.text);
                break;
            }

    if (settings.epsg <= 0)
        return fail(ErrorCode::Invalid, "asserted EPSG code out of range: " + std::to_string(settings.epsg), kWhere);
    SrsGuard srs{OSRNewSpatialReference(nullptr)};
    if (!srs.handle || OSRImportFromEPSG(srs.handle, settings.epsg) != OGRERR_NONE)
        return fail(ErrorCode::Gdal, "could not build EPSG:" + std::to_string(settings.epsg) + " spatial reference", kWhere);
    OSRSetAxisMappingStrategy(srs.handle, OAMS_TRADITIONAL_GIS_ORDER);

    std::error_code ec;
    std::filesystem::remove(gpkg, ec);
    GDALDriverH driver = GDALGetDriverByName("GPKG");
    if (!driver) return fail(ErrorCode::Gdal, "GPKG driver not available", kWhere);
    CPLErrorReset();
    DatasetGuard out(GDALCreate(driver, gpkg.string().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!out.handle) return fail(converterError("create " + gpkg.string()));
    OGRLayerH layer = GDALDatasetCreateLayer(out.handle, settings.outputLayer.c_str(), srs.handle, wkbPolygon, nullptr);
    if (!layer) return fail(converterError("create layer"));
    {
        OGRFieldDefnH field = OGR_Fld_Create(settings.idField.c_str(), OFTString);
        const OGRErr made = OGR_L_CreateField(layer, field, TRUE);
        OGR_Fld_Destroy(field);
        if (made != OGRERR_NONE) return fail(converterError("create cad_id field"));
    }
    // One transaction: a drawing of thousands of parcels would otherwise commit per feature.
    const bool transaction = GDALDatasetStartTransaction(out.handle, FALSE) == OGRERR_NONE;
    for (const auto& parcel : parcels) {
        FeatureGuard feature(OGR_F_Create(OGR_L_GetLayerDefn(layer)));
        if (OGR_F_SetGeometry(feature.handle, parcel.geometry()) != OGRERR_NONE)
            return fail(converterError("set parcel geometry"));
        if (parcel.label) OGR_F_SetFieldString(feature.handle, 0, parcel.label->c_str());
        if (OGR_L_CreateFeature(layer, feature.handle) != OGRERR_NONE) return fail(converterError("write parcel feature"));
    }
    if (transaction && GDALDatasetCommitTransaction(out.handle) != OGRERR_NONE)
        return fail(converterError("write parcel feature"));
    out.close();
    return conversion;
}

DxfImportSource::~DxfImportSource() {
    inner_.reset();
    if (!gpkg_.empty()) {
        std::error_code ec;
        std::filesystem::remove(gpkg_, ec);
    }
}

Status DxfImportSource::ensureConverted() {
    if (inner_) return {};
    const auto path = std::filesystem::temp_directory_path() / ("qv-dxf-import-" + Uuid::random().toString() + ".gpkg");
    auto converted = DxfToGpkgConverter::convert(dxf_, path, settings_);
    if (!converted) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return fail(std::move(converted.error()));
    }
    conversion_ = std::move(*converted);
    gpkg_ = path;
    inner_ = std::make_unique<GpkgImportSource>(path);
    return {};
}

Result<std::vector<SourceLayerInfo>> DxfImportSource::scan() {
    if (auto ok = ensureConverted(); !ok) return fail(std::move(ok.error()));
    return inner_->scan();
}

Result<std::vector<Model::Feature>> DxfImportSource::readLayer(const LayerMapping& mapping) {
    if (auto ok = ensureConverted(); !ok) return fail(std::move(ok.error()));
    return inner_->readLayer(mapping);
}

std::vector<SourceNotice> DxfImportSource::diagnostics() {
    if (conversion_.autoParcelLayer.empty()) return {};
    return {SourceNotice{"auto-parcel-layer", 1,
                         "parcels read from '" + conversion_.autoParcelLayer + "', not the configured '" +
                             settings_.parcelLayer + "'"}};
}

}  // namespace QV::Core::Import
