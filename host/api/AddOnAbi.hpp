#pragma once
// The binding between a host program and an add-on library. The add-on exports two C functions:
// `GetExportedFuncAddrs` fills the record of its four entry functions, `SetImportedFuncAddrs`
// hands it the host it runs in. The host then calls the entries in the order CheckEnvironment,
// RegisterInterface, Initialize and, at unload, FreeData. Both sides include this header.

#include <cstddef>
#include <cstdint>

namespace QV::Host {
class Host;
}

extern "C" {

// What CheckEnvironment writes about the add-on (UTF-8, zero-terminated, cut to fit).
struct QvAddOnEnvironment {
    char name[256];
    char description[1024];
};

typedef std::int32_t (*QvCheckEnvironmentFn)(QvAddOnEnvironment* environment);
typedef std::int32_t (*QvEntryFn)();

struct QvAddOnExports {
    std::uint32_t apiVersion;
    QvCheckEnvironmentFn checkEnvironment;
    QvEntryFn registerInterface;
    QvEntryFn initialize;
    QvEntryFn freeData;
    std::int32_t recordEnd;
};

typedef void (*QvGetExportedFuncAddrsFn)(QvAddOnExports* exports);
typedef void (*QvSetImportedFuncAddrsFn)(QV::Host::Host* host);

}  // extern "C"

namespace QV::Host::Abi {

inline constexpr const char* kGetExportedFuncAddrs = "GetExportedFuncAddrs";
inline constexpr const char* kSetImportedFuncAddrs = "SetImportedFuncAddrs";

inline constexpr std::uint32_t kApiVersion = 0x1E0001;
inline constexpr std::int32_t kRecordEnd = 30000;

// CheckEnvironment's answers: load the add-on and keep it loaded, or do not load it.
inline constexpr std::int32_t kPreloaded = 2;
inline constexpr std::int32_t kDoNotLoad = 0;

}  // namespace QV::Host::Abi
