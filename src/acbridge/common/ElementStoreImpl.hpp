#pragma once
// IElementStore over the host's API, with the shared machinery of every create and change: the
// layer of an element, zone categories and the caches of both. Cached indices are re-read on
// every use, so they stay right across undo, renames, deletions and project switches.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "acbridge/common/IElementStore.hpp"
#include "core/Error.hpp"

namespace QV::Host {
class Host;
}

namespace QV::AcBridge {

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

    // ---- creation and change [create] ----
    Core::Result<AcGuid> create(const ElementSpec& spec) override;
    std::vector<DroppedRing> lastDroppedRings() const override;
    std::uint64_t lastCreateFixCount() const override;
    Core::Status change(const AcGuid& guid, const ElementChange& change) override;

    // The layer of a new element: an explicit layer name exactly as written, else the context
    // layer of a context spec, else the add-on layer of its schema layer.
    Core::Result<std::int32_t> specLayer(const ElementSpec& spec);
    // The line type / fill type of a symbology style, made on first use. None when the style has
    // no definition or the host will not make it: the element then keeps its tool's value.
    std::optional<std::int32_t> lineTypeForStyle(std::string_view style);
    std::optional<std::int32_t> hatchForStyle(std::string_view style);
    // One element each, from the tool's defaults with only the element spec's settings replaced.
    Core::Result<AcGuid> createZoneElement(const ElementSpec& spec);
    Core::Result<AcGuid> createFillElement(const ElementSpec& spec);
    Core::Result<AcGuid> createPolylineElement(const ElementSpec& spec);
    Core::Result<AcGuid> createLineElement(const ElementSpec& spec);
    Core::Result<AcGuid> createObjectElement(const ElementSpec& spec);
    Core::Result<AcGuid> createTextElement(const ElementSpec& spec);
    // What the polygon retry gave up to get the last create accepted.
    void setLastCreateReport(std::vector<DroppedRing> rings, std::uint64_t fixCount);
    // ---- end [create] ----

    // ---- reading, lists, removal, reservation, user data and shapes [read] ----
    std::vector<AcGuid> ownElements() override;
    std::vector<AcGuid> ownShapes() override;
    std::vector<AcGuid> contextElements() override;
    Core::Result<ElementRecord> read(const AcGuid& guid) override;
    Core::Status reserveForEdit(const std::vector<AcGuid>& guids) override;
    Core::Result<ReserveReport> reserveEach(const std::vector<AcGuid>& guids) override;
    Core::Status releaseReserved(const std::vector<AcGuid>& guids) override;
    Core::Status remove(const std::vector<AcGuid>& guids) override;
    bool exists(const AcGuid& guid) override;
    Core::Status elevateAll(double dz) override;
    Core::Result<Core::UserData> userData(const AcGuid& guid) override;
    Core::Status setUserData(const AcGuid& guid, const Core::UserData& record) override;
    Core::Status linkParts(const std::vector<AcGuid>& guids) override;
    Core::Status groupElements(const std::vector<AcGuid>& guids) override;
    Core::Result<FormeElement> citesteForme(const AcGuid& guid) override;
    Core::Result<std::vector<ZonaSiCategoria>> zoneleSiCategoriile() override;
    std::vector<AcGuid> shapeCandidates() override;
    // ---- end [read] ----

    // ---- meshes and pictures [mesh] ----
    Core::Result<AcGuid> createMesh(const MeshSpec& spec) override;
    Core::Result<AcGuid> createPicture(const PictureSpec& spec) override;
    // ---- end [mesh] ----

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
    // The last create's report, kept until the next create.
    std::vector<DroppedRing> lastDropped_;
    std::uint64_t lastFixCount_ = 0;
    // The context zone category.
    std::int32_t contextZoneCategory_ = 0;
    bool contextZoneCategoryValid_ = false;
    // Line types and fills made from symbology styles, by name.
    std::unordered_map<std::string, std::int32_t> lineTypes_;
    std::unordered_map<std::string, std::int32_t> fills_;

    // ---- [create members] ----
    // The steps of change, in the order they run; each reads the element afresh.
    Core::Status changeGeometry(const AcGuid& guid, const Core::Geom::Geometry& geometry);
    Core::Status changeZoneStamp(const AcGuid& guid, const ElementChange& change);
    Core::Status changePen(const AcGuid& guid, std::int16_t pen);
    Core::Status changeLineStyle(const AcGuid& guid, const std::string& style);
    Core::Status reclassify(const AcGuid& guid, const std::string& targetLayer, bool wasContext);
    // ---- end [create members] ----
    // ---- [read members] ----
    // ---- end [read members] ----
    // ---- [mesh members] ----
    // ---- end [mesh members] ----
};

}  // namespace detail
}  // namespace QV::AcBridge
