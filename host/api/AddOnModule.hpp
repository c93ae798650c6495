#pragma once
// One add-on library loaded into the host: opened with the dynamic loader, bound through its two
// exports and driven through its entry functions. At unload the host drops whatever the add-on
// left registered (menus, wake-up services, commands, windows) before the library's code goes
// away, so that nothing in the host points into an unloaded library; a later load starts afresh.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "api/AddOnAbi.hpp"
#include "api/Codes.hpp"

namespace QV::Host {

class Host;

class AddOnModule {
public:
    explicit AddOnModule(Host& host);
    ~AddOnModule();  // unload()
    AddOnModule(const AddOnModule&) = delete;
    AddOnModule& operator=(const AddOnModule&) = delete;

    // Opens the library, binds the two exports and hands the add-on the host. kErrFileIo when the
    // loader refuses the file, kErrMissingFunction when an export or an entry is missing,
    // kErrNameUsed when a library is already open. `loaderMessage` tells why.
    Code open(const std::filesystem::path& library);
    bool isOpen() const { return handle_ != nullptr; }
    const std::string& loaderMessage() const { return loaderMessage_; }
    const QvAddOnExports& exports() const { return exports_; }

    // The entry functions, one by one. CheckEnvironment answers 2 (load) or 0 (do not load).
    std::int32_t checkEnvironment();
    const std::string& name() const { return name_; }
    const std::string& description() const { return description_; }
    Code registerInterface();
    Code initialize();
    Code freeData();

    // CheckEnvironment, RegisterInterface and Initialize in order; the first refusal ends it
    // (kErrGeneral when CheckEnvironment declines). A failed Initialize is followed by FreeData,
    // which undoes a partial start.
    Code start();

    // FreeData when Initialize was called and FreeData was not; then drops what the add-on left
    // registered with the host and closes the library. Safe to call twice.
    void unload();

private:
    Host& host_;
    void* handle_ = nullptr;
    QvAddOnExports exports_{};
    std::string loaderMessage_;
    std::string name_;
    std::string description_;
    bool initializeCalled_ = false;
    bool freed_ = false;

    // What was registered before the add-on came: kept at unload.
    std::set<std::int32_t> menusBefore_;
    std::set<std::int32_t> windowsBefore_;
    std::set<std::pair<std::string, std::string>> commandsBefore_;
    std::set<std::pair<std::string, std::int32_t>> wakeBefore_;
};

}  // namespace QV::Host
