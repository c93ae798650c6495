#include "addon/net/urcare/BazaUrcare.hpp"

#include <system_error>
#include <utility>

#include "addon/net/urcare/PayloadUrcare.hpp"
#include "core/Dosare.hpp"
#include "core/Uuid.hpp"
#include "store/SqliteDb.hpp"

namespace QV::Core::Nimbara::BazaUrcare {

namespace Symbology = Export::Symbology;
using Store::SqliteDb;
using Store::SqliteStmt;

namespace {

constexpr std::string_view kSchemaBazei =
    "CREATE TABLE IF NOT EXISTS elemente(id TEXT PRIMARY KEY, c TEXT NOT NULL, s TEXT NOT NULL, p TEXT NOT NULL); "
    "CREATE TABLE IF NOT EXISTS meta(cheie TEXT PRIMARY KEY, valoare TEXT);";
constexpr std::string_view kInsereazaRand = "INSERT OR REPLACE INTO elemente(id, c, s, p) VALUES(?, ?, ?, ?)";

// Binds the texts in order and steps the statement to completion, ready for the next row.
Status ruleazaRandul(SqliteStmt& st, std::initializer_list<std::string_view> texte) {
    st.reset();
    int i = 1;
    for (std::string_view t : texte)
        if (auto b = st.bindText(i++, t); !b) return b;
    for (;;) {
        auto pas = st.step();
        if (!pas) return std::unexpected(std::move(pas.error()));
        if (!*pas) return {};
    }
}

// BEGIN IMMEDIATE, the body, then COMMIT; the body's first failure rolls everything back.
template <class Corp>
Status inTranzactie(SqliteDb& db, Corp&& corp) {
    if (auto b = db.exec("BEGIN IMMEDIATE"); !b) return b;
    if (Status s = corp(); !s) {
        (void)db.exec("ROLLBACK");
        return s;
    }
    return db.exec("COMMIT");
}

}  // namespace

Result<std::filesystem::path> cale(std::string_view planId) {
    if (!Uuid::parse(planId)) return fail(ErrorCode::Parse, "planId nu e un UUID canonic", "BazaUrcare::cale");
    return Dosare::Platforma() / (std::string(planId) + ".sqlite");
}

Result<std::shared_ptr<SqliteDb>> deschide(const std::filesystem::path& fisier) {
    std::error_code ec;
    std::filesystem::create_directories(fisier.parent_path(), ec);  // a failure shows as the open's
    auto db = SqliteDb::open(fisier, SqliteDb::OpenMode::ReadWriteCreate);
    if (!db) return std::unexpected(std::move(db.error()));
    (void)db->exec("PRAGMA busy_timeout=5000");
    if (auto s = db->exec(kSchemaBazei); !s) return std::unexpected(std::move(s.error()));
    return std::make_shared<SqliteDb>(std::move(*db));
}

Result<ElementeUrcate> citesteTot(SqliteDb& db) {
    auto st = db.prepare("SELECT id, c, s, p FROM elemente");
    if (!st) return std::unexpected(std::move(st.error()));
    ElementeUrcate toate;
    for (;;) {
        auto pas = st->step();
        if (!pas) return std::unexpected(std::move(pas.error()));
        if (!*pas) return toate;
        toate[std::string(st->columnText(0))] = {std::string(st->columnText(1)), std::string(st->columnText(2)),
                                                 std::string(st->columnText(3))};
    }
}

Status aplica(SqliteDb& db, const Bucata& bucata, const HartaElemente& elemente) {
    for (const auto* lista : {&bucata.whole, &bucata.stil, &bucata.propozitii})
        for (const auto& id : *lista)
            if (!elemente.contains(id)) return fail(ErrorCode::Io, "element necunoscut: " + id, "BazaUrcare");

    return inTranzactie(db, [&]() -> Status {
        auto insereaza = db.prepare(kInsereazaRand);
        if (!insereaza) return std::unexpected(std::move(insereaza.error()));
        for (const auto& id : bucata.whole) {
            const Symbology::Fingerprints d = Symbology::styleJson(elemente.at(id));
            if (auto s = ruleazaRandul(*insereaza, {id, d.c, d.s, d.p}); !s) return s;
        }
        auto stil = db.prepare("UPDATE elemente SET s = ? WHERE id = ?");
        if (!stil) return std::unexpected(std::move(stil.error()));
        for (const auto& id : bucata.stil)
            if (auto s = ruleazaRandul(*stil, {Symbology::styleHash(elemente.at(id).stil), id}); !s) return s;
        auto propozitii = db.prepare("UPDATE elemente SET p = ? WHERE id = ?");
        if (!propozitii) return std::unexpected(std::move(propozitii.error()));
        for (const auto& id : bucata.propozitii)
            if (auto s = ruleazaRandul(*propozitii, {Symbology::propozitiiHash(elemente.at(id).propozitii), id}); !s) return s;
        auto sterge = db.prepare("DELETE FROM elemente WHERE id = ?");
        if (!sterge) return std::unexpected(std::move(sterge.error()));
        for (const auto& id : bucata.sterge)
            if (auto s = ruleazaRandul(*sterge, {id}); !s) return s;
        return {};
    });
}

Status scrieTot(SqliteDb& db, const ElementeUrcate& elemente) {
    return inTranzactie(db, [&]() -> Status {
        auto insereaza = db.prepare(kInsereazaRand);
        if (!insereaza) return std::unexpected(std::move(insereaza.error()));
        for (const auto& [id, d] : elemente)
            if (auto s = ruleazaRandul(*insereaza, {id, d.c, d.s, d.p}); !s) return s;
        return {};
    });
}

Status golesteElementele(SqliteDb& db) { return db.exec("DELETE FROM elemente"); }

Result<std::string> citesteMeta(SqliteDb& db, std::string_view cheie) {
    auto st = db.prepare("SELECT valoare FROM meta WHERE cheie = ?");
    if (!st) return std::unexpected(std::move(st.error()));
    if (auto b = st->bindText(1, cheie); !b) return std::unexpected(std::move(b.error()));
    auto pas = st->step();
    if (!pas) return std::unexpected(std::move(pas.error()));
    return *pas ? std::string(st->columnText(0)) : std::string();
}

Status scrieMeta(SqliteDb& db, std::string_view cheie, std::string_view valoare) {
    auto st = db.prepare("INSERT OR REPLACE INTO meta(cheie, valoare) VALUES(?, ?)");
    if (!st) return std::unexpected(std::move(st.error()));
    return ruleazaRandul(*st, {cheie, valoare});
}

}  // namespace QV::Core::Nimbara::BazaUrcare
