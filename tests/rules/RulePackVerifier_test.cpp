#include "rules/RulePackVerifier.hpp"

#include <gtest/gtest.h>

#include "core/Digest.hpp"
#include "rules/PackFixture.hpp"
#include "rules/RulePackLoader.hpp"
#include "rules/detail/ManifestSchema.hpp"
#include "support/CrossCheck.hpp"
#include "support/TestSupport.hpp"

namespace QV::Rules {
namespace {

using nlohmann::json;
using QV::Test::TempDir;

std::vector<std::uint8_t> fromHex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

TEST(RulePackVerifier, strictBase64) {
    struct Case {
        const char* text;
        std::optional<std::string> decoded;
    };
    const Case cases[] = {
        {"", std::string()},          {"TWFu", std::string("Man")}, {"TWE=", std::string("Ma")},
        {"TQ==", std::string("M")},   {"TWF", std::nullopt},        {"TQ=", std::nullopt},
        {"T===", std::nullopt},       {"TW=u", std::nullopt},       {"TW u", std::nullopt},
        {"TW\nu", std::nullopt},      {"TW-_", std::nullopt},       {"====", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = base64DecodeStrict(c.text);
        ASSERT_EQ(got.has_value(), c.decoded.has_value());
        if (got) {
            EXPECT_EQ(std::string(got->begin(), got->end()), *c.decoded);
        }
    }
}

TEST(RulePackVerifier, ed25519Rfc8032Vectors) {
    struct Vector {
        const char* publicKey;
        const char* message;
        const char* signature;
    };
    const Vector vectors[] = {
        {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
         "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
        {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
         "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
        {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
         "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.publicKey);
        const auto key = fromHex(v.publicKey);
        const auto msg = fromHex(v.message);
        auto sig = fromHex(v.signature);
        EXPECT_TRUE(Ed25519::verify(key, sig, msg));
        sig[10] ^= 1;
        EXPECT_FALSE(Ed25519::verify(key, sig, msg));
        sig[10] ^= 1;
        auto otherMsg = msg;
        otherMsg.push_back(0);
        EXPECT_FALSE(Ed25519::verify(key, sig, otherMsg));
        // Wrong lengths are refused without a check.
        EXPECT_FALSE(Ed25519::verify(std::span(key).first(31), sig, msg));
        EXPECT_FALSE(Ed25519::verify(key, std::span(sig).first(63), msg));
    }
}

TEST(RulePackVerifier, canonicalManifestIgnoresLayoutOrderAndSignatureOnly) {
    const std::string base = R"({"packId":"a","planType":"PUZ","packFormatVersion":1,"notes":"Ţară"})";
    const std::string canonical = RulePackVerifier::canonicalManifest(base);
    EXPECT_EQ(canonical, R"({"notes":"Ţară","packFormatVersion":1,"packId":"a","planType":"PUZ"})");
    const char* same[] = {
        "{\n  \"planType\": \"PUZ\",\n  \"packId\": \"a\",\n  \"packFormatVersion\": 1, \"notes\": \"\\u0162ar\\u0103\"\n}",
        R"({"packId":"a","planType":"PUZ","packFormatVersion":1,"notes":"Ţară","signature":"AAAA"})",
    };
    for (const char* text : same) EXPECT_EQ(RulePackVerifier::canonicalManifest(text), canonical) << text;
    EXPECT_NE(RulePackVerifier::canonicalManifest(R"({"packId":"b","planType":"PUZ","packFormatVersion":1,"notes":"Ţară"})"),
              canonical);
    EXPECT_EQ(RulePackVerifier::canonicalManifest("[1]"), "");
    EXPECT_EQ(RulePackVerifier::canonicalManifest("{"), "");
}

TEST(RulePackVerifier, signatureChecks) {
    const PackFx::TestKey key(7);
    const PackFx::TestKey otherKey(9);
    const json manifest = PackFx::minimalManifest();
    const std::string good = PackFx::signedManifest(manifest, key).dump();

    auto withSignature = [&](const json& signature) {
        json m = manifest;
        m["signature"] = signature;
        return m.dump();
    };
    json changed = json::parse(good);
    changed["templateVersion"] = "2.1";
    const std::string sig64 = json::parse(good)["signature"];
    const auto raw = *base64DecodeStrict(sig64);
    const std::vector<std::uint8_t> short63(raw.begin(), raw.end() - 1);
    std::vector<std::uint8_t> long65 = raw;
    long65.push_back(0);

    struct Case {
        const char* name;
        std::string text;
        const PackFx::TestKey* key;
        bool present;
        bool valid;
    };
    const Case cases[] = {
        {"signed", good, &key, true, true},
        {"signed, other key", good, &otherKey, true, false},
        {"value changed after signing", changed.dump(), &key, true, false},
        {"unsigned", manifest.dump(), &key, false, false},
        {"empty signature", withSignature(""), &key, false, false},
        {"not base64", withSignature("not base64!"), &key, true, false},
        {"63 bytes", withSignature(Core::base64Encode(short63)), &key, true, false},
        {"65 bytes", withSignature(Core::base64Encode(long65)), &key, true, false},
        {"a number", withSignature(12), &key, true, false},
        {"null", withSignature(nullptr), &key, true, false},
        {"not an object", "[]", &key, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SignatureCheck check = RulePackVerifier::checkSignature(c.text, c.key->publicKey);
        EXPECT_EQ(check.present, c.present);
        EXPECT_EQ(check.valid, c.valid);
    }
    // Re-indenting and reordering a signed manifest keeps it valid.
    EXPECT_TRUE(RulePackVerifier::checkSignature(json::parse(good).dump(4), key.publicKey).valid);
}

TEST(RulePackVerifier, verifyPolicyAndOrder) {
    const PackFx::TestKey key;
    TempDir tmp;
    struct Case {
        const char* name;
        json manifest;
        std::int32_t policy;
        std::string error;  // empty: loads
    };
    json badSig = PackFx::minimalManifest();
    badSig["signature"] = Core::base64Encode(std::vector<std::uint8_t>(64, 1));
    json badSchema = PackFx::minimalManifest();
    badSchema["channel"] = "beta";
    badSchema["signature"] = "!";
    const Case cases[] = {
        {"unsigned allowed", PackFx::minimalManifest(), 0, ""},
        {"unsigned required", PackFx::minimalManifest(), 1, "rule-pack is unsigned but a valid signature is required"},
        {"signed required", PackFx::signedManifest(PackFx::minimalManifest(), key), 1, ""},
        {"bad signature allowed", badSig, 0, "manifest signature invalid (tampered or wrong key)"},
        {"schema before signature", badSchema, 0, "manifest.json schema violation: "},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = tmp.path() / std::to_string(n++);
        PackFx::writePack(dir, c.manifest);
        auto pack = RulePackLoader::load(dir, key.trust(c.policy), {});
        if (c.error.empty()) {
            EXPECT_TRUE(pack.has_value()) << pack.error().message;
        } else {
            ASSERT_FALSE(pack.has_value());
            EXPECT_EQ(pack.error().code, Core::ErrorCode::Verification);
            EXPECT_EQ(pack.error().message.substr(0, c.error.size()), c.error);
            EXPECT_EQ(pack.error().where, "RulePackVerifier::verify");
        }
    }
}

TEST(RulePackVerifier, digestListLines) {
    const PackFx::TestKey key;
    TempDir tmp;
    const std::string vocab = R"([{"definitie":"ZF1"}])";
    const std::string vocabHex = Core::toHex(Core::sha256(std::string_view(vocab)));
    const std::string wrong(64, '0');
    std::string upper = vocabHex;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        const char* name;
        std::string lines;
        std::string mismatch;  // the payload named in the error; empty: passes
    };
    const Case cases[] = {
        {"text form", vocabHex + "  vocab/tipzona.json\n", ""},
        {"upper-case digest", upper + "  vocab/tipzona.json\n", ""},
        {"binary form, tab and CR", vocabHex + "\t*vocab/tipzona.json\r\n", ""},
        {"wrong digest", wrong + "  vocab/tipzona.json\n", "vocab/tipzona.json"},
        {"absent files and names outside the pack ignored", wrong + "  template.gpkg\n" + wrong + "  vocab/absent.json\n" +
                                                                wrong + "  ../0/vocab/tipzona.json\n",
         ""},
        {"a name written with ./ is the same file", wrong + "  ./vocab/tipzona.json\n", "./vocab/tipzona.json"},
        {"no separator, no name, empty lines", "\n" + wrong + "\n" + wrong + "  \n", ""},
        {"leading blank: empty digest", "  vocab/tipzona.json\n", "vocab/tipzona.json"},
        {"second line for the same payload", vocabHex + "  vocab/tipzona.json\n" + wrong + "  vocab/tipzona.json\n",
         "vocab/tipzona.json"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = tmp.path() / std::to_string(n++);
        PackFx::writePack(dir, PackFx::minimalManifest());
        PackFx::put(dir / "vocab" / "tipzona.json", vocab);
        PackFx::put(dir / "manifest.sha256", c.lines);
        auto pack = RulePackLoader::load(dir, key.trust(), {});
        if (c.mismatch.empty()) {
            EXPECT_TRUE(pack.has_value()) << pack.error().message;
        } else {
            ASSERT_FALSE(pack.has_value());
            EXPECT_EQ(pack.error().message,
                      "payload sha256 mismatch for '" + c.mismatch + "' (tampered or stale rule-pack)");
        }
    }
}

TEST(RulePackVerifier, vocabularyPayloads) {
    const json payload = json::parse(R"([
        {"definitie": "ZF1", "definite_lung": "Zona functionala"},
        7,
        {"definite_lung": "fara cod"},
        {"definitie": ""},
        {"definitie": 12},
        {"definitie": "ZF2", "definite_lung": null},
        {"definitie": "ZF3", "definitie_alternativa": "Alt"},
        {"definitie": "ZF1"}
    ])");
    const auto vocabulary = VocabReader::parseVocabulary(payload);
    ASSERT_TRUE(vocabulary.has_value());
    ASSERT_EQ(vocabulary->size(), 3u);
    EXPECT_EQ((*vocabulary)[0].definitie, "ZF1");
    EXPECT_EQ((*vocabulary)[0].definite_lung, "Zona functionala");
    EXPECT_EQ((*vocabulary)[1].definitie_alternativa, "Alt");
    EXPECT_EQ((*vocabulary)[2].definitie, "ZF1");  // duplicates kept

    const auto notArray = VocabReader::parseVocabulary(json::object());
    ASSERT_FALSE(notArray.has_value());
    EXPECT_EQ(notArray.error().code, Core::ErrorCode::Verification);
    EXPECT_EQ(notArray.error().message, "vocabulary payload must be a JSON array");
    EXPECT_EQ(notArray.error().where, "VocabReader::parseVocabulary");
}

// Manifests and whether they satisfy the schema; the same table is put to Python's jsonschema.
const std::pair<const char*, bool> kSchemaCases[] = {
    {R"({"packFormatVersion":1,"packId":"a","planType":"PUZ"})", true},
    {R"({"packFormatVersion":1.0,"packId":"a","planType":"PUG"})", true},
    {R"({"packFormatVersion":0,"packId":"a","planType":"PUZ"})", false},
    {R"({"packFormatVersion":1.5,"packId":"a","planType":"PUZ"})", false},
    {R"({"packFormatVersion":"1","packId":"a","planType":"PUZ"})", false},
    {R"({"packId":"a","planType":"PUZ"})", false},
    {R"({"packFormatVersion":1,"packId":"","planType":"PUZ"})", false},
    {R"({"packFormatVersion":1,"packId":"a","planType":"puz"})", false},
    {R"({"packFormatVersion":1,"packId":"a","planType":"PATJ","validatorLine":"kit","channel":""})", true},
    {R"({"packFormatVersion":1,"packId":"a","planType":"PUD","validatorLine":"beta"})", false},
    {R"({"packFormatVersion":1,"packId":"a","planType":"PUD","channel":"advisory","unknown":[1,2]})", true},
    {R"({"packFormatVersion":1,"packId":"a","planType":"PUD","valoareRegulaShapeVersion":-1})", false},
    {R"({"packFormatVersion":1,"packId":"a","planType":"PUD","inlocuieste":["x","y"]})", true},
    {R"({"packFormatVersion":1,"packId":"a","planType":"PUD","inlocuieste":["x",3]})", false},
    {R"({"packFormatVersion":1,"packId":"a","planType":"PUD","parserHints":[]})", false},
    {R"({"packFormatVersion":1,"packId":"a","planType":"PUD","signature":5})", false},
    {R"({"packFormatVersion":1,"packId":"a","planType":"PUD","kitVersion":null})", false},
    {R"([{"packFormatVersion":1,"packId":"a","planType":"PUD"}])", false},
};

TEST(RulePackVerifier, schemaVerdicts) {
    for (const auto& [text, ok] : kSchemaCases) {
        SCOPED_TRACE(text);
        const auto st = RulePackVerifier::checkSchema(text);
        EXPECT_EQ(st.has_value(), ok);
        if (!st) {
            EXPECT_EQ(st.error().code, Core::ErrorCode::Verification);
            const std::string& msg = st.error().message;
            EXPECT_EQ(msg.rfind("manifest.json schema violation: At ", 0), 0u) << msg;
            EXPECT_EQ(msg.back(), '\n');
        }
    }
    const auto invalid = RulePackVerifier::checkSchema("{nope");
    ASSERT_FALSE(invalid.has_value());
    EXPECT_EQ(invalid.error().code, Core::ErrorCode::Parse);
    EXPECT_EQ(invalid.error().message, "manifest.json is not valid JSON");
    EXPECT_TRUE(RulePackVerifier::checkSchema("").has_value());
    // The message points at the offending member and shows its value.
    const auto enumFail = RulePackVerifier::checkSchema(R"({"packFormatVersion":1,"packId":"a","planType":"puz"})");
    EXPECT_NE(enumFail.error().message.find("At /planType of \"puz\" - "), std::string::npos)
        << enumFail.error().message;
}

TEST(RulePackVerifier, schemaVerdictsAgreeWithPythonJsonschema) {
    TempDir tmp;
    json table = json::array();
    for (const auto& [text, ok] : kSchemaCases) table.push_back(json::parse(text));
    PackFx::put(tmp.path() / "schema.json", detail::manifestSchemaText());
    PackFx::put(tmp.path() / "cases.json", table.dump());
    QV_NEEDS(QV::Test::missingPython("jsonschema"));
    std::string out;
    const std::string cmd = QV::Test::systemPython() +
                            " -c 'import json,sys,jsonschema; s=json.load(open(sys.argv[1])); "
                            "jsonschema.Draft7Validator.check_schema(s); v=jsonschema.Draft7Validator(s); "
                            "print(\"\".join(\"1\" if v.is_valid(m) else \"0\" for m in json.load(open(sys.argv[2]))))' " +
                            (tmp.path() / "schema.json").string() + " " + (tmp.path() / "cases.json").string();
    ASSERT_EQ(QV::Test::runCommand(cmd, &out), 0) << out;
    std::string ours;
    for (const auto& [text, ok] : kSchemaCases) ours += RulePackVerifier::checkSchema(text) ? '1' : '0';
    EXPECT_EQ(out.substr(0, out.find('\n')), ours);
}

TEST(RulePackVerifier, canonicalTextEqualsPythonJsonDumps) {
    const char* manifests[] = {
        R"({"packId":"demo","planType":"PUZ","packFormatVersion":1,"signature":"x"})",
        R"({"z":{"b":[1,2,{"d":null,"c":true}],"a":"Şoseaua Ţării – „x”"},"A":-3,"é":"\u00e9","m":2.5})",
        R"({"notes":"tab\there \"quoted\" back\\slash \u0001","inlocuieste":[],"payloads":{}})",
    };
    TempDir tmp;
    QV_NEEDS(QV::Test::missingPython(""));
    for (const char* text : manifests) {
        SCOPED_TRACE(text);
        PackFx::put(tmp.path() / "m.json", text);
        std::string out;
        const std::string cmd = QV::Test::systemPython() +
                                " -c 'import json,sys; m=json.load(open(sys.argv[1],encoding=\"utf-8\")); "
                                "m.pop(\"signature\",None); "
                                "sys.stdout.buffer.write(json.dumps(m,sort_keys=True,separators=(\",\",\":\"),"
                                "ensure_ascii=False).encode(\"utf-8\"))' " +
                                (tmp.path() / "m.json").string();
        ASSERT_EQ(QV::Test::runCommand(cmd, &out), 0);
        EXPECT_EQ(RulePackVerifier::canonicalManifest(text), out);
    }
}

TEST(RulePackVerifier, opensslSignaturesVerify) {
    TempDir tmp;
    const std::string key = (tmp.path() / "key.pem").string();
    const std::string canonical = RulePackVerifier::canonicalManifest(PackFx::minimalManifest().dump());
    PackFx::put(tmp.path() / "canonical.json", canonical);
    QV_NEEDS(QV::Test::missingProgram("openssl"));
    ASSERT_EQ(QV::Test::runCommand("openssl genpkey -algorithm ed25519 -out " + key), 0);
    ASSERT_EQ(QV::Test::runCommand("openssl pkey -in " + key + " -pubout -outform DER -out " +
                                   (tmp.path() / "pub.der").string()),
              0);
    ASSERT_EQ(QV::Test::runCommand("openssl pkeyutl -sign -rawin -inkey " + key + " -in " +
                                   (tmp.path() / "canonical.json").string() + " -out " +
                                   (tmp.path() / "sig.bin").string()),
              0);
    const auto der = QV::Test::readFile(tmp.path() / "pub.der");
    ASSERT_EQ(der.size(), 44u);
    std::array<std::uint8_t, 32> publicKey{};
    std::copy(der.end() - 32, der.end(), publicKey.begin());
    const auto sig = QV::Test::readFile(tmp.path() / "sig.bin");
    json manifest = PackFx::minimalManifest();
    manifest["signature"] = Core::base64Encode(std::vector<std::uint8_t>(sig.begin(), sig.end()));
    EXPECT_TRUE(RulePackVerifier::checkSignature(manifest.dump(2), publicKey).valid);
    manifest["kitVersion"] = "3.1.1";
    EXPECT_FALSE(RulePackVerifier::checkSignature(manifest.dump(), publicKey).valid);
}

}  // namespace
}  // namespace QV::Rules

namespace QV::Rules {
namespace {

// Digest lists as sha256sum writes them, in its text and its binary form, are read; a one-byte
// change of a listed payload then fails the pack.
TEST(RulePackVerifier, digestListsWrittenBySha256sum) {
    const PackFx::TestKey key;
    QV::Test::TempDir tmp;
    QV_NEEDS(QV::Test::missingProgram("sha256sum"));
    for (const char* mode : {"", "-b"}) {
        SCOPED_TRACE(mode);
        const auto dir = tmp.path() / (std::string("p") + mode);
        PackFx::writePack(dir, PackFx::minimalManifest(), R"([{"numar_regula":"1","tip_regula_id":20}])");
        PackFx::put(dir / "vocab" / "tipzona.json", R"([{"definitie":"ZF"}])");
        ASSERT_EQ(QV::Test::runCommand("cd '" + dir.string() + "' && sha256sum " + mode +
                                       " manifest.json reguli_date_gpkg.json vocab/tipzona.json > manifest.sha256"),
                  0);
        EXPECT_TRUE(RulePackLoader::load(dir, key.trust(), {}).has_value());
        PackFx::put(dir / "vocab" / "tipzona.json", R"([{"definitie":"ZG"}])");
        auto changed = RulePackLoader::load(dir, key.trust(), {});
        ASSERT_FALSE(changed.has_value());
        EXPECT_EQ(changed.error().message, "payload sha256 mismatch for 'vocab/tipzona.json' (tampered or stale rule-pack)");
    }
}

}  // namespace
}  // namespace QV::Rules
