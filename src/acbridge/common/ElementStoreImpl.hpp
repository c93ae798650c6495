#pragma once
// IElementStore over the host's API, with the shared machinery of every create and change: the
// layer of an element, zone categories and the caches of both. Cached indices are re-read on
// every use, so they stay right across undo, renames, deletions and project switches.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "acbridge/common/IElementStore.hpp"
#include "core/Error.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct SurfaceSpec {
    std::string name;
    Rgb colour;
};

// Creates the layer of exactly this name, or takes the existing one of that name.
Core::Result<std::int32_t> StratDupaNume(Host::Host& host, std::string_view name, std::string_view context);

// The first attribute of the type with exactly that name.
std::optional<std::int32_t> AtributDupaNume(Host::Host& host, std::int16_t type, std::string_view name);
// True for fills and line types the add-on made from the official symbology ("QV 1022 · " names).
bool EsteAtributOficial(Host::Host& host, std::int16_t type, std::int32_t index);
// The zone tool's default category when it exists, else the first existing zone category.
std::optional<std::int32_t> CategoriaImplicitaAZonei(Host::Host& host);

namespace detail {

class ElementStoreImpl final : public IElementStore {
public:
    explicit ElementStoreImpl(Host::Host& host);
    ~ElementStoreImpl() override = default;
    ElementStoreImpl(const ElementStoreImpl&) = delete;
    ElementStoreImpl& operator=(const ElementStoreImpl&) = delete;

    // The "QV · <suffix>" layer, created when missing; never a context layer.
    Core::Result<std::int32_t> EnsureQvLayer(std::string_view suffix);
    // The "QV context · <schemaLayer>" layer, created when missing, marked as context.
    Core::Result<std::int32_t> resolveContextLayer(std::string_view schemaLayer);
    // The zone category of that name; a missing one is cloned from the project's first category.
    Core::Result<std::int32_t> EnsureZoneCategoryByName(std::string_view name, std::optional<Rgb> colour);
    // The surface of that name, created when missing; an existing one is given the colour.
    Core::Result<std::int32_t> EnsureSurfaceNamed(const SurfaceSpec& surface);
    // The pen of the current pen table nearest to the colour; a grey asks for the nearest grey
    // pen first. 0 when the table cannot be read or has no pens.
    std::int16_t penForColour(Rgb colour);
    // The first solid fill type of the project; looked up once, re-read on every later use.
    std::optional<std::int32_t> solidFillIndex();
    std::optional<std::int32_t> emptyFillIndex();
    std::optional<std::int32_t> dashedLineIndex();
    // The first solid line type; searched again on every call until one turns up.
    std::optional<std::int32_t> solidLineIndex();

private:
    Core::Result<std::int32_t> cachedLayer(std::unordered_map<std::string, std::int32_t>& cache,
                                           std::string_view suffix, const std::string& fullName,
                                           std::string_view context, bool context_layer);

    struct OneTimeLookup {
        std::int32_t index = 0;
        bool lookedUp = false;
        bool found = false;
    };
    std::optional<std::int32_t> lookUpOnce(OneTimeLookup& lookup, bool fill, std::int32_t kind);
    bool hasKind(bool fill, std::int32_t index, std::int32_t kind) const;

    Host::Host& host_;
    std::unordered_map<std::uint32_t, std::int16_t> pens_;
    OneTimeLookup solidFill_, emptyFill_, dashedLine_;
    std::int32_t solidLine_ = 0;
    bool solidLineFound_ = false;
    std::unordered_map<std::string, std::int32_t> ownLayers_;
    std::unordered_map<std::string, std::int32_t> contextLayers_;
};

}  // namespace detail
}  // namespace QV::AcBridge
