// What the 3D window shows, element by element with its surfaces, and the ridge setting of the
// terrain meshes that a capture switches off and back on.

#include <algorithm>
#include <unordered_set>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/AcHostView3D.hpp"
#include "acbridge/common/HostErrors.hpp"

namespace QV::AcBridge {

namespace {

// A large model lists in bounded time per element.
constexpr std::size_t kPoligoaneExaminate = 2000;

// On a visible layer, shown in 3D (the host's filter flags 0x40A).
constexpr Host::ListFilter kVizibileIn3D{true, false, true};

}  // namespace

std::string TipulElementului3D(std::int32_t type) {
    switch (type) {
        case 1: return "zid";
        case 2: return "stalp";
        case 3: return "grinda";
        case 4: return "fereastra";
        case 5: return "usa";
        case 6: return "obiect";
        case 7: return "lampa";
        case 8: return "planseu";
        case 9: return "acoperis";
        case 10: return "teren";
        case 17: return "zona";
        case 37: return "perete-cortina";
        case 43: return "cochilie";
        case 44: return "luminator";
        case 45: return "morph";
        case 47: return "scara";
        case 51: return "balustrada";
        default: return "tip-" + std::to_string(type);
    }
}

std::string NumeMaterial3D(Host::Host& host, std::int32_t index) {
    auto material = host.model3D().material(index);
    if (!material) return {};
    if (material->surface > 0) {
        if (auto surface = host.attributes().get(Host::AttributeType::Surface, material->surface);
            surface && !surface->name.empty())
            return surface->name;
    }
    return material->name;
}

std::vector<std::string> SuprafeteleElementului(Host::Host& host, const Host::Guid& element, bool& trunchiat) {
    trunchiat = false;
    std::vector<std::string> names;
    auto bodies = host.model3D().bodyCount(element);
    if (!bodies) return names;
    std::unordered_set<std::int32_t> seen;
    std::size_t examined = 0;
    for (std::int32_t body = 1; body <= *bodies; ++body) {
        auto materials = host.model3D().polygonMaterials(element, body);
        if (!materials) continue;
        for (const std::int32_t m : *materials) {
            if (examined == kPoligoaneExaminate) {
                trunchiat = true;
                return names;
            }
            ++examined;
            if (!seen.insert(m).second) continue;
            std::string name = NumeMaterial3D(host, m);
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
        }
    }
    return names;
}

Host::Code PuneRidgesMesh(Host::Host& host, const Host::Guid& mesh, std::int16_t value) {
    auto element = host.elements().get(mesh);
    if (!element) return element.error();
    auto* data = std::get_if<Host::MeshData>(&element->body);
    if (element->type != Host::ElementType::Mesh || !data) return Host::kErrWrongType;
    data->ridges = value;
    return host.elements().change(*element);
}

}  // namespace QV::AcBridge

namespace QV::AcBridge::detail {

namespace {

Host::Guid toHost(const AcGuid& g) {
    Host::Guid h;
    h.bytes = g.bytes;
    return h;
}

}  // namespace

Core::Result<std::vector<IAcHost::ElementVizibil3D>> AcHostImpl::elementeVizibile3D() {
    auto guids = host_.elements().list(Host::ElementType::None, kVizibileIn3D);
    if (!guids) return Core::fail(ErrorFromAcapi(guids.error(), "AcHostImpl::elementeVizibile3D"));
    std::vector<ElementVizibil3D> out;
    out.reserve(guids->size());
    for (const auto& g : *guids) {
        auto header = host_.elements().get(g);
        if (!header) continue;
        ElementVizibil3D e;
        e.guid = g.text();
        e.tip = TipulElementului3D(static_cast<std::int32_t>(header->type));
        e.suprafete = SuprafeteleElementului(host_, g, e.suprafeteTrunchiate);
        out.push_back(std::move(e));
    }
    return out;
}

Core::Result<IAcHost::RezultatRidges> AcHostImpl::puneRidgesTeren(std::int32_t mode) {
    const std::int16_t wanted = mode == 1 ? 2 : 1;
    auto meshes = host_.elements().list(Host::ElementType::Mesh, kVizibileIn3D);
    if (!meshes) return Core::fail(ErrorFromAcapi(meshes.error(), "AcHostImpl::puneRidgesTeren/lista"));
    RezultatRidges result;
    for (const auto& g : *meshes) {
        auto mesh = host_.elements().get(g);
        if (!mesh) continue;
        const auto* data = std::get_if<Host::MeshData>(&mesh->body);
        if (!data) continue;
        ++result.meshuri;
        if (data->ridges == wanted) continue;
        const Host::Code code = PuneRidgesMesh(host_, g, wanted);
        if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, "AcHostImpl::puneRidgesTeren/" + g.text()));
        AcGuid id;
        id.bytes = g.bytes;
        result.schimbate.push_back({id, static_cast<std::uint8_t>(data->ridges)});
    }
    return result;
}

Core::Status AcHostImpl::restaureazaRidgesTeren(const std::vector<RidgesMesh>& meshes) {
    Host::Code firstCode = Host::kOk;
    std::string firstGuid;
    for (const auto& m : meshes) {
        const Host::Guid g = toHost(m.guid);
        const Host::Code code = PuneRidgesMesh(host_, g, m.valoare);
        if (code != Host::kOk && firstCode == Host::kOk) {
            firstCode = code;
            firstGuid = g.text();
        }
    }
    if (firstCode != Host::kOk)
        return Core::fail(ErrorFromAcapi(firstCode, "AcHostImpl::restaureazaRidgesTeren/" + firstGuid));
    return {};
}

}  // namespace QV::AcBridge::detail
