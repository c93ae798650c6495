#include "import/GpkgImportSource.hpp"

#include <string>
#include <utility>
#include <vector>

#include <cpl_error.h>
#include <ogr_srs_api.h>

#include "core/Uuid.hpp"
#include "import/WkbReader.hpp"
#include "import/detail/GdalOpen.hpp"

namespace QV::Core::Import {

using detail::DatasetGuard;
using detail::FeatureGuard;
using detail::gdalError;

namespace {

std::string textOr(const char* s) { return s ? std::string(s) : std::string(); }

Model::AttributeValue fieldValue(OGRFeatureH feature, int index, OGRFieldDefnH definition) {
    switch (OGR_Fld_GetType(definition)) {
        case OFTInteger:
            if (OGR_Fld_GetSubType(definition) == OFSTBoolean) return OGR_F_GetFieldAsInteger(feature, index) != 0;
            return static_cast<std::int64_t>(OGR_F_GetFieldAsInteger(feature, index));
        case OFTInteger64: return static_cast<std::int64_t>(OGR_F_GetFieldAsInteger64(feature, index));
        case OFTReal: return OGR_F_GetFieldAsDouble(feature, index);
        case OFTDate: {
            int y = 0, m = 0, d = 0, hh = 0, mm = 0, tz = 0;
            float ss = 0;
            OGR_F_GetFieldAsDateTimeEx(feature, index, &y, &m, &d, &hh, &mm, &ss, &tz);
            return Model::Date{y, m, d};
        }
        default: return textOr(OGR_F_GetFieldAsString(feature, index));
    }
}

// The feature's geometry through WKB; an empty Polygon-kind value when it has none.
Result<Geom::Geometry> featureGeometry(OGRFeatureH feature) {
    OGRGeometryH geometry = OGR_F_GetGeometryRef(feature);
    if (!geometry || OGR_G_IsEmpty(geometry)) return Geom::Geometry(Geom::Kind::Polygon, {});
    detail::GeometryGuard clone(OGR_G_Clone(geometry));
    if (!clone.handle) return fail(gdalError("GpkgImportSource::readLayer(clone geometry)"));
    OGR_G_FlattenTo2D(clone.handle);
    const int size = OGR_G_WkbSize(clone.handle);
    std::vector<std::uint8_t> wkb(size > 0 ? static_cast<std::size_t>(size) : 0, 0);
    if (size < 1 || OGR_G_ExportToWkb(clone.handle, wkbNDR, wkb.data()) != OGRERR_NONE)
        return fail(gdalError("GpkgImportSource::readLayer(export geometry to WKB)"));
    return parseWkb(wkb);
}

}  // namespace

Result<std::vector<SourceLayerInfo>> GpkgImportSource::scan() {
    auto local = detail::localFilePath(path_, "GpkgImportSource::scan");
    if (!local) return fail(std::move(local.error()));
    DatasetGuard ds(detail::openVector(*local, "GPKG"));
    if (!ds.handle) return fail(gdalError("GpkgImportSource::scan(open " + path_.string() + ")"));

    std::vector<SourceLayerInfo> layers;
    const int count = GDALDatasetGetLayerCount(ds.handle);
    for (int i = 0; i < count; ++i) {
        OGRLayerH layer = GDALDatasetGetLayer(ds.handle, i);
        if (!layer) return fail(gdalError("GpkgImportSource::scan(layer " + std::to_string(i) + ")"));
        SourceLayerInfo info;
        info.name = textOr(OGR_L_GetName(layer));
        info.geometryTypeName = textOr(OGRGeometryTypeToName(OGR_L_GetGeomType(layer)));
        if (OGRSpatialReferenceH srs = OGR_L_GetSpatialRef(layer)) {
            const char* authority = OSRGetAuthorityName(srs, nullptr);
            const char* code = OSRGetAuthorityCode(srs, nullptr);
            if (authority && code) info.sourceAuthority = std::string(authority) + ":" + code;
        }
        info.featureCount = std::max<GIntBig>(0, OGR_L_GetFeatureCount(layer, 1));
        OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
        const int fields = OGR_FD_GetFieldCount(definition);
        for (int f = 0; f < fields; ++f) {
            OGRFieldDefnH field = OGR_FD_GetFieldDefn(definition, f);
            info.columns.push_back({textOr(OGR_Fld_GetNameRef(field)), textOr(OGR_GetFieldTypeName(OGR_Fld_GetType(field)))});
        }
        layers.push_back(std::move(info));
    }
    return layers;
}

Result<std::vector<Model::Feature>> GpkgImportSource::readLayer(const LayerMapping& mapping) {
    auto local = detail::localFilePath(path_, "GpkgImportSource::readLayer");
    if (!local) return fail(std::move(local.error()));
    DatasetGuard ds(detail::openVector(*local, "GPKG"));
    if (!ds.handle) return fail(gdalError("GpkgImportSource::readLayer(open " + path_.string() + ")"));
    OGRLayerH layer = GDALDatasetGetLayerByName(ds.handle, mapping.sourceLayer.c_str());
    if (!layer)
        return fail(ErrorCode::NotFound, "source layer not found: " + mapping.sourceLayer, "GpkgImportSource::readLayer");

    OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
    std::vector<std::pair<int, std::string>> plan;
    for (const auto& column : mapping.columns) {
        if (column.targetColumn.empty()) continue;
        const int index = OGR_FD_GetFieldIndex(definition, column.sourceColumn.c_str());
        if (index >= 0) plan.emplace_back(index, column.targetColumn);
    }

    std::vector<Model::Feature> features;
    OGR_L_ResetReading(layer);
    for (;;) {
        // A geometry GDAL cannot decode comes back as no geometry with an error raised: taken
        // for a feature without geometry it would be imported as a table row, its shape lost.
        CPLErrorReset();
        OGRFeatureH raw = OGR_L_GetNextFeature(layer);
        if (CPLGetLastErrorType() >= CE_Failure) {
            if (raw) OGR_F_Destroy(raw);
            return fail(gdalError("GpkgImportSource::readLayer(read feature)"));
        }
        if (!raw) break;
        FeatureGuard feature(raw);
        auto geometry = featureGeometry(raw);
        if (!geometry) return fail(std::move(geometry.error()));
        Model::AttributeMap attributes;
        for (const auto& [index, target] : plan) {
            if (!OGR_F_IsFieldSetAndNotNull(raw, index)) continue;
            attributes.set(target, fieldValue(raw, index, OGR_FD_GetFieldDefn(definition, index)));
        }
        features.emplace_back(Uuid::random(), mapping.targetLayer, std::move(*geometry), std::move(attributes), 0,
                              std::array<std::uint8_t, 32>{});
    }
    return features;
}

}  // namespace QV::Core::Import
