#include "api/Codes.hpp"

#include <cstdio>

namespace QV::Host {

std::string codeName(Code code) {
    switch (code) {
#define QV_CODE(name) \
    case name: return #name;
        QV_CODE(kOk)
        QV_CODE(kErrGeneral)
        QV_CODE(kErrMemory)
        QV_CODE(kErrCancelled)
        QV_CODE(kErrBadName)
        QV_CODE(kErrBadIndex)
        QV_CODE(kErrMissingMaster)
        QV_CODE(kErrBadParameter)
        QV_CODE(kErrBadDatabase)
        QV_CODE(kErrBadValue)
        QV_CODE(kErrWrongType)
        QV_CODE(kErrNoLocation)
        QV_CODE(kErrNoLibrary)
        QV_CODE(kErrNothingSelected)
        QV_CODE(kErrNoUserData)
        QV_CODE(kErrLinkExists)
        QV_CODE(kErrNameInGroup)
        QV_CODE(kErrNameUsed)
        QV_CODE(kErrLayerLocked)
        QV_CODE(kErrLayerHidden)
        QV_CODE(kErrRefused)
        QV_CODE(kErrNotReserved)
        QV_CODE(kErrNoAccessRight)
        QV_CODE(kErrNotAvailable)
        QV_CODE(kErrMissingFunction)
        QV_CODE(kErrNeedsUndoStep)
        QV_CODE(kErrNoSuchElement)
        QV_CODE(kErrBadPolygon)
        QV_CODE(kErrTeamworkOffline)
        QV_CODE(kErrHeldByOther)
        QV_CODE(kErrNotMainThread)
        QV_CODE(kErrUndoRefused)
        QV_CODE(kErrNoSuchAttribute)
        QV_CODE(kErrNoSuchObject)
        QV_CODE(kErrFileFormat)
        QV_CODE(kErrFileIo)
        QV_CODE(kErrNoUndo)
#undef QV_CODE
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(code));
    return buf;
}

}  // namespace QV::Host
