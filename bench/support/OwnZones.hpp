#pragma once
// A model for the add-on benchmarks: zones on the add-on's own "ZFPropusa" layer, 15 m squares on
// a grid of 20 m cells, a hundred to a row, each carrying a feature identity of its own, made in
// one undo step.

#include <vector>

#include "acbridge/common/AcGuid.hpp"
#include "acbridge/common/StraturiQv.hpp"
#include "api/Host.hpp"
#include "core/UserData.hpp"
#include "core/Uuid.hpp"

namespace QV::Bench {

// The zones made, in order; code of the host's refusal when one was refused.
inline Host::Code makeOwnZones(Host::Host& host, int count, std::vector<AcBridge::AcGuid>* made = nullptr) {
    return host.undo().run("bench model", [&] {
        Host::Attribute layer;
        layer.type = Host::AttributeType::Layer;
        layer.name = AcBridge::NumeStratPropriu("ZFPropusa");
        layer.body = Host::defaultAttributeBody(Host::AttributeType::Layer);
        if (auto code = host.attributes().create(layer)) return code;
        Host::Element e = *host.elements().defaults(Host::ElementType::Zone);
        e.layer = layer.index;
        for (int i = 0; i < count; ++i) {
            const double x = (i % 100) * 20.0, y = (i / 100) * 20.0;
            auto& z = std::get<Host::ZoneData>(e.body);
            z.outline = Host::Outline::fromRings({{{x, y}, {x + 15, y}, {x + 15, y + 15}, {x, y + 15}}});
            z.number = "L1a";
            Core::UserData identity;
            identity.featureUuid = Core::Uuid::random();
            identity.schemaLayerId = "ZFPropusa";
            identity.generation = 1;
            e.userData = Host::UserData{1, 0x5757, 0, Core::UserDataCodec::encode(identity)};
            auto r = host.elements().create(e);
            if (!r) return r.error();
            if (made) made->push_back(AcBridge::AcGuid{r->bytes});
        }
        return Host::kOk;
    });
}

}  // namespace QV::Bench
