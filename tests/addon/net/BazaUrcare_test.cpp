#include "addon/net/urcare/BazaUrcare.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "addon/net/urcare/PayloadUrcare.hpp"
#include "store/SqliteDb.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Core::Nimbara {
namespace {

namespace fs = std::filesystem;
namespace Symbology = Export::Symbology;
using Store::SqliteDb;

ElementUrcare elementBaza(const std::string& id, const std::string& umplere, std::vector<std::string> propozitii) {
    ElementUrcare e;
    e.id = id;
    e.strat = "ZFPropusa";
    e.geometrie = {1, 2, 3};
    e.atribute = nlohmann::json::object();
    e.stil = {umplere, "#000000", "plina"};
    e.propozitii = std::move(propozitii);
    e.c = std::string(64, id.back());
    return e;
}

class BazaUrcareTest : public ::testing::Test {
protected:
    QV::Test::TempDir dir;
    QV::Test::ScopedEnv root{"QV_DATA_ROOT", dir.path().string()};
    HartaElemente harta;
    std::shared_ptr<SqliteDb> db;

    void SetUp() override {
        for (const char* id : {"a", "b", "c"}) harta[id] = elementBaza(id, "#112233", {"Regula 1."});
        auto c = BazaUrcare::cale("f332ac9e-e793-8bf4-8922-8d82edc12208");
        ASSERT_TRUE(c);
        auto d = BazaUrcare::deschide(*c);
        ASSERT_TRUE(d) << d.error().message;
        db = *d;
    }

    ElementeUrcate rows() {
        auto r = BazaUrcare::citesteTot(*db);
        EXPECT_TRUE(r) << r.error().message;
        return r ? *r : ElementeUrcate{};
    }
};

TEST_F(BazaUrcareTest, pathIsTheCanonicalPlanIdUnderNimbara) {
    const auto c = BazaUrcare::cale("f332ac9e-e793-8bf4-8922-8d82edc12208");
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, dir.path() / "Quorvia" / "nimbara" / "f332ac9e-e793-8bf4-8922-8d82edc12208.sqlite");
    EXPECT_TRUE(fs::exists(*c));  // opened in SetUp, folder created
    for (const char* rau : {"../x", "", "F332AC9E-E793-8BF4-8922-8D82EDC12208", "f332ac9e-e793-8bf4-8922-8d82edc12208/../../y",
                            "f332ac9e-e793-8bf4-8922-8d82edc1220"}) {
        const auto r = BazaUrcare::cale(rau);
        ASSERT_FALSE(r) << rau;
        EXPECT_EQ(r.error().code, ErrorCode::Parse);
        EXPECT_EQ(r.error().where, "BazaUrcare::cale");
    }
}

TEST_F(BazaUrcareTest, piecesAreRecordedAndReopenedKeepsThem) {
    ASSERT_TRUE(BazaUrcare::aplica(*db, Bucata{{"a", "b", "c"}, {}, {}, {}, true}, harta));
    ElementeUrcate dupaPrima = rows();
    ASSERT_EQ(dupaPrima.size(), 3u);
    EXPECT_EQ(dupaPrima.at("b"), Symbology::styleJson(harta.at("b")));

    harta["a"].stil.umplere = "#FFFFFF";
    harta["b"].propozitii = {"Regula 2."};
    ASSERT_TRUE(BazaUrcare::aplica(*db, Bucata{{}, {"a"}, {"b"}, {"c", "nu-exista"}, true}, harta));
    const ElementeUrcate dupa = rows();
    ASSERT_EQ(dupa.size(), 2u);
    EXPECT_EQ(dupa.at("a").s, Symbology::styleJson(harta.at("a")).s);
    EXPECT_EQ(dupa.at("a").p, dupaPrima.at("a").p);
    EXPECT_EQ(dupa.at("b").p, Symbology::styleJson(harta.at("b")).p);
    EXPECT_EQ(dupa.at("b").s, dupaPrima.at("b").s);

    db.reset();
    auto again = BazaUrcare::deschide(*BazaUrcare::cale("f332ac9e-e793-8bf4-8922-8d82edc12208"));
    ASSERT_TRUE(again);
    db = *again;
    EXPECT_EQ(rows(), dupa);
}

TEST_F(BazaUrcareTest, unknownElementFailsBeforeAnyWrite) {
    ASSERT_TRUE(BazaUrcare::aplica(*db, Bucata{{"a", "b"}, {}, {}, {}, true}, harta));
    const ElementeUrcate inainte = rows();
    harta["a"].stil.umplere = "#FFFFFF";
    const auto r = BazaUrcare::aplica(*db, Bucata{{"c"}, {"a", "x"}, {}, {"b"}, true}, harta);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::Io);
    EXPECT_EQ(r.error().message, "element necunoscut: x");
    EXPECT_EQ(r.error().where, "BazaUrcare");
    EXPECT_EQ(rows(), inainte);
}

