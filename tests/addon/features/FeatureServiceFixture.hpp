#pragma once
// The feature service over the stand-in host (element store, host, geo-reference and property
// writer on one model), a working store in a temporary folder, and a record of every own change
// it reports. The schema provider answers the loaded template when one is set, else code 9.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/detail/AddOnObjectStoreImpl.hpp"
#include "acbridge/common/detail/GeoRefImpl.hpp"
#include "acbridge/properties/detail/PropertyReaderImpl.hpp"
#include "acbridge/properties/detail/PropertyWriterImpl.hpp"
#include "addon/features/FeatureService.hpp"
#include "addon/features/JournalService.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"
#include "store/Journal.hpp"
#include "store/SchemaFromGpkg.hpp"
#include "store/WorkingStore.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Svc::FeatureTest {

using AcBridge::AcGuid;
using AcBridge::ElementEventCause;
using Core::Geom::Geometry;
using Core::Model::AttributeMap;
using Core::Model::AttributeValue;

inline Geometry rect(double x0, double y0, double x1, double y1) {
    return Geometry::fromRings({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}});
}

inline AttributeMap attrs(std::initializer_list<std::pair<std::string, AttributeValue>> values) {
    AttributeMap m;
    for (const auto& [k, v] : values) m.set(k, v);
    return m;
}

inline Core::UserData identity(const std::string& layer, const Core::Uuid& feature, AttributeMap attributes = {}) {
    Core::UserData ud;
    ud.featureUuid = feature;
    ud.schemaLayerId = layer;
    ud.generation = 1;
    ud.attributes = std::move(attributes);
    return ud;
}

// The small template GeoPackage written by tests/fixtures/features/make-template.py.
inline std::filesystem::path templateFile() { return QV::Test::sourceDir() / "tests/fixtures/features/template.gpkg"; }

class FeatureServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Limba::Seteaza(Limba::kRomana);
        host.test().makeThisThreadMain();
        // The add-on's classification item, which makes its properties available on elements.
        ASSERT_TRUE(acHost.runUndoable("setup", [&] { return props.setupClassification(); }));
    }
    void TearDown() override { Limba::Seteaza(Limba::kRomana); }

    QV::Test::TempDir dir;
    Host::Host host;
    AcBridge::detail::ElementStoreImpl elements{host};
    AcBridge::detail::AcHostImpl acHost{host};
    AcBridge::detail::GeoRefImpl geo{host};
    AcBridge::detail::PropertyWriterImpl props{host};
    AcBridge::detail::PropertyReaderImpl reader{host};
    AcBridge::detail::AddOnObjectStoreImpl objects{host};
    Store::WorkingStore store;
    Store::Journal journal;
    JournalService journalService{journal, objects};

    std::vector<std::pair<AcGuid, ElementEventCause>> reported;
    int attachScans = 0;
    std::optional<Core::Model::SchemaModel> schema;

    FeatureService service{elements,
                           acHost,
                           geo,
                           store,
                           journalService,
                           props,
                           [this](const AcGuid& g, ElementEventCause c) { reported.emplace_back(g, c); },
                           [this] { ++attachScans; },
                           [this]() -> Core::Result<Core::Model::SchemaModel> {
                               if (schema) return *schema;
                               return Core::fail(Core::ErrorCode::NotFound, "no rule pack pinned", "test");
                           }};

    void loadTemplate() {
        auto loaded = Core::Model::schemaFromGpkg(templateFile());
        ASSERT_TRUE(loaded.has_value()) << loaded.error().message;
        schema = std::move(*loaded);
    }

    void openStore() { ASSERT_TRUE(store.openDir(dir.path())) << "store"; }

    // A feature row of the working store.
    void storeRow(const Core::Uuid& id, const std::string& layer, AttributeMap attributes, Geometry g = rect(0, 0, 1, 1)) {
        if (!store.isOpen()) openStore();
        ASSERT_TRUE(store.upsertFeature(Core::Model::Feature(id, layer, std::move(g), std::move(attributes), 1, {})));
    }

    // An element made through the element store in its own undo step. Without an identity it
    // carries none.
    AcGuid make(const std::string& layer, Geometry g, std::optional<Core::UserData> ud, AttributeMap attributes = {},
                bool context = false) {
        AcBridge::ElementSpec spec;
        spec.schemaLayer = layer;
        spec.geometry = std::move(g);
        spec.attributes = std::move(attributes);
        spec.userData = ud;
        spec.noIdentity = !ud;
        spec.context = context;
        spec.contextAsZone = context && (spec.geometry.kind() == Core::Geom::Kind::Polygon);
        AcGuid made;
        const auto done = acHost.runUndoable("test setup", [&]() -> Core::Status {
            auto r = elements.create(spec);
            if (!r) return std::unexpected(r.error());
            made = *r;
            return {};
        });
        EXPECT_TRUE(done.has_value()) << (done ? "" : done.error().message);
        return made;
    }

    // A zone with an identity and the zone number `number`.
    AcGuid zone(const std::string& layer, const Core::Uuid& feature, const std::string& number,
                Geometry g = rect(0, 0, 10, 10), AttributeMap idAttrs = {}) {
        return make(layer, std::move(g), identity(layer, feature, std::move(idAttrs)),
                    attrs({{"zone:roomNoStr", number}}));
    }

    // A host wall on an own layer: an element the element store does not read.
    AcGuid wall(const std::string& layer = "ZFPropusa") {
        auto made = make(layer, Geometry::fromLine({{0, 0}, {1, 0}}), std::nullopt);  // makes the layer
        auto e = host.elements().get(toHost(made));
        EXPECT_TRUE(e.has_value());
        auto w = host.elements().defaults(Host::ElementType::Wall);
        EXPECT_TRUE(w.has_value());
        w->layer = e->layer;
        Host::Guid g;
        EXPECT_EQ(Host::kOk, host.undo().run("wall", [&] {
            auto r = host.elements().create(*w);
            if (!r) return r.error();
            g = *r;
            return Host::kOk;
        }));
        AcGuid out;
        out.bytes = g.bytes;
        return out;
    }

    static Host::Guid toHost(const AcGuid& g) {
        Host::Guid out;
        out.bytes = g.bytes;
        return out;
    }

    AcBridge::ElementRecord read(const AcGuid& g) {
        auto r = elements.read(g);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
        return r ? *r : AcBridge::ElementRecord{};
    }

    std::string text(const AttributeMap& m, const std::string& key) {
        const auto* v = m.find(key);
        const auto* t = v ? std::get_if<std::string>(v) : nullptr;
        return t ? *t : std::string("<none>");
    }

    std::string userAttr(const AcGuid& g, const std::string& key) {
        auto r = read(g);
        return r.userData ? text(r.userData->attributes, key) : std::string("<no identity>");
    }

    std::string property(const AcGuid& g, const std::string& column) {
        const std::vector<std::string> columns{column};
        auto values = reader.readAuthoredValues(g, columns);
        if (!values) return "<error>";
        return text(*values, column);
    }

    std::string category(const AcGuid& g) {
        auto zones = elements.zoneleSiCategoriile();
        if (zones)
            for (const auto& z : *zones)
                if (z.guid == g) return z.categorie;
        return "<none>";
    }

    std::vector<std::string> undoNames() { return host.undo().undoNames(); }

    void select(const std::vector<AcGuid>& guids) { ASSERT_TRUE(acHost.selectElements(guids)); }

    // Another Teamwork member holds the element.
    void heldByColleague(const AcGuid& g) {
        host.teamwork().setShared(true);
        host.teamwork().setServerReachable(true);
        host.teamwork().addMember(2, "Ioana Pop");
        const Host::Guid h = toHost(g);
        host.teamwork().holdElements(std::span<const Host::Guid>(&h, 1), 2);
    }
};

}  // namespace QV::Addon::Svc::FeatureTest
