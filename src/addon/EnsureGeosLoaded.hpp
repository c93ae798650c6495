#pragma once

namespace QV::AcBridge {

// True when the GEOS C library is loaded in the process: looked for beside the add-on's own
// file, then in its "Libs" folder, then by the system's search; never in the working folder.
bool EnsureGeosLoaded();

}  // namespace QV::AcBridge
