#pragma once
// The stand-in host answers every call with a 32-bit code, 0 for success, like the real host.
// The codes below are the host's own where the add-on relies on a value; the 0x8106F0xx range is
// ours, for refusals the add-on needs but that have no fixed value elsewhere.

#include <cstdint>
#include <expected>
#include <string>

namespace QV::Host {

using Code = std::int32_t;

// A value or the code that refused it.
template <class T>
using Answer = std::expected<T, Code>;

inline constexpr Code kOk = 0;

// Host codes.
inline constexpr Code kErrGeneral = static_cast<Code>(0x81060001u);
inline constexpr Code kErrMemory = static_cast<Code>(0x81060002u);
inline constexpr Code kErrCancelled = static_cast<Code>(0x81060003u);
inline constexpr Code kErrBadName = static_cast<Code>(0x81060065u);        // bad name, bad GUID text
inline constexpr Code kErrBadIndex = static_cast<Code>(0x81060066u);       // index out of range
inline constexpr Code kErrMissingMaster = static_cast<Code>(0x81060067u);  // master layout missing
inline constexpr Code kErrBadParameter = static_cast<Code>(0x81060068u);   // missing or malformed value
inline constexpr Code kErrBadDatabase = static_cast<Code>(0x8106006Au);    // current database refused
inline constexpr Code kErrBadValue = static_cast<Code>(0x81060070u);       // value outside the allowed set
inline constexpr Code kErrWrongType = static_cast<Code>(0x81060071u);      // element of the wrong type
inline constexpr Code kErrNoLocation = static_cast<Code>(0x810600CBu);     // project never saved
inline constexpr Code kErrNoLibrary = static_cast<Code>(0x810600CCu);      // no embedded library
inline constexpr Code kErrNothingSelected = static_cast<Code>(0x810600CEu);
inline constexpr Code kErrNoUserData = static_cast<Code>(0x810600DCu);
inline constexpr Code kErrLinkExists = static_cast<Code>(0x810600DEu);
inline constexpr Code kErrNameInGroup = static_cast<Code>(0x810600E4u);    // name used in group/system
inline constexpr Code kErrNameUsed = static_cast<Code>(0x8106012Du);       // attribute name taken
inline constexpr Code kErrLayerLocked = static_cast<Code>(0x8106012Fu);
inline constexpr Code kErrLayerHidden = static_cast<Code>(0x81060130u);
inline constexpr Code kErrRefused = static_cast<Code>(0x81060131u);        // other refusal
inline constexpr Code kErrNotReserved = static_cast<Code>(0x81060132u);    // not reserved by this user
inline constexpr Code kErrNoAccessRight = static_cast<Code>(0x81060133u);
inline constexpr Code kErrNotAvailable = static_cast<Code>(0x81060134u);   // property not available
inline constexpr Code kErrMissingFunction = static_cast<Code>(0x81060387u);
inline constexpr Code kErrNeedsUndoStep = static_cast<Code>(0x8106038Du);  // change outside an undo step

// Stand-in codes (no fixed host value in the add-on's contract).
inline constexpr Code kErrNoSuchElement = static_cast<Code>(0x8106F001u);   // unknown or deleted element
inline constexpr Code kErrBadPolygon = static_cast<Code>(0x8106F002u);      // outline refused by the rules
inline constexpr Code kErrTeamworkOffline = static_cast<Code>(0x8106F003u); // server not reachable
inline constexpr Code kErrHeldByOther = static_cast<Code>(0x8106F004u);     // another member holds it
inline constexpr Code kErrNotMainThread = static_cast<Code>(0x8106F005u);   // called off the main thread
inline constexpr Code kErrUndoRefused = static_cast<Code>(0x8106F006u);     // step could not start
inline constexpr Code kErrNoSuchAttribute = static_cast<Code>(0x8106F007u); // unknown attribute index/GUID
inline constexpr Code kErrNoSuchObject = static_cast<Code>(0x8106F008u);    // unknown add-on object, group …
inline constexpr Code kErrFileFormat = static_cast<Code>(0x8106F009u);      // not a stand-in project file
inline constexpr Code kErrFileIo = static_cast<Code>(0x8106F00Au);          // project file cannot be written/read
inline constexpr Code kErrNoUndo = static_cast<Code>(0x8106F00Bu);          // nothing to undo or redo
inline constexpr Code kErrBodyFailed = kErrGeneral;                          // an undo body answered non-zero

// The constant's name for a code ("kErrLayerLocked"), or "0x…" for any other value.
std::string codeName(Code code);

}  // namespace QV::Host
