#include "acbridge/network/PiesaRetea.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "acbridge/network/StalpiTraseu.hpp"
#include "api/Host.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV;

namespace {

std::string texte(const Host::LibSection& s) { return std::string(s.bytes.begin(), s.bytes.end()); }

class PiesaReteaTest : public ::testing::Test {
protected:
    Host::Host host;

    Host::Code scrie() {
        Host::Code cod = Host::kOk;
        const Host::Code pas = host.undo().run("test", [&] {
            cod = AcBridge::AsiguraPiesaRetea(host);
            return cod;
        });
        return cod != Host::kOk ? cod : pas;
    }

    Host::LibraryPart piesa() {
        const auto index = host.library().find(AcBridge::kNumePiesaRetea);
        EXPECT_TRUE(index.has_value());
        return index ? *host.library().get(*index) : Host::LibraryPart{};
    }
};

// The stamp covers all four scripts joined by line feeds, so any edit of any script changes it;
// the reference value is computed by another program from the stored section bytes.
TEST_F(PiesaReteaTest, versionIsPositiveMaskedFnvOfTheStoredScripts) {
    const std::int32_t versiune = StalpiTraseu::VersiuneaScriptului();
    EXPECT_GT(versiune, 0);
    EXPECT_EQ(versiune, StalpiTraseu::VersiuneaScriptului());

    const std::string python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython(""));
    QV::Test::TempDir dir;
    const auto scriptFile = [&](const std::string& name, const std::string& text) {
        QV::Test::writeFile(dir / name, text);
        return (dir / name).string();
    };
    const std::string a = scriptFile("1", StalpiTraseu::ScriptPrincipal());
    const std::string b = scriptFile("2", StalpiTraseu::ScriptPlan());
    const std::string c = scriptFile("3", StalpiTraseu::Script3D());
    const std::string d = scriptFile("4", StalpiTraseu::ScriptParametri());
    const std::string program =
        "import sys\n"
        "data = b'\\n'.join(open(p, 'rb').read() for p in sys.argv[1:])\n"
        "h = 0x811c9dc5\n"
        "for x in data:\n"
        "    h = ((h ^ x) * 0x01000193) & 0xffffffff\n"
        "h &= 0x7fffffff\n"
        "print(h or 1)\n";
    const std::string programFile = scriptFile("fnv.py", program);
    std::string out;
    ASSERT_EQ(0, QV::Test::runCommand(python + " " + programFile + " " + a + " " + b + " " + c + " " + d, &out));
    EXPECT_EQ(std::to_string(versiune) + "\n", out);
}

TEST_F(PiesaReteaTest, writesSectionsParentAndParametersInOrder) {
    ASSERT_EQ(Host::kOk, scrie());
    const auto p = piesa();
    EXPECT_EQ("Quorvia Retea", p.name);
    EXPECT_EQ(4, p.partType);
    EXPECT_TRUE(p.placeable);
    EXPECT_FALSE(p.isTemplate);
    EXPECT_TRUE(p.embedded);
    const auto parinte = host.library().builtInMainGuid(120);
    ASSERT_TRUE(parinte.has_value());
    EXPECT_EQ("{" + parinte->text() + "}-{00000000-0000-0000-0000-000000000000}", p.parentUnId);

    ASSERT_EQ(6u, p.sections.size());
    const char* coduri[] = {"CTXT", "1DSC", "2DSC", "3DSC", "VLSC", "PARD"};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(coduri[i], p.sections[i].code);
    EXPECT_EQ("Traseu de retea scris de Quorvia: se editeaza ca o polilinie, cu romburile de pe puncte si de pe "
              "mijlocul laturilor.",
              texte(p.sections[0]));
    EXPECT_EQ(StalpiTraseu::ScriptPrincipal(), texte(p.sections[1]));
    EXPECT_EQ(StalpiTraseu::ScriptPlan(), texte(p.sections[2]));
    EXPECT_EQ(StalpiTraseu::Script3D(), texte(p.sections[3]));
    EXPECT_EQ(StalpiTraseu::ScriptParametri(), texte(p.sections[4]));

    const auto& definitii = StalpiTraseu::ListaParametrilor();
    ASSERT_EQ(44u, definitii.size());
    ASSERT_EQ(definitii.size(), p.params.size());
    std::set<std::string> nume;
    for (std::size_t i = 0; i < definitii.size(); ++i) {
        EXPECT_EQ(definitii[i].nume, p.params[i].name);
        nume.insert(p.params[i].name);
    }
    EXPECT_EQ(44u, nume.size()) << "parameter names must be unique";
}

