#include "api/Library.hpp"

#include "api/detail/State.hpp"

namespace QV::Host {

Answer<std::vector<LibraryPart>> Library::parts() const {
    auto call = s_.enter("library.parts");
    if (call.refusal) return std::unexpected(call.refusal);
    std::vector<LibraryPart> out;
    for (const auto& [i, p] : s_.library.rows()) out.push_back(p);
    return out;
}

Answer<std::int32_t> Library::find(std::string_view name) const {
    auto call = s_.enter("library.find", std::string(name));
    if (call.refusal) return std::unexpected(call.refusal);
    for (const auto& [i, p] : s_.library.rows())
        if (p.name == name) return i;
    return std::unexpected(call.done(kErrBadName));
}

Answer<LibraryPart> Library::get(std::int32_t index) const {
    auto call = s_.enter("library.get", std::to_string(index));
    if (call.refusal) return std::unexpected(call.refusal);
    const LibraryPart* p = s_.library.find(index);
    if (!p) return std::unexpected(call.done(kErrBadIndex));
    return *p;
}

Answer<std::int32_t> Library::create(LibraryPart part) {
    auto call = s_.enter("library.create", part.name);
    if (call.refusal) return std::unexpected(call.refusal);
    if (Code c = s_.needStep()) return std::unexpected(call.done(c));
    if (!s_.embeddedLibrary) return std::unexpected(call.done(kErrNoLibrary));
    if (part.name.empty()) return std::unexpected(call.done(kErrBadName));
    for (const auto& [i, p] : s_.library.rows()) {
        if (p.name != part.name) continue;
        if (!s_.libraryOverwrite) return std::unexpected(call.done(kErrNameUsed));
        part.index = i;
        part.embedded = true;
        s_.library.put(i, std::move(part));
        call.done(kOk);
        return i;
    }
    part.index = static_cast<std::int32_t>(s_.nextCounter(detail::kLibraryIndex));
    part.embedded = true;
    const std::int32_t index = part.index;
    s_.library.put(index, std::move(part));
    call.done(kOk);
    return index;
}

Code Library::update(const LibraryPart& part) {
    auto call = s_.enter("library.update", part.name);
    if (call.refusal) return call.refusal;
    if (Code c = s_.needStep()) return call.done(c);
    const LibraryPart* old = s_.library.find(part.index);
    if (!old) return call.done(kErrBadIndex);
    if (!old->embedded) return call.done(kErrRefused);
    for (const auto& [i, p] : s_.library.rows())
        if (i != part.index && p.name == part.name) return call.done(kErrNameUsed);
    s_.library.put(part.index, part);
    return call.done(kOk);
}

Answer<Guid> Library::builtInMainGuid(std::int32_t builtInId) const {
    auto call = s_.enter("library.builtInMainGuid", std::to_string(builtInId));
    if (call.refusal) return std::unexpected(call.refusal);
    if (builtInId != 120) return std::unexpected(call.done(kErrBadIndex));
    // The same GUID as the main half of the "Generic Object" part's unId.
    return Guid::fromFields(0x0B5F3A9Eu, 0x1C2D, 0x4E5F, {0x8A, 0x9B, 0x0C, 0x1D, 0x2E, 0x3F, 0x4A, 0x5B});
}

void Library::setOverwrite(bool on) { s_.libraryOverwrite = on; }

Code Library::embeddedLibraryAvailable() const { return s_.embeddedLibrary ? kOk : kErrNoLibrary; }
void Library::setEmbeddedLibraryAvailable(bool available) { s_.embeddedLibrary = available; }

void Library::setGenerator(std::string partName, PartGenerator generator) {
    if (generator)
        s_.generators[std::move(partName)] = std::move(generator);
    else
        s_.generators.erase(partName);
}

}  // namespace QV::Host
