#pragma once
// A failing disk for SQLite: a VFS that wraps the default one and, while armed, makes a random
// share of the writes, syncs and truncations fail with SQLITE_IOERR_* or SQLITE_FULL. Registered
// as the default VFS, so every connection opened after install() goes through it.

#include <cstdint>

namespace QV::Reliability {

struct FaultyDiskStats {
    std::uint64_t calls = 0;   // writes, syncs and truncations seen while armed
    std::uint64_t faults = 0;  // of which failed
};

// Installs the wrapper as the default VFS (once per process; later calls do nothing).
bool installFaultyDisk();
// From now on each write, sync or truncation fails with probability `permille` / 1000.
void armFaultyDisk(unsigned permille, std::uint64_t seed);
void disarmFaultyDisk();
FaultyDiskStats faultyDiskStats();

}  // namespace QV::Reliability
