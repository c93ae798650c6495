#pragma once
// Attributes by type and 1-based index. Names are unique within a type (compared exactly).
// In a shared project a change needs the type's lockable set reserved by this user.

#include <cstdint>
#include <string_view>
#include <vector>

#include "api/AttributeTypes.hpp"
#include "api/Codes.hpp"

namespace QV::Host {

namespace detail {
struct State;
}

class Attributes {
public:
    explicit Attributes(detail::State& s) : s_(s) {}

    // Number of existing attributes of the type (indices may run higher: deletions leave gaps).
    Answer<std::int32_t> count(AttributeType type) const;
    // The highest index ever given in the type (0 when none).
    std::int32_t lastIndex(AttributeType type) const;
    Answer<std::vector<Attribute>> list(AttributeType type) const;   // in index order
    Answer<Attribute> get(AttributeType type, std::int32_t index) const;
    Answer<Attribute> byName(AttributeType type, std::string_view name) const;
    Answer<Attribute> byGuid(AttributeType type, const Guid& guid) const;

    // Creates the attribute and writes its new index and GUID into the record. A name already
    // used in the type answers kErrNameUsed and writes the existing attribute's index instead.
    Code create(Attribute& attribute);
    // Replaces the attribute of the record's type and index (name, flags, folder, body).
    Code modify(const Attribute& attribute);
    // Deleting a layer deletes the elements on it; built-in attributes refuse (kErrRefused).
    Code remove(AttributeType type, std::int32_t index);

    // Folders. The root (empty path) always exists; kErrBadName for a path that does not.
    Answer<FolderContent> folderContent(AttributeType type, const std::vector<std::string>& path) const;
    // Creates the folder and every folder above it that is missing.
    Code createFolder(AttributeType type, const std::vector<std::string>& path);
    Code moveToFolder(AttributeType type, const std::vector<Guid>& attributes, const std::vector<std::string>& path);

    // The lockable set that guards a type in a shared project ("LayerSettingsDialog" …).
    static std::string_view lockableSetOf(AttributeType type);

private:
    detail::State& s_;
};

}  // namespace QV::Host
