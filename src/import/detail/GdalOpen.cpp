#include "import/detail/GdalOpen.hpp"

#include <cpl_error.h>
#include <system_error>

namespace QV::Core::Import::detail {

Core::Error gdalError(std::string where, bool withNumber) {
    const char* text = CPLGetLastErrorMsg();
    std::string message = (text && *text) ? std::string(text) : std::string("GDAL error");
    std::optional<std::int32_t> native;
    if (withNumber) {
        if (const int number = CPLGetLastErrorNo(); number != 0) native = number;
    }
    return Core::Error(Core::ErrorCode::Gdal, std::move(message), std::move(where), native);
}

Core::Result<std::string> localFilePath(const std::filesystem::path& path, const std::string& where) {
    const std::string given = path.string();
    if (given.empty()) return Core::fail(Core::ErrorCode::Invalid, "no file given to import", where);
    // GDAL's virtual file systems and connection strings are refused by their look too, so that a
    // local file that happens to carry such a name does not reach GDAL either.
    if (given.rfind("/vsi", 0) == 0)
        return Core::fail(Core::ErrorCode::Invalid, "not a local file: " + given, where);
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        return Core::fail(Core::ErrorCode::Invalid, "file not found: " + given, where);
    if (!std::filesystem::is_regular_file(status))
        return Core::fail(Core::ErrorCode::Invalid, "not a regular file: " + given, where);
    auto absolute = std::filesystem::absolute(path, ec);
    if (ec) return Core::fail(Core::ErrorCode::Invalid, "cannot resolve the path: " + given, where);
    return absolute.lexically_normal().string();
}

GDALDatasetH openVector(const std::string& path, const char* driver) {
    GDALAllRegister();
    CPLErrorReset();
    const char* const allowed[] = {driver, nullptr};
    return GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_VERBOSE_ERROR | GDAL_OF_READONLY, allowed, nullptr,
                      nullptr);
}

}  // namespace QV::Core::Import::detail
