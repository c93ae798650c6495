#pragma once
// Opening an imported file with GDAL, shared by the GeoPackage and DXF sources. GDAL types stay
// in this internal header.

#include <filesystem>
#include <string>

#include <gdal.h>
#include <ogr_api.h>

#include "core/Error.hpp"

namespace QV::Core::Import::detail {

// Closes a data set on every way out.
struct DatasetGuard {
    GDALDatasetH handle = nullptr;
    DatasetGuard() = default;
    explicit DatasetGuard(GDALDatasetH h) : handle(h) {}
    DatasetGuard(const DatasetGuard&) = delete;
    DatasetGuard& operator=(const DatasetGuard&) = delete;
    ~DatasetGuard() { close(); }
    void close() {
        if (handle) GDALClose(handle);
        handle = nullptr;
    }
};

struct FeatureGuard {
    OGRFeatureH handle = nullptr;
    explicit FeatureGuard(OGRFeatureH h) : handle(h) {}
    FeatureGuard(const FeatureGuard&) = delete;
    FeatureGuard& operator=(const FeatureGuard&) = delete;
    ~FeatureGuard() {
        if (handle) OGR_F_Destroy(handle);
    }
};

struct GeometryGuard {
    OGRGeometryH handle = nullptr;
    explicit GeometryGuard(OGRGeometryH h) : handle(h) {}
    GeometryGuard(const GeometryGuard&) = delete;
    GeometryGuard& operator=(const GeometryGuard&) = delete;
    ~GeometryGuard() {
        if (handle) OGR_G_DestroyGeometry(handle);
    }
    OGRGeometryH release() {
        OGRGeometryH h = handle;
        handle = nullptr;
        return h;
    }
};

// Code 3 with GDAL's last message (or "GDAL error") under `where`; with `withNumber`, GDAL's last
// error number as the native code when it is not 0.
Core::Error gdalError(std::string where, bool withNumber = false);

// The path of an import as GDAL may see it. Import paths come from the palette or the assistant,
// and GDAL reads more than files ("/vsicurl/...", "PG:...", "WFS:..."), so only a path naming an
// existing regular local file passes; it is answered absolute, so it can never read as a
// connection string. Anything else is code 12 under `where`.
Core::Result<std::string> localFilePath(const std::filesystem::path& path, const std::string& where);

// Opens `path` read-only as vector data with only `driver` allowed (GDALOpenEx with verbose
// errors); null when it does not open. Resets GDAL's error state first.
GDALDatasetH openVector(const std::string& path, const char* driver);

}  // namespace QV::Core::Import::detail
