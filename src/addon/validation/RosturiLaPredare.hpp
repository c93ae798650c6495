#pragma once
// Closing the thin gaps between functional zones in the delivered data only. The zones of
// "ZFExistenta" and "ZFPropusa" are read from the project's working store, each layer's gaps are
// closed, the changed zones are written into a private copy of the store ("work.gpkg" in the
// caller's folder), and the whole pinned pack is run on the copy: the copy is kept only when no
// rule that passed in the export's tier-1 run would fail with the gaps closed. The project's store
// and the plan are never changed. The outcome is worded as one Romanian sentence.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "addon/coverage/AnalizaAcoperirii.hpp"
#include "addon/coverage/Reparatii.hpp"
#include "core/Error.hpp"
#include "core/Geometry.hpp"
#include "store/Feature.hpp"

namespace QV::Core {
class GeosContext;
}
namespace QV::Core::Model {
class SchemaModel;
}
namespace QV::Store {
class ReadSnapshot;
class WorkingStore;
}  // namespace QV::Store
namespace QV::Rules {
class RulePack;
struct ReportRow;
}  // namespace QV::Rules

namespace QV::Addon::Svc {

struct RosturiLaPredare {
    // The zones of one layer in cursor order: three parallel lists.
    struct Zone {
        std::vector<std::string> uuid;
        std::vector<Core::Geom::Geometry> geometrii;
        std::vector<Core::Model::AttributeMap> atribute;
    };

    struct ZonaSchimbata {
        std::string uuid;
        Core::Geom::Geometry geometrie;
        Core::Model::AttributeMap atribute;
    };

    // The closing of one layer. With `refuzFinal` only the name, the three figures of the gaps
    // found and the refusal are filled; with `eroare` only the name and the error.
    struct Strat {
        std::string nume;
        std::uint64_t rosturi = 0;
        double ariaRosturilor = 0;
        double celMaiLat = 0;
        std::uint64_t rosturiDeschise = 0;
        double ariaDeschisa = 0;
        std::vector<Repair::MotivRefuz> motive;
        std::optional<Repair::Refuz> refuzFinal;
        std::string eroare;
        std::vector<ZonaSchimbata> schimbate;
    };

    // The figures the export keeps and words with Mesaj.
    struct Bilant {
        std::uint64_t rosturi = 0;
        double ariaRosturilor = 0;      // m²
        double celMaiLat = 0;           // m
        bool inchise = false;           // the delivered data carries the closed gaps
        std::uint64_t rosturiDeschise = 0;
        double ariaDeschisa = 0;        // m²
        std::string motiv;
    };

    struct Rezultat : Bilant {
        // The closed copy, only when it is used; its files stay in the caller's folder.
        std::unique_ptr<Store::WorkingStore> copie;
    };

    // What the export's tier-1 run took from the UAT anchor, passed to the rule run unchanged.
    struct IntrariAncora {
        std::optional<Core::Geom::Geometry> uat;
        std::optional<std::string> siruta;
        std::string data;
    };

    struct Verdicte {
        std::map<std::string, bool> trecute;   // by rule number
        std::vector<std::string> ordine;       // rule numbers in the order of their first row
    };

    // The whole closing. Errors carry code 20 and "RosturiLaPredare" (missing pack or schema, an
    // unreadable store) or come from reading the layers; a layer that cannot be closed, a copy
    // that cannot be made and a rule that would regress are outcomes, not errors.
    static Core::Result<Rezultat> Inchide(const Store::WorkingStore& store, const std::filesystem::path& folder,
                                          const std::shared_ptr<const Rules::RulePack>& pack,
                                          const std::shared_ptr<const Core::Model::SchemaModel>& schema,
                                          std::span<const Rules::ReportRow> randuriTier1,
                                          const IntrariAncora& ancora);

    static Core::Result<std::vector<Strat>> CitesteZonele(const Core::GeosContext& geos,
                                                          const Store::WorkingStore& store,
                                                          const Repair::ParametriAnaliza& parametri);
    static Core::Result<Zone> ZoneleStratului(const Store::ReadSnapshot& snapshot, std::string_view strat);
    static Core::Result<std::unique_ptr<Store::WorkingStore>> CopieDeLucru(const Store::WorkingStore& store,
                                                                          const std::filesystem::path& folder,
                                                                          const std::vector<Strat>& straturi,
                                                                          const Core::Model::SchemaModel& schema);

    static Verdicte VerdictePeReguli(std::span<const Rules::ReportRow> randuri);
    // Rules that passed in the tier-1 run and are present, not passing, in the new run.
    static std::vector<std::string> RegulileCazute(std::span<const Rules::ReportRow> tier1,
                                                   std::span<const Rules::ReportRow> noi);

    static std::string PeZonele(const Strat& strat);
    static std::string Motiv(const Strat& strat, Repair::MotivRefuz motiv);
    static std::string MotivStrat(const Strat& strat);

    // The outcome after an error of Inchide: nothing closed, the error in the reason.
    static Rezultat Nemasurat(const std::string& mesaj);
    // The user sentence, in Romanian whatever the interface language.
    static std::string Mesaj(const Bilant& bilant);
};

}  // namespace QV::Addon::Svc
