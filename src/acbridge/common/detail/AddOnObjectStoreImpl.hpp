#pragma once

#include "acbridge/common/AddOnObjectStore.hpp"

namespace QV::Host {
class Host;
struct Guid;
}  // namespace QV::Host

namespace QV::AcBridge::detail {

// Keeps no state: every call works on the project as it is now. Main thread only.
class AddOnObjectStoreImpl final : public IAddOnObjectStore {
public:
    explicit AddOnObjectStoreImpl(Host::Host& host) : host_(host) {}

    Core::Result<std::vector<std::uint8_t>> readUnique(std::string_view name) override;
    Core::Status writeUnique(std::string_view name, std::span<const std::uint8_t> contents) override;
    Core::Result<std::vector<std::uint8_t>> read(std::string_view name) override;
    Core::Result<std::vector<AddOnObjectEntry>> listByPrefix(std::string_view prefix) override;
    Core::Status write(std::string_view name, std::span<const std::uint8_t> contents) override;
    Core::Status remove(std::string_view name) override;
    Core::Status reserve(std::span<const std::string> names) override;
    Core::Status release(std::span<const std::string> names) override;

private:
    Host::Host& host_;
};

}  // namespace QV::AcBridge::detail
