// A session with quorvia-host as a user and a script have it, with every secret the program holds
// set: the user interface's per-run secret and the regulation feedback's bearer token. Nothing the
// program writes (its printed output, its log, anything else under the data root) may hold either,
// but for the one line that gives the user the user interface's address.
//
// The failure log has no quieter level to leave: errors and warnings are always written. The
// project holds a regulation row that does not decode, so that the log has lines to search.

#include <gtest/gtest.h>

#include <sys/random.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Client.hpp"
#include "HostProgram.hpp"
#include "api/Host.hpp"
#include "support/TestSupport.hpp"

namespace QV::Test::Load {
namespace {

namespace fs = std::filesystem;

std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> b(bytes);
    std::size_t got = 0;
    while (got < b.size()) {
        const auto n = ::getrandom(b.data() + got, b.size() - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    return hex(b);
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(SecretsInOutput, aSessionWritesNoSecretAnywhereButTheAddressLine) {
    TempDir data;
    const fs::path project = data.path() / "plan.qvp";
    {
        Host::Host maker;
        ASSERT_EQ(Host::kOk, maker.project().newProject());
        const std::vector<std::uint8_t> damaged = {0xA3, 0x01, 0x02};  // a map of three pairs, cut short
        ASSERT_TRUE(maker.addOnObjects().create("Quorvia.RLU.ZF11", damaged));
        ASSERT_EQ(Host::kOk, maker.project().saveAs(project));
    }
    const std::string token = "tok-" + randomHex(24);
    HostProgram host(data.path(),
                     {"QUORVIA__RAC_FEEDBACK_TOKEN=" + token,
                      // A closed port: whatever tries to reach the service fails, and says so.
                      "QUORVIA__RAC_FEEDBACK_ENDPOINT=http://127.0.0.1:1/api/rac/feedback"},
                     project);
    ASSERT_TRUE(host.problem().empty()) << host.problem();
    const std::string secret = host.secret();
    ASSERT_EQ(32u, secret.size());

    // The add-on's main palette and the host's test page, each with its page object.
    ASSERT_TRUE(host.hook("test-page")) << host.problem();
    ASSERT_TRUE(host.hook("open-palette #/home")) << host.problem();

    const std::string jp = std::to_string(host.jsonPort()), wp = std::to_string(host.webPort());
    auto json = [&](const std::string& body) {
        return Client(host.jsonPort())
            .roundTrip("POST / HTTP/1.1\r\nHost: 127.0.0.1:" + jp + "\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    };
    auto addOn = [&](const std::string& name, const std::string& parameters) {
        return json(R"({"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":{"commandNamespace":"Quorvia","commandName":")" +
                    name + R"("},"addOnCommandParameters":)" + parameters + "}}");
    };
    auto page = [&](const std::string& method, const std::string& target, const std::string& body = "") {
        return Client(host.webPort())
            .roundTrip(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + wp + "\r\nOrigin: http://127.0.0.1:" + wp +
                       "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    };

    // Commands from a script, good and bad.
    EXPECT_EQ(200, json(R"({"command":"API.IsAlive"})").status);
    EXPECT_EQ(200, json(R"({"command":"API.GetProductInfo"})").status);
    EXPECT_EQ(200, addOn("ReadRegulation", "{}").status);
    EXPECT_EQ(200, addOn("ReadProjectChecks", R"({"sources":["hg525","mdlpa","protection","permits"]})").status);
    EXPECT_EQ(200, addOn("ReadProjectChecks", R"({"sources":"toate"})").status);
    EXPECT_EQ(200, addOn("NuExista", "{}").status);
    EXPECT_EQ(200, json(R"({"command":"API.Necunoscut"})").status);
    EXPECT_EQ(200, json("{nu este json").status);

    // The user interface: the shell, its state, the pages' calls, and addresses without the secret.
    const std::string base = "/" + secret;
    EXPECT_EQ(200, page("GET", base + "/").status);
    const Reply state = page("GET", base + "/state");
    ASSERT_EQ(200, state.status) << state.body;
    EXPECT_EQ(200, page("POST", base + "/pane/" + std::to_string(0x51A7E) + "/1/call/getHostTheme", "{}").status);
    int palettes = 0;
    const auto windows = nlohmann::json::parse(state.body, nullptr, false);
    for (const auto& w : windows.value("windows", nlohmann::json::array()))
        for (const auto& item : w.value("items", nlohmann::json::array())) {
            if (item.value("kind", "") != "browser" || w.value("refId", 0) == 0x51A7E) continue;
            const std::string pane = base + "/pane/" + std::to_string(w.value("refId", 0)) + "/" +
                                     std::to_string(item.value("id", 0)) + "/call/";
            for (const char* call : {"getHostTheme", "getProjectInfo", "sendFeedback", "getSyncState", "nuExista"})
                EXPECT_NE(0, page("POST", pane + call, R"({"mesaj":"test","regula":"R1"})").status) << call;
            ++palettes;
        }
    EXPECT_GE(palettes, 1) << state.body;
    EXPECT_EQ(404, page("GET", "/state").status);
    EXPECT_EQ(404, page("GET", "/" + secret.substr(1) + "0/state").status);
    ASSERT_TRUE(host.hook("save")) << host.problem();
    EXPECT_EQ(0, host.interrupt()) << host.output();

    const std::string output = host.output();
    EXPECT_EQ(0u, occurrences(output, token)) << output;
    EXPECT_EQ(1u, occurrences(output, secret)) << output;
    EXPECT_NE(std::string::npos, output.find("user interface: http://127.0.0.1:" + wp + "/" + secret + "/\n")) << output;

    std::size_t files = 0, logBytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(data.path())) {
        if (!entry.is_regular_file() || entry.path().filename() == "host-output.txt") continue;
        ++files;
        const std::string bytes = readText(entry.path());
        if (entry.path().filename().string().starts_with("quorvia.log")) logBytes += bytes.size();
        EXPECT_EQ(0u, occurrences(bytes, token)) << entry.path();
        EXPECT_EQ(0u, occurrences(bytes, secret)) << entry.path();
    }
    EXPECT_GT(files, 2u);
    EXPECT_GT(logBytes, 0u) << "the session left no log lines to search";
    std::printf("searched the output (%zu bytes) and %zu files under the data root, the log %zu bytes of them\n",
                output.size(), files, logBytes);
}

}  // namespace
}  // namespace QV::Test::Load
