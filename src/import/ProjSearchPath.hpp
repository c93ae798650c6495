#pragma once
// Start-up: point PROJ and GDAL's own use of PROJ at the add-on's "proj-data" folder.
// Both are process-wide; call them once, on the main thread, before any CoordTransformer
// exists, because a new PROJ context copies the default context's search path when created.

#include <filesystem>

namespace QV::Core::Geom {
// Makes `folder` PROJ's only search path (on PROJ's default context).
void setProjDataDir(const std::filesystem::path& folder);
}  // namespace QV::Core::Geom

namespace QV::Core::Import {
// Hands `folder` to GDAL as its PROJ search path; an empty path changes nothing.
void setGdalProjSearchPath(const std::filesystem::path& folder);
}  // namespace QV::Core::Import
