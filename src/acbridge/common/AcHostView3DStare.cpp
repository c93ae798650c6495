// The view state of the 3D window (renovation filter, layer combination, graphic overrides,
// partial structure display, 3D style) and the saved 3D views of the navigator.

#include "acbridge/common/AcHostView3D.hpp"

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/HostErrors.hpp"

namespace QV::AcBridge {

namespace {

// Navigator item kinds that are saved 3D views.
constexpr std::int16_t kPerspectiva = 5;
constexpr std::int16_t kAxonometrie = 6;
constexpr std::int16_t kCamera = 10;
constexpr int kAdancimeMaxima = 12;

}  // namespace

std::string NumeAtribut(const Host::Attribute& attribute) { return attribute.name; }

void ParcurgeNavigatorul(Host::Host& host, const Host::Guid& item, std::vector<IAcHost::VedereSalvata>& list,
                         int depth) {
    if (depth > kAdancimeMaxima) return;
    auto children = host.navigator().children(Host::NavigatorMap::Views, item);
    if (!children) return;
    for (const auto& child : *children) {
        if (child.type == kPerspectiva || child.type == kAxonometrie || child.type == kCamera) {
            IAcHost::VedereSalvata v;
            v.guid = child.guid.text();
            v.nume = child.name;
            v.perspectiva = child.type != kAxonometrie;
            if (auto view = host.navigator().item(child.guid)) {
                if (auto name = host.viewState().renovationFilterName(view->view.renovationFilter)) v.filtru = *name;
                v.suprascriere = view->view.overrideCombination;
                if (view->view.storedLayerCombination) v.straturi = view->view.layerCombination;
                v.optiuni = view->view.modelViewOptions;
            }
            list.push_back(std::move(v));
        }
        ParcurgeNavigatorul(host, child.guid, list, depth + 1);
    }
}

}  // namespace QV::AcBridge

namespace QV::AcBridge::detail {

namespace {

Core::Status hostStatus(Host::Code code, std::string_view where) {
    if (code != Host::kOk) return Core::fail(ErrorFromAcapi(code, where));
    return {};
}

// The host's own parser; a text it cannot read reaches the host as the nil GUID, which it judges.
Host::Guid hostGuid(std::string_view text) { return Host::Guid::parse(text).value_or(Host::Guid{}); }

}  // namespace

Core::Result<std::vector<IAcHost::VedereSalvata>> AcHostImpl::vederi3DSalvate() {
    auto root = host_.viewState().navigatorRoot(Host::NavigatorMap::Views, 0);
    if (!root) return Core::fail(ErrorFromAcapi(root.error(), "AcHostImpl::vederi3DSalvate"));
    std::vector<VedereSalvata> list;
    ParcurgeNavigatorul(host_, *root, list, 0);
    return list;
}

Core::Status AcHostImpl::deschideVedereSalvata(std::string_view guidText) {
    if (auto s = hostStatus(host_.navigator().openView(hostGuid(guidText)), "AcHostImpl::deschideVedereSalvata"); !s)
        return s;
    return aduFereastra3D();
}

Core::Result<Core::Randare::StareVedere> AcHostImpl::citesteStareaVederii() const {
    auto& vs = host_.viewState();
    Core::Randare::StareVedere st;

    auto filter = vs.activeRenovationFilter();
    if (!filter) return Core::fail(ErrorFromAcapi(filter.error(), "AcHostImpl::citesteStareaVederii/filtru"));
    st.filtruGuid = filter->text();
    if (auto name = vs.renovationFilterName(*filter)) st.filtru = *name;

    auto combination = vs.currentLayerCombination();
    if (!combination)
        return Core::fail(ErrorFromAcapi(combination.error(), "AcHostImpl::citesteStareaVederii/straturi"));
    st.straturiIndex = *combination;
    if (auto all = host_.attributes().list(Host::AttributeType::LayerCombination)) {
        for (const auto& a : *all)
            if (a.index == st.straturiIndex) st.straturi = NumeAtribut(a);
    }
    if (auto layers = host_.attributes().list(Host::AttributeType::Layer)) {
        for (const auto& a : *layers)
            if (a.flags & Host::kLayerHidden) st.straturiAscunse.push_back(NumeAtribut(a));
    }

    const Host::Guid overrides = host_.overrides().activeCombination();
    if (!overrides.isNil()) {
        st.suprascriereGuid = overrides.text();
        if (auto c = host_.overrides().combination(overrides)) st.suprascriere = c->name;
    }

    if (auto mode = vs.structureDisplay()) st.structura = *mode;
    if (auto styles = vs.styles3D()) st.stil3d = styles->current;
    if (auto index = vs.modelViewOptionsIndex()) st.optiuniIndex = *index;
    return st;
}

Core::Status AcHostImpl::puneFiltruRenovare(std::string_view guidText) {
    return hostStatus(host_.viewState().setActiveRenovationFilter(hostGuid(guidText)), "AcHostImpl::puneFiltruRenovare");
}

Core::Status AcHostImpl::puneSetStraturi(std::int32_t index) {
    return hostStatus(host_.viewState().applyLayerCombination(index), "AcHostImpl::puneSetStraturi");
}

Core::Status AcHostImpl::puneSuprascriere(std::string_view guidText) {
    return hostStatus(host_.overrides().setActiveCombination(hostGuid(guidText)), "AcHostImpl::puneSuprascriere");
}

Core::Status AcHostImpl::puneStructuraPartiala(std::int32_t mode) {
    auto current = host_.viewState().structureDisplay();
    if (!current) return Core::fail(ErrorFromAcapi(current.error(), "AcHostImpl::puneStructuraPartiala/citire"));
    if (*current == mode) return {};
    return hostStatus(host_.viewState().setStructureDisplay(mode), "AcHostImpl::puneStructuraPartiala");
}

Core::Status AcHostImpl::puneStil3D(std::string_view name) {
    return hostStatus(host_.viewState().setCurrentStyle3D(name), "AcHostImpl::puneStil3D");
}

}  // namespace QV::AcBridge::detail
