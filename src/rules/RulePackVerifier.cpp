#include "rules/RulePackVerifier.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include <sodium.h>

#include "core/Digest.hpp"
#include "rules/PackResolver.hpp"
#include "rules/RulePack.hpp"
#include "rules/detail/ManifestSchema.hpp"

namespace QV::Rules {

namespace {

constexpr const char* kWhere = "RulePackVerifier::verify";

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> base64DecodeStrict(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int bitCount = 0;
    int padding = 0;
    for (const char c : text) {
        if (c == '=') {
            if (++padding > 2) return std::nullopt;
            continue;
        }
        const int v = base64Value(c);
        if (v < 0 || padding > 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            out.push_back(static_cast<std::uint8_t>((bits >> bitCount) & 0xFF));
        }
    }
    return out;
}

std::string digestHex(std::span<const std::uint8_t, 32> digest) { return Core::toHex(digest); }

bool Ed25519::verify(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> signature,
                     std::span<const std::uint8_t> message) {
    if (publicKey.size() != crypto_sign_ed25519_PUBLICKEYBYTES || signature.size() != crypto_sign_ed25519_BYTES)
        return false;
    static const bool ready = sodium_init() >= 0;
    if (!ready) return false;
    return crypto_sign_ed25519_verify_detached(signature.data(), message.data(), message.size(), publicKey.data()) == 0;
}

VerifyOptions builtInVerifyOptions() {
    VerifyOptions options;
    options.requireSignature = 0;
    options.trustedKey = builtInTrustedKey();
    return options;
}

std::string RulePackVerifier::canonicalManifest(std::string_view manifestText) {
    nlohmann::json manifest = nlohmann::json::parse(manifestText, nullptr, false);
    if (!manifest.is_object()) return {};
    manifest.erase("signature");
    try {
        return manifest.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return {};  // invalid UTF-8: nothing can have been signed over it
    }
}

SignatureCheck RulePackVerifier::checkSignature(std::string_view manifestText, std::span<const std::uint8_t> publicKey) {
    const nlohmann::json manifest = nlohmann::json::parse(manifestText, nullptr, false);
    if (!manifest.is_object()) return {};
    const auto it = manifest.find("signature");
    if (it == manifest.end()) return {};
    if (!it->is_string()) return {true, false};
    const std::string& text = it->get_ref<const std::string&>();
    if (text.empty()) return {};
    const auto signature = base64DecodeStrict(text);
    if (!signature || signature->size() != 64) return {true, false};
    const std::string canonical = canonicalManifest(manifestText);
    if (canonical.empty()) return {true, false};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(canonical.data());
    return {true, Ed25519::verify(publicKey, *signature, std::span<const std::uint8_t>(bytes, canonical.size()))};
}

Core::Status RulePackVerifier::checkSchema(std::string_view manifestText) {
    if (manifestText.empty()) return {};
    const nlohmann::json manifest = nlohmann::json::parse(manifestText, nullptr, false);
    if (manifest.is_discarded()) return Core::fail(Core::ErrorCode::Parse, "manifest.json is not valid JSON", kWhere);
    try {
        if (auto violation = detail::manifestSchemaViolation(manifest))
            return Core::fail(Core::ErrorCode::Verification, "manifest.json schema violation: " + *violation, kWhere);
    } catch (const std::exception& e) {
        return Core::fail(Core::ErrorCode::Verification, std::string("manifest.json schema violation: ") + e.what(),
                          kWhere);
    }
    return {};
}

namespace {

namespace fs = std::filesystem;

// The digests of the files read from the disk for one verification, each file read once.
class DigestsOnDisk {
public:
    explicit DigestsOnDisk(const RulePack& pack) : pack_(pack) {}

