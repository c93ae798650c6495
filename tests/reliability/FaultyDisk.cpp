#include "reliability/FaultyDisk.hpp"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <random>

namespace QV::Reliability {
namespace {

struct ShimFile {
    sqlite3_file base;   // must come first: SQLite sees this
    sqlite3_file* real;  // the wrapped VFS's file, allocated right after this struct
};

sqlite3_vfs* gRealVfs = nullptr;
sqlite3_vfs gShimVfs{};
sqlite3_io_methods gShimIo{};
std::mutex gRngMutex;
std::mt19937_64 gRng;
std::atomic<unsigned> gPermille{0};
std::atomic<std::uint64_t> gCalls{0};
std::atomic<std::uint64_t> gFaults{0};

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

// 0: go ahead; otherwise the result code to fail with.
int faultFor(int ioerr) {
    const unsigned permille = gPermille.load();
    if (permille == 0) return 0;
    ++gCalls;
    std::lock_guard lock(gRngMutex);
    if (gRng() % 1000 >= permille) return 0;
    ++gFaults;
    return (gRng() % 3 == 0) ? SQLITE_FULL : ioerr;
}

int shimClose(sqlite3_file* f) {
    sqlite3_file* real = realOf(f);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
int shimRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return realOf(f)->pMethods->xRead(realOf(f), buf, n, off);
}
int shimWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    if (int rc = faultFor(SQLITE_IOERR_WRITE)) return rc;
    return realOf(f)->pMethods->xWrite(realOf(f), buf, n, off);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (int rc = faultFor(SQLITE_IOERR_TRUNCATE)) return rc == SQLITE_FULL ? SQLITE_IOERR_TRUNCATE : rc;
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int shimSync(sqlite3_file* f, int flags) {
    if (int rc = faultFor(SQLITE_IOERR_FSYNC)) return rc == SQLITE_FULL ? SQLITE_IOERR_FSYNC : rc;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int shimLock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int shimUnlock(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int shimCheckReserved(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int shimSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int shimDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int shimShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int shimShmUnmap(sqlite3_file* f, int del) { return realOf(f)->pMethods->xShmUnmap(realOf(f), del); }
int shimFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
    return realOf(f)->pMethods->xFetch(realOf(f), off, n, out);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    return realOf(f)->pMethods->xUnfetch(realOf(f), off, p);
}

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    std::memset(shim->real, 0, static_cast<std::size_t>(gRealVfs->szOsFile));
    const int rc = gRealVfs->xOpen(gRealVfs, name, shim->real, flags, outFlags);
    // Without pMethods SQLite does not call xClose; with them it does, and the real file closes.
    f->pMethods = shim->real->pMethods ? &gShimIo : nullptr;
    return rc;
}
int shimDelete(sqlite3_vfs*, const char* name, int syncDir) { return gRealVfs->xDelete(gRealVfs, name, syncDir); }
int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return gRealVfs->xAccess(gRealVfs, name, flags, out);
}
int shimFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return gRealVfs->xFullPathname(gRealVfs, name, n, out);
}
void* shimDlOpen(sqlite3_vfs*, const char* name) { return gRealVfs->xDlOpen(gRealVfs, name); }
void shimDlError(sqlite3_vfs*, int n, char* out) { gRealVfs->xDlError(gRealVfs, n, out); }
void (*shimDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return gRealVfs->xDlSym(gRealVfs, h, sym); }
void shimDlClose(sqlite3_vfs*, void* h) { gRealVfs->xDlClose(gRealVfs, h); }
int shimRandomness(sqlite3_vfs*, int n, char* out) { return gRealVfs->xRandomness(gRealVfs, n, out); }
int shimSleep(sqlite3_vfs*, int us) { return gRealVfs->xSleep(gRealVfs, us); }
int shimCurrentTime(sqlite3_vfs*, double* out) { return gRealVfs->xCurrentTime(gRealVfs, out); }
int shimGetLastError(sqlite3_vfs*, int n, char* out) { return gRealVfs->xGetLastError(gRealVfs, n, out); }
int shimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return gRealVfs->xCurrentTimeInt64(gRealVfs, out); }

}  // namespace

bool installFaultyDisk() {
    if (gRealVfs) return true;
    if (sqlite3_initialize() != SQLITE_OK) return false;
    gRealVfs = sqlite3_vfs_find(nullptr);
    if (!gRealVfs) return false;

    gShimIo.iVersion = 3;
    gShimIo.xClose = shimClose;
    gShimIo.xRead = shimRead;
    gShimIo.xWrite = shimWrite;
    gShimIo.xTruncate = shimTruncate;
    gShimIo.xSync = shimSync;
    gShimIo.xFileSize = shimFileSize;
    gShimIo.xLock = shimLock;
    gShimIo.xUnlock = shimUnlock;
    gShimIo.xCheckReservedLock = shimCheckReserved;
    gShimIo.xFileControl = shimFileControl;
    gShimIo.xSectorSize = shimSectorSize;
    gShimIo.xDeviceCharacteristics = shimDeviceCharacteristics;
    gShimIo.xShmMap = shimShmMap;
    gShimIo.xShmLock = shimShmLock;
    gShimIo.xShmBarrier = shimShmBarrier;
    gShimIo.xShmUnmap = shimShmUnmap;
    gShimIo.xFetch = shimFetch;
    gShimIo.xUnfetch = shimUnfetch;

    gShimVfs.iVersion = 2;
    gShimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + gRealVfs->szOsFile;
    gShimVfs.mxPathname = gRealVfs->mxPathname;
    gShimVfs.zName = "qv-faulty-disk";
    gShimVfs.xOpen = shimOpen;
    gShimVfs.xDelete = shimDelete;
    gShimVfs.xAccess = shimAccess;
    gShimVfs.xFullPathname = shimFullPathname;
    gShimVfs.xDlOpen = shimDlOpen;
    gShimVfs.xDlError = shimDlError;
    gShimVfs.xDlSym = shimDlSym;
    gShimVfs.xDlClose = shimDlClose;
    gShimVfs.xRandomness = shimRandomness;
    gShimVfs.xSleep = shimSleep;
    gShimVfs.xCurrentTime = shimCurrentTime;
    gShimVfs.xGetLastError = shimGetLastError;
    gShimVfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
    return sqlite3_vfs_register(&gShimVfs, 1) == SQLITE_OK;
}

void armFaultyDisk(unsigned permille, std::uint64_t seed) {
    {
        std::lock_guard lock(gRngMutex);
        gRng.seed(seed);
    }
    gPermille = permille;
}

void disarmFaultyDisk() { gPermille = 0; }

FaultyDiskStats faultyDiskStats() { return {gCalls.load(), gFaults.load()}; }

}  // namespace QV::Reliability
