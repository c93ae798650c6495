// The page call path against Debian's own Python: the same argument texts parsed by `json.loads`
// and the replies written by `json.dumps(sort_keys=True, separators=(",", ":"), ensure_ascii=False)`
// must give the same bytes, and a text Python refuses must never reach the handler.

#include <sstream>
#include <string>
#include <vector>

#include "PaneFixture.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::AcBridge::detail {
namespace {

using nlohmann::json;

constexpr const char* kReferenceScript = R"PY(
import json, sys

def refuse(constant):
    raise ValueError(constant)

def dumps(value):
    return json.dumps(value, sort_keys=True, separators=(",", ":"), ensure_ascii=False)

malformed = dumps({"ok": False, "error": {"code": "E_BAD_REQUEST", "message": "malformed JSON argument"}})
with open(sys.argv[1]) as cases:
    for line in cases:
        raw = bytes.fromhex(line.strip())
        try:
            text = raw.decode("utf-8")
            argument = {} if text == "" else json.loads(text, parse_constant=refuse)
            reply = dumps({"ok": True, "data": argument})
        except ValueError:
            reply = malformed
        sys.stdout.buffer.write(reply.encode("utf-8") + b"\n")
)PY";

// Reals of 16 integer digits are left out: the JSON library writes them with an exponent
// (1e+15), Python only from 17 digits on (1000000000000000.0); the values are the same.
// Integers stay within 64 bits, where the JSON library keeps them exact.
const std::vector<std::string> kArgumentTexts = {
    "",
    "{}",
    "null",
    "true",
    "[false,null,[],{}]",
    "\"Timișoara, Piața Unirii\"",
    "\"ăâîșțĂÂÎȘȚ şţŞŢ\"",
    "\"\\u0219\\u021b \\u0103\\u00ee\"",
    "\"tab\\t nl\\n cr\\r ff\\f bs\\b q\\\" sl\\\\ solidus\\/ ctl\\u0001\\u001f del\x7f\"",
    "\"\\u2028\\u2029 \\ud83c\\udfe0 🏠\"",
    R"({"ș":1,"z":2,"Z":3,"a":{"ț":[],"b":{}},"A":"Ă"})",
    R"({"a":1,"a":2})",
    "  [0,-0,42,-9223372036854775808,18446744073709551615]  ",
    "[0.1,-0.0,1.5e3,1E-7,2.5,123456789.123456789,1e16,1e300,5e-324,0.0001]",
    R"({"zona":{"cod":"L1a","pot":35.5,"cut":1.2,"regim":"P+2E","uat":"Sfântu Gheorghe"}})",
    "[1] x",
    "{}{}",
    "{} // comentariu",
    "/* comentariu */ {}",
    "   ",
    "\xEF\xBB\xBF{}",
    "\"\xFF\"",
    "\"\xC8\"",
    "01",
    "[1,]",
    "{'a':1}",
    "tru",
    "\"\t\"",
    "Infinity",
    "NaN",
    "-",
    ".5",
    "+1",
};

class BrowserPanePython : public PaneTest::PaneFixture {};

TEST_F(BrowserPanePython, pageRepliesMatchPythonByteForByte) {
    const std::string python = QV::Test::systemPython();
    QV_NEEDS(::QV::Test::missingPython(""));

    QV::Test::TempDir dir;
    std::string hexLines;
    for (const auto& text : kArgumentTexts)
        hexLines += QV::Test::hex(std::vector<unsigned char>(text.begin(), text.end())) + "\n";
    QV::Test::writeFile(dir / "cases.txt", hexLines);
    QV::Test::writeFile(dir / "reference.py", kReferenceScript);

    std::string out;
    ASSERT_EQ(0, QV::Test::runCommand(python + " '" + (dir / "reference.py").string() + "' '" +
                                          (dir / "cases.txt").string() + "'",
                                      &out));
    std::vector<std::string> expected;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) expected.push_back(line);
    ASSERT_EQ(kArgumentTexts.size(), expected.size());

    int calls = 0;
    const EndpointHandler echo = [&calls](const json& argument) {
        ++calls;
        return json{{"ok", true}, {"data", argument}};
    };
    BrowserPaneImpl pane(host.windows(), ref, PaneTest::kBrowserItem);
    pane.registerEndpoint("ecou", echo);
    pane.commitBridge();
    for (std::size_t i = 0; i < kArgumentTexts.size(); ++i) {
        SCOPED_TRACE(kArgumentTexts[i]);
        const int before = calls;
        auto reply = callFromPage("ecou", kArgumentTexts[i]);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(expected[i], *reply);
        const bool refused = expected[i] == PaneTest::kMalformed;
        EXPECT_EQ(refused ? before : before + 1, calls);
    }
}

}  // namespace
}  // namespace QV::AcBridge::detail