TEST_F(BazaUrcareTest, metaKeysAndEmptyingTheElements) {
    EXPECT_EQ(BazaUrcare::citesteMeta(*db, "scos").value_or("x"), "");
    ASSERT_TRUE(BazaUrcare::scrieMeta(*db, "scos", "1"));
    EXPECT_EQ(BazaUrcare::citesteMeta(*db, "scos").value_or("x"), "1");
    ASSERT_TRUE(BazaUrcare::scrieMeta(*db, "scos", "0"));
    EXPECT_EQ(BazaUrcare::citesteMeta(*db, "scos").value_or("x"), "0");
    ASSERT_TRUE(db->exec("INSERT INTO meta(cheie, valoare) VALUES('gol', NULL)"));
    EXPECT_EQ(BazaUrcare::citesteMeta(*db, "gol").value_or("x"), "");

    ElementeUrcate lista{{"z", {"c1", "s1", "p1"}}, {"y", {"c2", "s2", "p2"}}};
    ASSERT_TRUE(BazaUrcare::scrieTot(*db, lista));
    ASSERT_TRUE(BazaUrcare::scrieTot(*db, {}));
    EXPECT_EQ(rows(), lista);
    ASSERT_TRUE(BazaUrcare::golesteElementele(*db));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(BazaUrcare::citesteMeta(*db, "scos").value_or("x"), "0");
}

// A statement that fails inside the piece takes the whole piece back.
TEST_F(BazaUrcareTest, failedStatementRollsThePieceBack) {
    ASSERT_TRUE(BazaUrcare::aplica(*db, Bucata{{"a"}, {}, {}, {}, true}, harta));
    const ElementeUrcate inainte = rows();
    ASSERT_TRUE(db->exec("CREATE TRIGGER nu_b BEFORE INSERT ON elemente WHEN NEW.id = 'c' "
                         "BEGIN SELECT RAISE(ABORT, 'refuzat'); END;"));
    harta["a"].stil.umplere = "#FFFFFF";
    const auto r = BazaUrcare::aplica(*db, Bucata{{"b", "c"}, {"a"}, {}, {}, true}, harta);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::Sqlite);
    EXPECT_EQ(rows(), inainte);
}

// Another connection holding the write lock is waited for, then the piece fails whole.
TEST_F(BazaUrcareTest, busyDatabaseIsWaitedForThenRefused) {
    auto other = SqliteDb::open(*BazaUrcare::cale("f332ac9e-e793-8bf4-8922-8d82edc12208"), SqliteDb::OpenMode::ReadWrite);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->exec("BEGIN IMMEDIATE"));
    const auto start = std::chrono::steady_clock::now();
    const auto r = BazaUrcare::aplica(*db, Bucata{{"a"}, {}, {}, {}, true}, harta);
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::Sqlite);
    EXPECT_EQ(r.error().nativeCode, 5);  // SQLITE_BUSY
    EXPECT_GE(waited, std::chrono::milliseconds(4500));
    ASSERT_TRUE(other->exec("ROLLBACK"));
    EXPECT_TRUE(rows().empty());
}

TEST_F(BazaUrcareTest, sqlite3ToolFindsTheFileSound) {
    ASSERT_TRUE(BazaUrcare::aplica(*db, Bucata{{"a", "b", "c"}, {}, {}, {"b"}, true}, harta));
    ASSERT_TRUE(BazaUrcare::scrieMeta(*db, "locuriUrcate", R"(["tw:1"])"));
    db.reset();
    const std::string file = BazaUrcare::cale("f332ac9e-e793-8bf4-8922-8d82edc12208")->string();
    QV_NEEDS(QV::Test::missingProgram("sqlite3"));
    std::string out;
    ASSERT_EQ(QV::Test::runCommand("sqlite3 '" + file + "' 'PRAGMA integrity_check;' '.tables' "
                                   "'SELECT id, length(c), length(s), length(p) FROM elemente ORDER BY id;' "
                                   "'SELECT valoare FROM meta'",
                                   &out),
              0)
        << out;
    EXPECT_EQ(out, "ok\nelemente  meta    \na|64|64|64\nc|64|64|64\n[\"tw:1\"]\n");
}

}  // namespace
}  // namespace QV::Core::Nimbara