    // The digest of a pack-relative name: the text the loader read when it read one, else the
    // file's bytes. Nothing when the name leaves the pack or names no regular file (a file that is
    // not there is not used); "" when the file cannot be read.
    std::optional<std::string> of(std::string_view name) {
        if (const std::string& text = pack_.fileText(name); !text.empty()) return digestHex(Core::sha256(std::string_view(text)));
        const fs::path relative = fs::path(std::string(name)).lexically_normal();
        if (relative.empty() || !relative.is_relative() || *relative.begin() == "..") return std::nullopt;
        const std::string key = relative.generic_string();
        if (const std::string& text = pack_.fileText(key); !text.empty()) return digestHex(Core::sha256(std::string_view(text)));
        if (auto it = read_.find(key); it != read_.end()) return it->second;
        std::error_code ec;
        if (!fs::is_regular_file(pack_.packDir() / relative, ec) || ec) return std::nullopt;
        return read_.emplace(key, fileSha256Hex(pack_.packDir() / relative)).first->second;
    }

private:
    const RulePack& pack_;
    std::map<std::string, std::string> read_;
};

std::string lowerHex(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

Core::Status checkListedDigests(const RulePack& pack, DigestsOnDisk& digests) {
    std::ifstream in(pack.packDir() / "manifest.sha256", std::ios::binary);
    if (!in) return {};
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::size_t sep = line.find_first_of(" \t");
        if (sep == std::string::npos) continue;
        const std::string digest = lowerHex(line.substr(0, sep));
        const std::size_t nameStart = line.find_first_not_of(" \t*", sep);
        if (nameStart == std::string::npos) continue;
        const std::string name = line.substr(nameStart);
        const auto actual = digests.of(name);
        if (!actual) continue;
        if (*actual != digest)
            return Core::fail(Core::ErrorCode::Verification,
                              "payload sha256 mismatch for '" + name + "' (tampered or stale rule-pack)", kWhere);
    }
    return {};
}

// The manifest's own word on the template: "templateSha256", when the pack has the template.
Core::Status checkTemplateDigest(const RulePack& pack, DigestsOnDisk& digests) {
    if (pack.templateSha256.empty()) return {};
    const auto actual = digests.of("template.gpkg");
    if (!actual) return {};
    if (*actual != lowerHex(pack.templateSha256))
        return Core::fail(Core::ErrorCode::Verification,
                          "template sha256 mismatch for 'template.gpkg' (tampered or stale rule-pack)", kWhere);
    return {};
}

}  // namespace

Core::Status RulePackVerifier::checkDigests(const RulePack& pack) {
    DigestsOnDisk digests(pack);
    if (auto listed = checkListedDigests(pack, digests); !listed) return listed;
    return checkTemplateDigest(pack, digests);
}

Core::Status RulePackVerifier::verify(const RulePack& pack, const VerifyOptions& options) {
    if (auto schema = checkSchema(pack.fileText("manifest.json")); !schema) return schema;
    const SignatureCheck signature = checkSignature(pack.fileText("manifest.json"), options.trustedKey);
    if (signature.present && !signature.valid)
        return Core::fail(Core::ErrorCode::Verification, "manifest signature invalid (tampered or wrong key)", kWhere);
    if (!signature.present && options.requireSignature == 1)
        return Core::fail(Core::ErrorCode::Verification, "rule-pack is unsigned but a valid signature is required",
                          kWhere);
    return checkDigests(pack);
}

Core::Result<Vocabulary> VocabReader::parseVocabulary(const nlohmann::json& payload) {
    if (!payload.is_array())
        return Core::fail(Core::ErrorCode::Verification, "vocabulary payload must be a JSON array",
                          "VocabReader::parseVocabulary");
    Vocabulary entries;
    for (const auto& item : payload) {
        if (!item.is_object()) continue;
        // A member of another type makes the item unusable; it is left out like an item without a code.
        auto text = [&item](const char* key, std::string& out) {
            const auto it = item.find(key);
            if (it == item.end()) return true;
            if (!it->is_string()) return false;
            out = it->get<std::string>();
            return true;
        };
        VocabEntry entry;
        if (!text("definitie", entry.definitie) || entry.definitie.empty()) continue;
        if (!text("definite_lung", entry.definite_lung) || !text("definitie_alternativa", entry.definitie_alternativa))
            continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace QV::Rules
