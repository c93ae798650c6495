#include "core/Setari.hpp"

#include "core/detail/SetariFisier.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;
using QV::Setari::RandareSalvata;
using QV::Test::ScopedEnv;
using QV::Test::TempDir;

namespace {

class SetariTest : public testing::Test {
protected:
    TempDir dir;
    ScopedEnv root{"QV_DATA_ROOT", dir.path().string()};
    fs::path folder() const { return dir.path() / "Quorvia"; }
    fs::path file() const { return folder() / "setari.json"; }
    fs::path temp() const { return folder() / "setari.json.nou"; }
    void put(const std::string& text) const {
        fs::create_directories(folder());
        QV::Test::writeFile(file(), text);
    }
    json written() const { return json::parse(QV::Test::readText(file())); }
};

struct Values {
    bool limba, ghid, traseu;
    RandareSalvata randare;
};

Values readAll() {
    return {QV::Setari::LimbaSalvata(), QV::Setari::ModulGhidului(), QV::Setari::GhidTraseu(),
            QV::Setari::CitesteRandare()};
}

}  // namespace

TEST_F(SetariTest, missingBrokenOrNonObjectFileGivesEveryDefault) {
    const std::string full =
        R"({"limba":"en","ghid":{"mod":"expert"},"traseu":{"ghidProfil":true},"randare":{"ultimulDosar":"/a","dosarMereu":"/b"}})";
    const char* files[] = {
        nullptr,  // no file
        "",
        "[1, 2]",
        "\"en\"",
        R"({"limba": "en", "ghid": {"mod": "expert")",           // truncated object
        R"({"limba": "en" /* comment */, "ghid": {"mod": "expert"}})",  // comments are refused
        "{\"limba\": \"\xff\"}",                                   // not UTF-8
    };
    for (const char* text : files) {
        SCOPED_TRACE(text ? text : "<no file>");
        if (text) put(text);
        const Values v = readAll();
        EXPECT_FALSE(v.limba);
        EXPECT_FALSE(v.ghid);
        EXPECT_FALSE(v.traseu);
        EXPECT_EQ(v.randare, RandareSalvata{});
    }
    fs::remove(file());
    fs::create_directories(file());  // a folder by the file's name reads as absent too
    EXPECT_FALSE(QV::Setari::LimbaSalvata());
    EXPECT_EQ(QV::Setari::CitesteRandare(), RandareSalvata{});
    fs::remove(file());

    put(full);  // the same keys in a readable file do count
    const Values v = readAll();
    EXPECT_TRUE(v.limba && v.ghid && v.traseu);
    EXPECT_EQ(v.randare, (RandareSalvata{"/a", "/b"}));
}

