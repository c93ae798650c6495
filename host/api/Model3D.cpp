#include "api/Model3D.hpp"

#include <algorithm>

#include "api/detail/State.hpp"

namespace QV::Host {

Answer<std::int32_t> Model3D::bodyCount(const Guid& element) const {
    auto call = s_.enter("model3D.bodyCount", element.text());
    if (call.refusal) return std::unexpected(call.refusal);
    const Element* e = s_.elements.find(element);
    if (!e) return std::unexpected(call.done(kErrNoSuchElement));
    return detail::bodyOf(s_, *e) ? 1 : 0;
}

Answer<std::vector<std::int32_t>> Model3D::polygonMaterials(const Guid& element, std::int32_t body) const {
    auto call = s_.enter("model3D.polygonMaterials", element.text() + "/" + std::to_string(body));
    if (call.refusal) return std::unexpected(call.refusal);
    const Element* e = s_.elements.find(element);
    if (!e) return std::unexpected(call.done(kErrNoSuchElement));
    auto b = detail::bodyOf(s_, *e);
    if (!b || body != 1) return std::unexpected(call.done(kErrBadIndex));
    std::vector<std::int32_t> out;
    out.reserve(b->faces.size());
    for (const auto& f : b->faces) out.push_back(f.material);
    if (auto it = s_.viewState.paint.find(element); it != s_.viewState.paint.end())
        std::copy_n(it->second.begin(), std::min(it->second.size(), out.size()), out.begin());
    return out;
}

Answer<Material3D> Model3D::material(std::int32_t index) const {
    auto call = s_.enter("model3D.material", std::to_string(index));
    if (call.refusal) return std::unexpected(call.refusal);
    if (index == 0) return Material3D{};
    const Attribute* a = s_.attributes.find({static_cast<std::int16_t>(AttributeType::Surface), index});
    if (!a) return std::unexpected(call.done(kErrBadIndex));
    return Material3D{index, a->name};
}

void Model3D::paintPolygons(const Guid& element, std::vector<std::int32_t> materials) {
    if (materials.empty())
        s_.viewState.paint.erase(element);
    else
        s_.viewState.paint[element] = std::move(materials);
}

}  // namespace QV::Host
