#include "acbridge/common/AcHostEdits.hpp"

#include <cmath>
#include <set>
#include <utility>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/HostErrors.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge {

namespace {

Host::Guid toHost(const AcGuid& g) {
    Host::Guid h;
    h.bytes = g.bytes;
    return h;
}

AcGuid fromHost(const Host::Guid& h) {
    AcGuid g;
    g.bytes = h.bytes;
    return g;
}

}  // namespace

std::string DeCeNuSeEditeaza(Host::Host& host, const AcGuid& element) {
    const Host::Guid guid = toHost(element);
    const auto header = host.elements().get(guid);
    if (!header) return "The element does not exist.";
    // A layer the host cannot read leaves the decision to the element filter.
    if (const auto layer = host.attributes().get(Host::AttributeType::Layer, header->layer)) {
        if (layer->flags & Host::kLayerLocked) return "The element is on a locked layer.";
        if (layer->flags & Host::kLayerHidden) return "The element is on a hidden layer.";
    }
    if (!host.elements().editable(guid)) return "The element cannot be edited: it is locked or held by a colleague.";
    return {};
}

namespace detail {

Core::Result<IAcHost::RezultatEditare> AcHostImpl::editeazaElemente(const CerereEditare& cerere) {
    static constexpr const char* kWhere = "AcHostImpl::editeazaElemente";
    const bool mirror = cerere.operatie == 0;
    // A ratio of 0 would collapse the elements to a point, and a negative one reaches the host as
    // its absolute value (it scales by a ratio of distances): refuse both before anything runs.
    if (!mirror && !(std::isfinite(cerere.raport) && cerere.raport > 0))
        return Core::fail(Core::ErrorCode::BadArgument,
                          Limba::Curenta() == Limba::kEngleza
                              ? "the resize ratio must be a finite number greater than 0"
                              : "raportul de redimensionare trebuie sa fie un numar finit mai mare ca 0",
                          kWhere);

    RezultatEditare result;
    result.elemente.resize(cerere.elemente.size());
    std::vector<Host::Guid> editList;
    std::vector<std::size_t> editedIndices;
    for (std::size_t i = 0; i < cerere.elemente.size(); ++i) {
        result.elemente[i].motiv = DeCeNuSeEditeaza(host_, cerere.elemente[i]);
        if (!result.elemente[i].motiv.empty()) continue;
        editList.push_back(toHost(cerere.elemente[i]));
        editedIndices.push_back(i);
    }
    if (editList.empty()) return result;

    const Host::Coord origin{cerere.x, cerere.y};
    std::vector<Host::Guid> afterEdit;
    auto status = runUndoable(mirror ? "Mirror Elements" : "Resize Elements", [&]() -> Core::Status {
        // The host resizes by the ratio of the distances from the centre of an end point at
        // (x + raport, y) and a begin point at (x + 1, y): that ratio is `raport` itself.
        const auto edited = mirror ? host_.elements().mirror(editList, origin, {cerere.x2, cerere.y2}, cerere.copie)
                                   : host_.elements().resize(editList, origin, cerere.raport, cerere.copie);
        if (!edited) return Core::fail(ErrorFromAcapi(edited.error(), kWhere));
        afterEdit = *edited;
        return {};
    });
    if (!status) return Core::fail(std::move(status.error()));

    std::set<std::string> reported;
    for (std::size_t k = 0; k < editedIndices.size() && k < afterEdit.size(); ++k) {
        auto& entry = result.elemente[editedIndices[k]];
        entry.guid = TextDinGuid(fromHost(afterEdit[k]));
        reported.insert(entry.guid);
    }

    // With groups not suspended the host edits whole groups, so the other members are reported too.
    if (!host_.selection().groupsSuspended()) {
        std::set<Host::Guid> groupsSeen;
        for (const auto& element : afterEdit) {
            const auto group = host_.selection().groupOf(element);
            if (!group || group->isNil() || !groupsSeen.insert(*group).second) continue;
            const auto members = host_.selection().members(*group);
            if (!members) continue;
            for (const auto& member : *members) {
                std::string text = TextDinGuid(fromHost(member));
                if (!reported.insert(text).second) continue;
                result.elemente.push_back({std::move(text), DeCeNuSeEditeaza(host_, fromHost(member))});
            }
        }
    }
    return result;
}

}  // namespace detail

}  // namespace QV::AcBridge