TEST_F(SetariTest, mistypedOrInexactValuesReadAsTheirDefault) {
    struct Case {
        const char* text;
        Values expected;
    } cases[] = {
        {R"({"limba": "EN"})", {false, false, false, {}}},
        {R"({"limba": 1})", {false, false, false, {}}},
        {R"({"ghid": "expert"})", {false, false, false, {}}},
        {R"({"ghid": {"mod": "Expert"}})", {false, false, false, {}}},
        {R"({"traseu": {"ghidProfil": "true"}})", {false, false, false, {}}},
        {R"({"traseu": [true]})", {false, false, false, {}}},
        {R"({"traseu": {"ghidProfil": false}})", {false, false, false, {}}},
        {R"({"randare": {"ultimulDosar": 5, "dosarMereu": "/x"}})", {false, false, false, {"", "/x"}}},
        {R"({"randare": "/x"})", {false, false, false, {}}},
        {R"({"limba": "en", "ghid": {"mod": "expert"}, "traseu": {"ghidProfil": true}})", {true, true, true, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        put(c.text);
        const Values v = readAll();
        EXPECT_EQ(v.limba, c.expected.limba);
        EXPECT_EQ(v.ghid, c.expected.ghid);
        EXPECT_EQ(v.traseu, c.expected.traseu);
        EXPECT_EQ(v.randare, c.expected.randare);
    }
}

TEST_F(SetariTest, settersRoundTripThroughTheFile) {
    ASSERT_TRUE(QV::Setari::ScrieLimba(1).has_value());
    EXPECT_EQ(QV::Test::readText(file()), "{\n  \"limba\": \"en\"\n}\n");
    EXPECT_TRUE(QV::Setari::LimbaSalvata());
    ASSERT_TRUE(QV::Setari::ScrieLimba(0).has_value());
    EXPECT_FALSE(QV::Setari::LimbaSalvata());
    ASSERT_TRUE(QV::Setari::ScrieLimba(7).has_value());
    EXPECT_EQ(written()["limba"], "ro");

    ASSERT_TRUE(QV::Setari::ScrieModulGhidului(1).has_value());
    EXPECT_TRUE(QV::Setari::ModulGhidului());
    ASSERT_TRUE(QV::Setari::ScrieModulGhidului(2).has_value());
    EXPECT_FALSE(QV::Setari::ModulGhidului());
    EXPECT_EQ(written()["ghid"]["mod"], "simplu");

    ASSERT_TRUE(QV::Setari::ScrieGhidTraseu().has_value());
    EXPECT_TRUE(QV::Setari::GhidTraseu());

    const RandareSalvata r{"/home/ana/Randări", ""};
    ASSERT_TRUE(QV::Setari::ScrieRandare(r).has_value());
    EXPECT_EQ(QV::Setari::CitesteRandare(), r);

    // Every setter kept the keys the others wrote.
    EXPECT_EQ(written(), json::parse(R"({"limba": "ro", "ghid": {"mod": "simplu"}, "traseu": {"ghidProfil": true},
                                        "randare": {"ultimulDosar": "/home/ana/Randări", "dosarMereu": ""}})"));
    EXPECT_FALSE(fs::exists(temp()));
}

TEST_F(SetariTest, settersKeepUnknownKeysAndReplaceNonObjectParents) {
    put(R"({"viitor": {"a": [1, 2.5, null]}, "ghid": {"mod": "expert", "altceva": 3}, "traseu": "x", "randare": [1]})");
    ASSERT_TRUE(QV::Setari::ScrieLimba(1).has_value());
    ASSERT_TRUE(QV::Setari::ScrieGhidTraseu().has_value());
    ASSERT_TRUE(QV::Setari::ScrieRandare({"/u", "/m"}).has_value());
    EXPECT_EQ(written(), json::parse(R"({"viitor": {"a": [1, 2.5, null]}, "ghid": {"mod": "expert", "altceva": 3},
                                        "traseu": {"ghidProfil": true}, "limba": "en",
                                        "randare": {"ultimulDosar": "/u", "dosarMereu": "/m"}})"));
}

TEST_F(SetariTest, brokenFileIsReplacedByTheKeyJustWritten) {
    put(R"({"limba": "en", "ghid": {"mod": )");
    ASSERT_TRUE(QV::Setari::ScrieModulGhidului(1).has_value());
    EXPECT_EQ(QV::Test::readText(file()), "{\n  \"ghid\": {\n    \"mod\": \"expert\"\n  }\n}\n");
}

TEST_F(SetariTest, writeReplacesTheFileInOneMove) {
    put(R"({"limba": "ro"})");
    // A second name for the old file: a rewrite in place would change what it shows.
    fs::create_hard_link(file(), dir / "old-link");
    ASSERT_TRUE(QV::Setari::ScrieLimba(1).has_value());
    EXPECT_EQ(QV::Test::readText(dir / "old-link"), R"({"limba": "ro"})");
    EXPECT_TRUE(QV::Setari::LimbaSalvata());
    EXPECT_FALSE(fs::exists(temp()));
}

TEST_F(SetariTest, writeFailuresLeaveTheOldFileAndNoTemporary) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string messagePrefix;
        bool oldFileKept;
    } cases[] = {
        {"data root cannot be created",
         [&] { QV::Test::writeFile(dir / "file", "x"); },
         "cannot create the user data folder: ", false},
        {"temporary cannot be opened",
         [&] {
             put(R"({"limba": "en"})");
             fs::create_directories(temp() / "inner");
         },
         "cannot write setari.json.nou", true},
        {"target cannot be replaced",
         [&] { fs::create_directories(file() / "inner"); },
         "cannot replace setari.json: ", false},
    };
    const std::function<QV::Core::Status()> setters[] = {
        [] { return QV::Setari::ScrieLimba(1); },
        [] { return QV::Setari::ScrieModulGhidului(1); },
        [] { return QV::Setari::ScrieGhidTraseu(); },
        [] { return QV::Setari::ScrieRandare({"/a", "/b"}); },
    };
    for (const auto& c : cases) {
        for (const auto& setter : setters) {
            SCOPED_TRACE(c.name);
            fs::remove_all(folder());
            c.arrange();
            std::optional<ScopedEnv> badRoot;
            if (c.messagePrefix.starts_with("cannot create")) badRoot.emplace("QV_DATA_ROOT", (dir / "file").string());

            const auto st = setter();
            ASSERT_FALSE(st.has_value());
            const auto& e = st.error();
            EXPECT_EQ(e.code, QV::Core::ErrorCode::Io);
            EXPECT_EQ(e.codeNumber(), 1);
            EXPECT_EQ(e.where, "ScrieModulGhidului");
            EXPECT_TRUE(e.message.starts_with(c.messagePrefix)) << e.message;
            if (c.messagePrefix.ends_with(": ")) {
                EXPECT_GT(e.message.size(), c.messagePrefix.size()) << e.message;
            }
            EXPECT_FALSE(e.nativeCode.has_value());
            EXPECT_TRUE(e.subiect.empty());
            if (c.oldFileKept) {
                EXPECT_EQ(QV::Test::readText(file()), R"({"limba": "en"})");
                EXPECT_TRUE(fs::is_directory(temp() / "inner"));  // not ours to delete
            } else {
                EXPECT_FALSE(fs::is_regular_file(temp()));
            }
        }
    }
    EXPECT_FALSE(fs::exists(dir / "file" / "Quorvia"));
}

