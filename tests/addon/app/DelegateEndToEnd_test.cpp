// The add-on library loaded by the stand-in host as the host program loads it: the binding names
// the real delegate, so the delegate's commands exist after Initialize and leave with the library.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "api/AddOnModule.hpp"
#include "api/Host.hpp"
#include "support/TestSupport.hpp"

namespace QV::Addon {
namespace {

namespace fs = std::filesystem;

using ::QV::Test::buildDir;

const char* const kWindowCommands[] = {"SemnareStare",       "SemnareTrimite", "SemnareLoc",
                                       "FilmPorneste",       "ParcelaAdu",     "RandarePorneste",
                                       "PredarePachet",      "ImportFisier",   "TraseuVehicul",
                                       "UrcareNimbaraStare", "UrcareNimbara"};

TEST(DelegateEndToEnd, windowCommandsExistFromInitializeUntilTheLibraryIsUnloaded) {
    // The build makes the library before this program (tests/CMakeLists.txt): missing, it fails.
    ASSERT_FALSE(buildDir().empty()) << "no build tree: set QV_BINARY_DIR";
    const fs::path library = buildDir() / "src" / "addon" / "libquorvia.so";
    ASSERT_TRUE(fs::exists(library)) << library << " is not built";
    ::QV::Test::TempDir data;
    ::QV::Test::ScopedEnv root("QV_DATA_ROOT", data.path().string());
    Host::Host host;

    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        Host::AddOnModule addOn(host);
        ASSERT_EQ(Host::kOk, addOn.open(library)) << addOn.loaderMessage();
        ASSERT_EQ(2, addOn.checkEnvironment());
        ASSERT_EQ(Host::kOk, addOn.registerInterface());
        for (const char* name : kWindowCommands) EXPECT_FALSE(host.loop().hasCommand("Quorvia", name)) << name;

        ASSERT_EQ(Host::kOk, addOn.initialize());
        for (const char* name : kWindowCommands) EXPECT_TRUE(host.loop().hasCommand("Quorvia", name)) << name;
        auto answer = host.loop().executeCommand("Quorvia", "ParcelaAdu", R"({"nrCadastral":"123"})");
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(R"({"error":{"code":"E_UNAVAILABLE","message":"fereastra Adu parcela nu e in acest build"},"ok":false})",
                  *answer);
        host.loop().runPending();

        ASSERT_EQ(Host::kOk, addOn.freeData());
        addOn.unload();
        for (const char* name : kWindowCommands) EXPECT_FALSE(host.loop().hasCommand("Quorvia", name)) << name;
    }
}

}  // namespace
}  // namespace QV::Addon
