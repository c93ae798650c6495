#pragma once
// Named byte blobs kept in the project: plain ones private to this copy, unique ones shared in
// Teamwork and reserved before they change. Callers choose the names and the byte formats.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"

namespace QV::AcBridge {

struct AddOnObjectEntry {
    std::string name;  // UTF-8
    std::vector<std::uint8_t> contents;
};

// Missing objects answer code NotFound. A unique object that exists with no contents yet (in
// Teamwork: not sent or received) answers code State from readUnique and cannot be overwritten by
// writeUnique in a shared project: treating it as missing would replace the real data on the server.
class IAddOnObjectStore {
public:
    virtual ~IAddOnObjectStore() = default;
    virtual Core::Result<std::vector<std::uint8_t>> readUnique(std::string_view name) = 0;
    virtual Core::Status writeUnique(std::string_view name, std::span<const std::uint8_t> contents) = 0;
    virtual Core::Result<std::vector<std::uint8_t>> read(std::string_view name) = 0;
    virtual Core::Result<std::vector<AddOnObjectEntry>> listByPrefix(std::string_view prefix) = 0;
    virtual Core::Status write(std::string_view name, std::span<const std::uint8_t> contents) = 0;
    virtual Core::Status remove(std::string_view name) = 0;
    virtual Core::Status reserve(std::span<const std::string> names) = 0;
    virtual Core::Status release(std::span<const std::string> names) = 0;
};

}  // namespace QV::AcBridge
