#include "import/ImportFixtures.hpp"

#include <memory>

#include "support/TestSupport.hpp"

namespace QV::Test {

int runFixtureScript(const std::string& script, const std::string& arguments, std::string* out) {
    const auto path = sourceDir() / "tests" / "fixtures" / "import" / script;
    return runCommand(systemPython() + " '" + path.string() + "' " + arguments + " 2>&1", out);
}

const std::filesystem::path& importFixtures() {
    static std::unique_ptr<TempDir> dir;
    static std::filesystem::path made;
    if (!dir) {
        dir = std::make_unique<TempDir>();
        if (runFixtureScript("make-sources.py", "'" + dir->path().string() + "'") == 0) made = dir->path();
    }
    return made;
}

}  // namespace QV::Test
