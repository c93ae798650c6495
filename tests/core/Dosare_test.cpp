#include "core/Dosare.hpp"

#include "core/Uuid.hpp"
#include "support/TestSupport.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace fs = std::filesystem;
using QV::Test::ScopedEnv;
using QV::Test::TempDir;

TEST(Dosare, dataRootFollowsQvDataRootThenXdgThenHome) {
    TempDir dir;
    const std::string qv = (dir / "qv").string(), xdg = (dir / "xdg").string(), home = (dir / "home").string();
    struct Case {
        std::optional<std::string> qvDataRoot, xdgDataHome;
        fs::path expected;
    } cases[] = {
        {qv, xdg, fs::path(qv) / "Quorvia"},
        {"", xdg, fs::path(xdg) / "Quorvia"},                               // empty counts as unset
        {std::nullopt, xdg, fs::path(xdg) / "Quorvia"},
        {std::nullopt, std::nullopt, fs::path(home) / ".local/share/Quorvia"},
        {"", "", fs::path(home) / ".local/share/Quorvia"},
        {std::nullopt, "relative/data", fs::path(home) / ".local/share/Quorvia"},  // XDG ignores relative values
        {"relative/root", xdg, fs::path("relative/root") / "Quorvia"},            // QV_DATA_ROOT is taken unchanged
    };
    ScopedEnv homeEnv("HOME", home);
    for (const auto& c : cases) {
        ScopedEnv a("QV_DATA_ROOT", c.qvDataRoot);
        ScopedEnv b("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(QV::Dosare::Radacina(), c.expected) << c.qvDataRoot.value_or("<unset>") << " / "
                                                       << c.xdgDataHome.value_or("<unset>");
    }
}

TEST(Dosare, everyFolderLiesUnderTheDataRootAndNothingIsCreated) {
    TempDir dir;
    ScopedEnv root("QV_DATA_ROOT", dir.path().string());
    const fs::path r = dir.path() / "Quorvia";
    const auto uuid = QV::Core::Uuid::parse("0123abcd-4567-4def-89ab-0123456789ab");
    ASSERT_TRUE(uuid.has_value());
    struct Case {
        fs::path got, expected;
    } cases[] = {
        {QV::Dosare::Radacina(), r},
        {QV::Dosare::Setari(), r / "setari.json"},
        {QV::Dosare::FisierulDeLog(), r / "logs" / "quorvia.log"},
        {QV::Dosare::Proiect(*uuid), r / "projects" / "0123abcd-4567-4def-89ab-0123456789ab"},
        {QV::Dosare::Asistent(), r / "asistent"},
        {QV::Dosare::Platforma(), r / "nimbara"},
        {QV::Dosare::Randare(), r / "randare"},
        {QV::Dosare::Reglibs(), r / "reglibs"},
        {QV::Dosare::Rulepacks(), r / "rulepacks"},
        {QV::Dosare::Actualizare(), r / "actualizare"},
        {QV::Dosare::Context(), r / "context"},
        {QV::Dosare::Arhiva(QV::Dosare::Proiect(*uuid)),
         r / "projects" / "0123abcd-4567-4def-89ab-0123456789ab" / "Quorvia_Arhiva"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
    EXPECT_FALSE(fs::exists(r));
}

TEST(Dosare, dataRootIsWorkedOutAnewOnEveryCall) {
    ScopedEnv a("QV_DATA_ROOT", "/first");
    EXPECT_EQ(QV::Dosare::Setari(), fs::path("/first/Quorvia/setari.json"));
    ScopedEnv b("QV_DATA_ROOT", "/second");
    EXPECT_EQ(QV::Dosare::Setari(), fs::path("/second/Quorvia/setari.json"));
}

TEST(Dosare, resourcesFolderOfTheModule) {
    struct Case {
        fs::path modul, expected;
    } cases[] = {
        {"", ""},
        {"/opt/quorvia/libquorvia.so", "/opt/quorvia"},
        {"C:/AddOns/Quorvia.apx", "C:/AddOns"},
        {"/Apps/X.bundle", "/Apps/X.bundle/Contents/Resources"},
        {"/Apps/X.bundle/Contents/MacOS/X", "/Apps/X.bundle/Contents/Resources"},
        {"/Apps/X.bundle/Contents/Other/X", "/Apps/X.bundle/Contents/Other"},
        {"/Apps/X.app/Contents/MacOS/X", "/Apps/X.app/Contents/MacOS"},      // not a bundle
        {"/Apps/X.bundle/contents/MacOS/X", "/Apps/X.bundle/contents/MacOS"},  // names compare exactly
        {"/Apps/X.Bundle", "/Apps"},
    };
    for (const auto& c : cases) EXPECT_EQ(QV::Dosare::ResurseleModulului(c.modul), c.expected) << c.modul;
}

TEST(Dosare, searchListsPutTheUsersFolderFirst) {
    ScopedEnv root("QV_DATA_ROOT", "/data");
    using List = std::vector<fs::path>;
    EXPECT_EQ(QV::Dosare::RadaciniPachete("/opt/quorvia/libquorvia.so"),
              (List{"/data/Quorvia/rulepacks", "/opt/quorvia/rulepacks"}));
    EXPECT_EQ(QV::Dosare::RadaciniReglib("/Apps/X.bundle"),
              (List{"/data/Quorvia/reglibs", "/Apps/X.bundle/Contents/Resources/reglibs"}));
    EXPECT_EQ(QV::Dosare::RadaciniPachete(""), (List{"/data/Quorvia/rulepacks"}));
    EXPECT_EQ(QV::Dosare::RadaciniReglib(""), (List{"/data/Quorvia/reglibs"}));
    EXPECT_EQ(QV::Dosare::Radacini("/u", "/m/lib.so", "x"), (List{"/u", "/m/x"}));
}

TEST(Dosare, modulePathIsTheFileThisCodeWasLoadedFrom) {
    // The core library is linked into this test program, so its module is the program itself.
    const fs::path modul = QV::Dosare::CaleaModulului();
    ASSERT_FALSE(modul.empty());
    EXPECT_TRUE(fs::equivalent(modul, "/proc/self/exe")) << modul;
}
