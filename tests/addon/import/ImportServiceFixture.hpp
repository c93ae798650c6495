#pragma once
// The import service over the stand-in host: element store, host, geo-reference and add-on
// objects on one model, the project service, a working store and a journal under a temporary
// data root. The schema provider answers the fixture template when `schema` is set, else code 9.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "acbridge/common/AcHostImpl.hpp"
#include "acbridge/common/ElementStoreImpl.hpp"
#include "acbridge/common/detail/AddOnObjectStoreImpl.hpp"
#include "acbridge/common/detail/GeoRefImpl.hpp"
#include "acbridge/properties/detail/PropertyWriterImpl.hpp"
#include "addon/features/JournalService.hpp"
#include "addon/import/ElementMaterializer.hpp"
#include "addon/import/ImportService.hpp"
#include "addon/svc/ProjectService.hpp"
#include "api/Host.hpp"
#include "core/Limba.hpp"
#include "import/CoordTransformer.hpp"
#include "import/DxfImportSource.hpp"
#include "import/GeoJsonContextSource.hpp"
#include "import/GpkgImportSource.hpp"
#include "store/Journal.hpp"
#include "store/SchemaFromGpkg.hpp"
#include "store/WorkingStore.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon::Svc::ImportTest {

inline std::filesystem::path templateFile() { return QV::Test::sourceDir() / "tests/fixtures/features/template.gpkg"; }

inline int runScript(const std::string& script, const std::string& arguments) {
    const auto path = QV::Test::sourceDir() / "tests" / "fixtures" / "import" / script;
    return QV::Test::runCommand(QV::Test::systemPython() + " '" + path.string() + "' " + arguments + " >/dev/null 2>&1");
}

class ImportServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Limba::Seteaza(Limba::kRomana);
        host.test().makeThisThreadMain();
        ASSERT_TRUE(acHost.runUndoable("setup", [&] { return props.setupClassification(); }));
    }
    void TearDown() override { Limba::Seteaza(Limba::kRomana); }

    QV::Test::TempDir data;
    QV::Test::ScopedEnv root{"QV_DATA_ROOT", data.path().string()};
    QV::Test::TempDir files;
    Host::Host host;
    AcBridge::detail::ElementStoreImpl elements{host};
    AcBridge::detail::AcHostImpl acHost{host};
    AcBridge::detail::GeoRefImpl geo{host};
    AcBridge::detail::PropertyWriterImpl props{host};
    AcBridge::detail::AddOnObjectStoreImpl objects{host};
    Store::WorkingStore store;
    Store::Journal journal;
    JournalService journalService{journal, objects};
    ProjectService project{objects, geo};
    ElementMaterializer materializer{elements, acHost, geo, objects};
    std::shared_ptr<Core::Geom::CoordTransformer> transformer = std::make_shared<Core::Geom::CoordTransformer>();
    std::optional<Core::Model::SchemaModel> schema;
    int attachScans = 0;

    ImportService service{materializer,
                          store,
                          project,
                          journalService,
                          ImportService::defaultSourceFactory(),
                          [t = transformer](Core::Geom::Geometry& g, std::string_view s, std::string_view d) {
                              return t->transform(g, s, d);
                          },
                          [this]() -> Core::Result<Core::Model::SchemaModel> {
                              if (schema) return *schema;
                              return Core::fail(Core::ErrorCode::NotFound, "no rule-pack id given", "test");
                          },
                          [this] { ++attachScans; }};

    void loadTemplate() {
        auto loaded = Core::Model::schemaFromGpkg(templateFile());
        ASSERT_TRUE(loaded.has_value()) << loaded.error().message;
        schema = std::move(*loaded);
    }

    // Gives the project its identity (and so its project object).
    Core::Uuid configureProject() {
        auto id = project.projectGuid();
        EXPECT_TRUE(id.has_value());
        return id.value_or(Core::Uuid{});
    }

    std::vector<Store::JournalRow> importEntries(const Core::Uuid& projectId) {
        std::vector<Store::JournalRow> out;
        auto rows = journalService.readByUuid(projectId, {0, INT64_MAX});
        if (rows)
            for (auto& r : *rows)
                if (r.kind == "import") out.push_back(r);
        return out;
    }
};

}  // namespace QV::Addon::Svc::ImportTest
