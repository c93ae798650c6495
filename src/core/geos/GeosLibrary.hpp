#pragma once
// Run-time loading of the GEOS C library. The add-on refuses to start when this fails, so the
// rest of the system may assume the library is there once load() has succeeded.

#include <string>
#include <vector>

#include "core/Error.hpp"

namespace QV::Core::Geos {

// The file name of the GEOS C library as the dynamic loader knows it.
inline constexpr const char* kLibraryName = "libgeos_c.so.1";

// Where the library is looked for, in order: beside the module that holds this code, in that
// folder's "Libs" subfolder, then the bare soname (the system's own search).
std::vector<std::string> libraryCandidates();

// Loads the process-wide function table once; later calls answer the first outcome. A failure is
// code 4 whose message names every candidate and why it was refused.
Status load();

// The file name the process-wide table was loaded from; empty when loading failed.
std::string loadedLibrary();

}  // namespace QV::Core::Geos
