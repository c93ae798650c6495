#include "api/ViewState.hpp"

#include <algorithm>

#include "api/detail/State.hpp"

namespace QV::Host {

namespace detail {

ViewStateData::ViewStateData() {
    for (const char* name : {"01 Existing Plan", "02 Demolition Plan", "03 New Construction", "04 Planned Status"})
        filters.push_back({Guid::random(), name});
    activeFilter = filters.front().guid;
}

}  // namespace detail

namespace {

const RenovationFilter* filterOf(const detail::ViewStateData& v, const Guid& g) {
    for (const auto& f : v.filters)
        if (f.guid == g) return &f;
    return nullptr;
}

}  // namespace

Answer<std::vector<RenovationFilter>> ViewState::renovationFilters() const {
    auto call = s_.enter("viewState.renovationFilters");
    if (call.refusal) return std::unexpected(call.refusal);
    return s_.viewState.filters;
}

Answer<Guid> ViewState::activeRenovationFilter() const {
    auto call = s_.enter("viewState.activeRenovationFilter");
    if (call.refusal) return std::unexpected(call.refusal);
    return s_.viewState.activeFilter;
}

Answer<std::string> ViewState::renovationFilterName(const Guid& filter) const {
    auto call = s_.enter("viewState.renovationFilterName", filter.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const RenovationFilter* f = filterOf(s_.viewState, filter);
    if (!f) return std::unexpected(call.done(kErrNoSuchObject));
    return f->name;
}

Code ViewState::setActiveRenovationFilter(const Guid& filter) {
    auto call = s_.enter("viewState.setActiveRenovationFilter", filter.text());
    if (call.refusal) return call.refusal;
    if (!filterOf(s_.viewState, filter)) return call.done(kErrNoSuchObject);
    s_.viewState.activeFilter = filter;
    return call.done(kOk);
}

Answer<Guid> ViewState::addRenovationFilter(std::string name) {
    auto call = s_.enter("viewState.addRenovationFilter", name);
    if (call.refusal) return std::unexpected(call.refusal);
    if (name.empty()) return std::unexpected(call.done(kErrBadName));
    for (const auto& f : s_.viewState.filters)
        if (f.name == name) return std::unexpected(call.done(kErrNameUsed));
    s_.viewState.filters.push_back({Guid::random(), std::move(name)});
    return s_.viewState.filters.back().guid;
}

Answer<std::int32_t> ViewState::currentLayerCombination() const {
    auto call = s_.enter("viewState.currentLayerCombination");
    if (call.refusal) return std::unexpected(call.refusal);
    return s_.settings.find(0)->currentLayerCombination;
}

Code ViewState::applyLayerCombination(std::int32_t index) {
    auto call = s_.enter("viewState.applyLayerCombination", std::to_string(index));
    if (call.refusal) return call.refusal;
    constexpr auto kCombination = static_cast<std::int16_t>(AttributeType::LayerCombination);
    constexpr auto kLayer = static_cast<std::int16_t>(AttributeType::Layer);
    const Attribute* combination = s_.attributes.find({kCombination, index});
    if (!combination) return call.done(kErrBadIndex);
    const auto* data = std::get_if<LayerCombinationData>(&combination->body);
    const LayerCombinationData stored = data ? *data : LayerCombinationData{};
    std::vector<std::int32_t> layers;
    for (const auto& [key, a] : s_.attributes.rows())
        if (key.first == kLayer) layers.push_back(key.second);
    constexpr std::uint16_t kStatusFlags = kLayerHidden | kLayerLocked | kLayerWireframe;
    for (const std::int32_t layer : layers) {
        Attribute* a = s_.attributes.edit({kLayer, layer});
        auto it = stored.status.find(layer);
        const std::uint16_t flags = it == stored.status.end() ? kLayerHidden : it->second.flags;
        a->flags = static_cast<std::uint16_t>((a->flags & ~kStatusFlags) | (flags & kStatusFlags));
    }
    s_.settings.edit(0)->currentLayerCombination = index;
    return call.done(kOk);
}

Answer<std::int32_t> ViewState::structureDisplay() const {
    auto call = s_.enter("viewState.structureDisplay");
    if (call.refusal) return std::unexpected(call.refusal);
    return s_.viewState.structure;
}

Code ViewState::setStructureDisplay(std::int32_t mode) {
    auto call = s_.enter("viewState.setStructureDisplay", std::to_string(mode));
    if (call.refusal) return call.refusal;
    if (mode < 0 || mode > 3) return call.done(kErrBadValue);
    s_.viewState.structure = mode;
    return call.done(kOk);
}

Answer<Styles3D> ViewState::styles3D() const {
    auto call = s_.enter("viewState.styles3D");
    if (call.refusal) return std::unexpected(call.refusal);
    return Styles3D{s_.viewState.styles, s_.viewState.currentStyle};
}

Code ViewState::setCurrentStyle3D(std::string_view name) {
    auto call = s_.enter("viewState.setCurrentStyle3D", std::string(name));
    if (call.refusal) return call.refusal;
    const auto& styles = s_.viewState.styles;
    if (std::find(styles.begin(), styles.end(), name) == styles.end()) return call.done(kErrBadName);
    s_.viewState.currentStyle = std::string(name);
    return call.done(kOk);
}

Code ViewState::addStyle3D(std::string name) {
    auto call = s_.enter("viewState.addStyle3D", name);
    if (call.refusal) return call.refusal;
    auto& styles = s_.viewState.styles;
    if (name.empty()) return call.done(kErrBadName);
    if (std::find(styles.begin(), styles.end(), name) != styles.end()) return call.done(kErrNameUsed);
    styles.push_back(std::move(name));
    return call.done(kOk);
}

Answer<std::int16_t> ViewState::modelViewOptionsIndex() const {
    auto call = s_.enter("viewState.modelViewOptionsIndex");
    if (call.refusal) return std::unexpected(call.refusal);
    return s_.viewState.optionsIndex;
}

void ViewState::setModelViewOptionsIndex(std::int16_t index) { s_.viewState.optionsIndex = index; }

Answer<Guid> ViewState::navigatorRoot(NavigatorMap map, std::int32_t set) const {
    auto call = s_.enter("viewState.navigatorRoot", std::to_string(static_cast<int>(map)) + "/" + std::to_string(set));
    if (call.refusal) return std::unexpected(call.refusal);
    if (set != 0) return std::unexpected(call.done(kErrBadIndex));
    return Guid{};
}

}  // namespace QV::Host
