#include "import/ProjSearchPath.hpp"

#include <string>

#include <ogr_srs_api.h>
#include <proj.h>

namespace QV::Core::Geom {

void setProjDataDir(const std::filesystem::path& folder) {
    // Native narrow text: UTF-8 here, so no conversion can fail.
    const std::string narrow = folder.string();
    const char* paths[] = {narrow.c_str()};
    proj_context_set_search_paths(nullptr, 1, paths);
}

}  // namespace QV::Core::Geom

namespace QV::Core::Import {

void setGdalProjSearchPath(const std::filesystem::path& folder) {
    if (folder.empty()) return;
    const std::string narrow = folder.string();
    const char* const paths[] = {narrow.c_str(), nullptr};
    OSRSetPROJSearchPaths(paths);
}

}  // namespace QV::Core::Import
