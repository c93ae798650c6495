#include "route/ScripturiObiect.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "route/DefinitiiObiect.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

using namespace QV;

namespace {

TEST(ScripturiObiect, fingerprintIsPositive31BitsAndPerWording) {
    const auto a0 = Traseu::AmprentaScripturi(0);
    const auto a1 = Traseu::AmprentaScripturi(1);
    for (auto a : {a0, a1}) {
        EXPECT_GE(a, 1u);
        EXPECT_LE(a, 2147483647u);
    }
    EXPECT_NE(a0, a1);
    EXPECT_EQ(a0, Traseu::AmprentaScripturi(0));
    EXPECT_EQ(a0, Traseu::AmprentaScripturi(3));
}

// FNV-1a computed by a tool we did not write, over the same joined bytes.
TEST(ScripturiObiect, fingerprintMatchesAnIndependentFnv1a) {
    const std::string python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython(""));
    QV::Test::TempDir dir;
    for (int varianta : {0, 1}) {
        const auto fisier = dir / ("s" + std::to_string(varianta));
        QV::Test::writeFile(fisier, Traseu::Script2D() + "\n" + Traseu::Script3D() + "\n" + Traseu::ScriptParametri(varianta));
        std::string out;
        const std::string cmd = python + " -c \"import sys\nh=0x811c9dc5\nfor b in open(sys.argv[1],'rb').read():\n"
                                         "    h=((h^b)*16777619)&0xffffffff\nh&=0x7fffffff\nprint(h or 1)\" " +
                                fisier.string();
        ASSERT_EQ(QV::Test::runCommand(cmd, &out), 0);
        EXPECT_EQ(std::stoul(out), Traseu::AmprentaScripturi(varianta));
    }
}

TEST(ScripturiObiect, scriptsCarryTheirHeadersAndEnds) {
    const std::string s2 = Traseu::Script2D();
    EXPECT_EQ(s2.rfind("! Quorvia Traseu vehicul: traseul unui vehicul pus din clicuri in Archicad.\n", 0), 0u);
    EXPECT_NE(s2.find("\n\nu = GLOB_SCALE / 1000\n\n"), std::string::npos);
    EXPECT_NE(s2.find("define style \"qvNr\" \"Arial\", 2.2, 5, 1\n"), std::string::npos);
    EXPECT_EQ(s2.substr(s2.size() - 14), "hotspot2 0, 0\n");
    // Layers in drawing order.
    EXPECT_LT(s2.find("drawindex 10"), s2.find("drawindex 20"));
    EXPECT_LT(s2.find("drawindex 30"), s2.find("drawindex 40"));
    EXPECT_LT(s2.find("drawindex 40"), s2.find("drawindex 50"));

    const std::string s3 = Traseu::Script3D();
    EXPECT_EQ(s3.rfind("! Quorvia Traseu vehicul, modelul 3D:", 0), 0u);
    std::istringstream in(s3);
    int materiale = 0;
    for (std::string linie; std::getline(in, linie);)
        if (linie.rfind("define material \"", 0) == 0) ++materiale;
    EXPECT_EQ(materiale, 16);
    EXPECT_NE(s3.find("\"qvCorp\":\n"), std::string::npos);
    EXPECT_LT(s3.find("end\n"), s3.find("\"qvCorp\":"));
}

}  // namespace
