#pragma once
// The zone geometry operations over the stand-in host: its element store, undo steps, property
// writer and add-on objects, a working store in a temporary data root for the regulation mirror,
// and a record of the own changes and attach-scan requests the service reports.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/StraturiDeContext.hpp"
#include "acbridge/common/detail/AddOnObjectStoreImpl.hpp"
#include "acbridge/properties/detail/PropertyReaderImpl.hpp"
#include "acbridge/properties/detail/PropertyWriterImpl.hpp"
#include "addon/features/GeometryOpsService.hpp"
#include "addon/features/JournalService.hpp"
#include "addon/features/RegulationService.hpp"
#include "api/Host.hpp"
#include "core/GeometryTestHelpers.hpp"
#include "core/Limba.hpp"
#include "store/Journal.hpp"
#include "store/WorkingStore.hpp"
#include "support/TestSupport.hpp"

namespace QV::Test::GeomOps {

using AcBridge::AcGuid;
using AcBridge::ElementEventCause;
using Addon::Svc::GeometryOpsService;
using Addon::Svc::RegulationService;
using Core::Geom::Geometry;
using Core::Model::AttributeMap;
using Geo::box;
using Geo::polygon;

inline Geometry square(double x0, double y0, double size) { return polygon({box(x0, y0, x0 + size, y0 + size)}); }
inline Geometry line(double x0, double y0, double x1, double y1) { return Geometry::fromLine({{x0, y0}, {x1, y1}}); }

inline AttributeMap attrs(std::initializer_list<std::pair<std::string, Core::Model::AttributeValue>> entries) {
    AttributeMap m;
    for (const auto& [k, v] : entries) m.set(k, v);
    return m;
}

struct Zone {
    Core::Uuid feature;
    AcGuid element;
};

class GeometryOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AcBridge::StraturiDeContext::goleste();
        Limba::Seteaza(Limba::kEngleza);
        ASSERT_TRUE(store.openDir(dir.path() / "store"));
        // As the add-on does once a project is open: without the item no property can be written.
        ASSERT_TRUE(properties.setupClassification());
    }
    void TearDown() override { Limba::Seteaza(Limba::kRomana); }

    TempDir dir;
    ScopedEnv dataRoot{"QV_DATA_ROOT", dir.path().string()};
    Host::Host host;
    AcBridge::detail::AcHostImpl acHost{host};
    AcBridge::detail::ElementStoreImpl elements{host};
    AcBridge::detail::PropertyWriterImpl properties{host};
    AcBridge::detail::PropertyReaderImpl propertyReader{host};
    AcBridge::detail::AddOnObjectStoreImpl objects{host};
    Store::WorkingStore store;
    Store::Journal journalFile;
    Addon::Svc::JournalService journal{journalFile, objects};
    RegulationService regulation{objects, journal, store};

    std::vector<std::pair<AcGuid, ElementEventCause>> marked;
    int scans = 0;
    GeometryOpsService::TypeResolver resolver;
    GeometryOpsService ops{elements,
                           acHost,
                           properties,
                           regulation,
                           [this](const AcGuid& g, ElementEventCause c) { marked.emplace_back(g, c); },
                           [this] { ++scans; },
                           [this] { return resolver; }};

    // A classified zone with an identity: its code as the zone number and in the identity's
    // attributes, with a stored area that pieces must not inherit.
    Zone zone(const std::string& layer, Geometry g, const std::string& code = "ZF11",
              Core::Uuid feature = Core::Uuid::random()) {
        AcBridge::ElementSpec spec;
        spec.schemaLayer = layer;
        spec.geometry = std::move(g);
        spec.attributes.set("zone:roomNoStr", code);
        Core::UserData identity;
        identity.featureUuid = feature;
        identity.schemaLayerId = layer;
        identity.generation = 1;
        const std::string_view column = layer == "ZonaReglementareSuplimentara" ? "Cod_ZRS" : "Cod_ZF";
        identity.attributes.set(std::string(column), code);
        identity.attributes.set(layer == "ZonaReglementareSuplimentara" ? "Arie_ZRS" : "Arie_ZF", 100.0);
        identity.attributes.set("Denumire", std::string("zona ") + code);
        spec.userData = identity;
        AcGuid guid;
        EXPECT_TRUE(acHost.runUndoable("setup", [&]() -> Core::Status {
            auto created = elements.create(spec);
            if (!created) return std::unexpected(created.error());
            guid = *created;
            return {};
        }));
        return {feature, guid};
    }

    // A plain context element, such as a land-use block on a context layer.
    AcGuid contextBlock(Geometry g) {
        AcBridge::ElementSpec spec;
        spec.schemaLayer = "Folosinte";
        spec.geometry = std::move(g);
        spec.context = true;
        spec.noIdentity = true;
        AcGuid guid;
        EXPECT_TRUE(acHost.runUndoable("setup", [&]() -> Core::Status {
            auto created = elements.create(spec);
            if (!created) return std::unexpected(created.error());
            guid = *created;
            return {};
        }));
        return guid;
    }

    std::vector<std::string> undoNames() { return host.undo().undoNames(); }
    std::size_t elementCount() { return elements.ownElements().size(); }

    AcBridge::ElementRecord record(const AcGuid& g) {
        auto r = elements.read(g);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
        return r ? *r : AcBridge::ElementRecord{};
    }

    // Own elements carrying the feature.
    std::vector<AcGuid> carriers(const Core::Uuid& feature) {
        std::vector<AcGuid> out;
        for (const auto& g : elements.ownElements()) {
            auto r = elements.read(g);
            if (r && r->userData && r->userData->featureUuid == feature) out.push_back(g);
        }
        return out;
    }
};

}  // namespace QV::Test::GeomOps