TEST_F(SetariTest, renderFolderThatIsNotUtf8IsRefusedAndTheFileKept) {
    put(R"({"randare": {"ultimulDosar": "/a", "dosarMereu": ""}})");
    const auto st = QV::Setari::ScrieRandare({"/mnt/\xe9t\xe9", ""});
    ASSERT_FALSE(st.has_value());
    EXPECT_EQ(st.error().message, "cannot write setari.json.nou");
    EXPECT_EQ(st.error().where, "ScrieModulGhidului");
    EXPECT_EQ(QV::Setari::CitesteRandare(), (RandareSalvata{"/a", ""}));
    EXPECT_FALSE(fs::exists(temp()));
}

TEST_F(SetariTest, detailTextDinTakesOnlyTexts) {
    const json o = json::parse(R"({"s": "x", "n": 1, "b": true, "z": null, "o": {}})");
    EXPECT_EQ(QV::Setari::detail::TextDin(o, "s"), "x");
    for (const char* k : {"n", "b", "z", "o", "missing"}) EXPECT_EQ(QV::Setari::detail::TextDin(o, k), "") << k;
}

// The written file must be byte for byte what Python's json module writes for the same document
// with sorted keys, two-blank indent and UTF-8 left unescaped.
TEST_F(SetariTest, writtenFileMatchesPythonJsonDumps) {
    const std::string python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython(""));

    put(R"({
        "zeta": {"b": [1, -2, 3.5, 1e-07, 10000.0, 1e+20, 123456789012345678, true, false, null, [], {}],
                 "a": "tab\there, quote \" backslash \\ ctrl \u0001 del \u007f"},
        "Ăsta": "Înșiruire de diacritice: ăâîșț ĂÂÎȘȚ, euro €, emoji 🏗",
        "empty": {},
        "nested": {"deep": {"deeper": [{"k": "v"}, [[]]]}},
        "unicode-escaped": "\u00e9\u2028",
        "ghid": {"mod": "simplu", "extra": 0.1}
    })");
    ASSERT_TRUE(QV::Setari::ScrieLimba(1).has_value());
    ASSERT_TRUE(QV::Setari::ScrieRandare({"/home/ana/Proiecte/Șantier", ""}).has_value());

    const fs::path expected = dir / "python.json";
    const std::string script =
        "import json,sys\n"
        "d=json.load(open(sys.argv[1],encoding='utf-8'))\n"
        "open(sys.argv[2],'w',encoding='utf-8',newline='').write("
        "json.dumps(d,indent=2,sort_keys=True,ensure_ascii=False)+'\\n')\n";
    QV::Test::writeFile(dir / "dump.py", script);
    ASSERT_EQ(QV::Test::runCommand(python + " '" + (dir / "dump.py").string() + "' '" + file().string() + "' '" +
                                   expected.string() + "'"),
              0);
    EXPECT_EQ(QV::Test::readText(file()), QV::Test::readText(expected));
}

TEST_F(SetariTest, webAddressesComeFromTheFileElseTheirDefaults) {
    using QV::Setari::AdreseWeb;
    const AdreseWeb implicite{QV::Setari::kGisApiImplicit, QV::Setari::kGisApiImplicit,
                              QV::Setari::kPaginaConectareImplicita, ""};
    EXPECT_EQ(implicite, QV::Setari::CitesteAdreseWeb());
    struct Case {
        const char* file;
        AdreseWeb expected;
    };
    const Case cases[] = {
        {R"({"web":{"gisApi":"https://gis.example/v1"}})",
         {"https://gis.example/v1", "https://gis.example/v1", QV::Setari::kPaginaConectareImplicita, ""}},
        {R"({"web":{"gisApi":"https://g/v1","planuri":"https://p/v2","paginaConectare":"https://n/c","fisierCa":"/etc/ca.pem"}})",
         {"https://g/v1", "https://p/v2", "https://n/c", "/etc/ca.pem"}},
        {R"({"web":{"gisApi":"","planuri":7,"fisierCa":null}})", implicite},
        {R"({"web":"https://g/v1"})", implicite},
    };
    for (const Case& c : cases) {
        put(c.file);
        EXPECT_EQ(c.expected, QV::Setari::CitesteAdreseWeb()) << c.file;
        EXPECT_EQ(c.expected.fisierCa, QV::Setari::FisierCaSuplimentar()) << c.file;
    }
    put(R"({"web":{"alta":"https://x/y"},"limba":"en"})");
    EXPECT_EQ("https://x/y", QV::Setari::AdresaWeb("alta", "https://implicit"));
    EXPECT_EQ("https://implicit", QV::Setari::AdresaWeb("lipsa", "https://implicit"));
    // The environment never replaces a web address.
    ScopedEnv gis("QUORVIA__GISAPI_BASE", "https://env.example/v1");
    EXPECT_EQ(QV::Setari::kGisApiImplicit, QV::Setari::CitesteAdreseWeb().gisApi);
}