// One parameter of each kind, as the host receives it.
TEST_F(PiesaReteaTest, parametersCarryHostTypesFlagsAndDefaults) {
    ASSERT_EQ(Host::kOk, scrie());
    const auto p = piesa();
    const auto cauta = [&](std::string_view nume) -> const Host::LibParam& {
        const auto it = std::find_if(p.params.begin(), p.params.end(), [&](const auto& x) { return x.name == nume; });
        EXPECT_NE(it, p.params.end()) << nume;
        return *it;
    };
    struct Caz {
        const char* nume;
        std::int16_t tip;
        double implicit;
        bool intern;
    };
    const Caz cazuri[] = {
        {"ZZYZX", 2, 24, false},     {"t_geo", 15, 0, false},     {"tipStalp", 1, 0, false},
        {"Un", 4, 110, false},       {"arataIzol", 13, 1, false}, {"penZona", 11, 3, false},
        {"ltZona", 8, 2, false},     {"alfaC", 3, 60, false},     {"xExt", 2, 0, true},
        {"yExt", 2, 0, true},
    };
    for (const auto& c : cazuri) {
        const auto& x = cauta(c.nume);
        EXPECT_EQ(c.tip, x.type) << c.nume;
        EXPECT_DOUBLE_EQ(c.implicit, x.number) << c.nume;
        EXPECT_EQ(c.intern ? 0x80 : 0, x.flags) << c.nume;
        EXPECT_EQ(0, x.dim1) << c.nume;
    }
    const auto& scv = cauta("scv");
    EXPECT_EQ(1, scv.type);
    EXPECT_EQ(0x80, scv.flags);
    EXPECT_DOUBLE_EQ(StalpiTraseu::VersiuneaScriptului(), scv.number);

    // Length lists: 30 by 1 slots, the default route and then zeros.
    struct Lista {
        const char* nume;
        std::vector<double> primele;
        bool intern;
    };
    const Lista liste[] = {
        {"xn", {0, 55, 120, 182, 250, 310}, false},
        {"yn", {0, 12, -6, 30, 24, 58}, false},
        {"xAdd", {}, true},
        {"yAdd", {}, true},
    };
    for (const auto& l : liste) {
        const auto& x = cauta(l.nume);
        EXPECT_EQ(2, x.type) << l.nume;
        EXPECT_EQ(30, x.dim1) << l.nume;
        EXPECT_EQ(1, x.dim2) << l.nume;
        EXPECT_EQ(l.intern ? 0x80 : 0, x.flags) << l.nume;
        ASSERT_EQ(30u, x.numbers.size()) << l.nume;
        for (std::size_t i = 0; i < 30; ++i)
            EXPECT_DOUBLE_EQ(i < l.primele.size() ? l.primele[i] : 0.0, x.numbers[i]) << l.nume << "[" << i << "]";
    }
}

// Names and labels are cut on whole characters, never inside a UTF-8 sequence or a surrogate pair.
TEST(CompleteazaParametru, cutsNameAndLabelOnWholeCharacters) {
    StalpiTraseu::Parametru d;
    d.tip = StalpiTraseu::kReal;
    for (int i = 0; i < 20; ++i) d.nume += "\xC4\x83";          // "ă", 2 bytes each
    for (int i = 0; i < 200; ++i) d.eticheta += "\xF0\x9F\x97\xBC";  // outside the BMP: 2 units each
    const auto p = AcBridge::CompleteazaParametru(d);
    EXPECT_EQ(30u, p.name.size());  // 15 whole letters fit in 31 bytes
    EXPECT_EQ(127u * 4, p.description.size());
}

TEST_F(PiesaReteaTest, rewritingReplacesThePartInPlace) {
    ASSERT_EQ(Host::kOk, scrie());
    const auto inainte = host.library().find(AcBridge::kNumePiesaRetea);
    ASSERT_EQ(Host::kOk, scrie());
    EXPECT_EQ(inainte, host.library().find(AcBridge::kNumePiesaRetea));
    const auto parts = host.library().parts();
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(1, std::count_if(parts->begin(), parts->end(), [](const auto& p) { return p.name == "Quorvia Retea"; }));
}

// Every failing step answers the host's code, and overwriting is switched off again on every
// path: a part of another name added afterwards under the network's name is refused.
TEST_F(PiesaReteaTest, hostFailuresAnswerTheirCodesAndLeaveOverwriteOff) {
    struct Caz {
        const char* op;
        Host::Code cod;
    };
    const Caz cazuri[] = {
        {"library.builtInMainGuid", Host::kErrBadIndex},
        {"library.create", Host::kErrRefused},
        {"library.update", Host::kErrMemory},
    };
    for (const auto& c : cazuri) {
        Host::Host h;
        h.test().failNth(c.op, 1, c.cod);
        Host::Code cod = Host::kOk;
        (void)h.undo().run("test", [&] {
            cod = AcBridge::AsiguraPiesaRetea(h);
            return Host::kOk;
        });
        EXPECT_EQ(c.cod, cod) << c.op;
        Host::Code dubla = Host::kOk;
        (void)h.undo().run("test", [&] {
            Host::LibraryPart p;
            p.name = "Quorvia Retea";
            (void)h.library().create(p);
            auto again = h.library().create(p);
            dubla = again ? Host::kOk : again.error();
            return Host::kOk;
        });
        EXPECT_EQ(Host::kErrNameUsed, dubla) << c.op;
    }

    host.library().setEmbeddedLibraryAvailable(false);
    EXPECT_EQ(static_cast<Host::Code>(0x810600CCu), scrie());
}

TEST(EsteNumePiesaRetea, acceptsExactlyTheTwoNames) {
    struct Caz {
        const char* nume;
        bool asteptat;
    };
    const Caz cazuri[] = {
        {"Quorvia Retea", true},  {"QV Stalpi pe traseu", true}, {"quorvia retea", false},
        {"Quorvia Retea ", false}, {"Quorvia Rețea", false},     {"", false},
    };
    for (const auto& c : cazuri) EXPECT_EQ(c.asteptat, AcBridge::EsteNumePiesaRetea(c.nume)) << c.nume;
}

}  // namespace
