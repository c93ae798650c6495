#include "rules/PackFixture.hpp"

#include <fstream>

#include <sodium.h>

#include "core/Digest.hpp"
#include "rules/RulePackVerifier.hpp"
#include "support/TestSupport.hpp"

namespace QV::Rules::PackFx {

TestKey::TestKey(std::uint8_t seedByte) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    std::array<std::uint8_t, 32> seed{};
    seed.fill(seedByte);
    crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), seed.data());
}

VerifyOptions TestKey::trust(std::int32_t requireSignature) const {
    VerifyOptions o;
    o.requireSignature = requireSignature;
    o.trustedKey = publicKey;
    return o;
}

nlohmann::json signedManifest(nlohmann::json manifest, const TestKey& key) {
    manifest.erase("signature");
    const std::string canonical = RulePackVerifier::canonicalManifest(manifest.dump());
    std::array<std::uint8_t, 64> sig{};
    crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const std::uint8_t*>(canonical.data()),
                         canonical.size(), key.secretKey.data());
    manifest["signature"] = Core::base64Encode(sig);
    return manifest;
}

nlohmann::json minimalManifest(const std::string& packId) {
    return {{"packFormatVersion", 1}, {"packId", packId}, {"planType", "PUZ"},
            {"validatorLine", "kit"}, {"kitVersion", "3.1.0"}, {"templateVersion", "2.0"}};
}

void put(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    QV::Test::writeFile(file, text);
}

void writePack(const std::filesystem::path& dir, const nlohmann::json& manifest, const std::string& rulesText) {
    put(dir / "manifest.json", manifest.dump());
    put(dir / "reguli_date_gpkg.json", rulesText);
}

std::string sha256Lines(const std::filesystem::path& dir, const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) {
        const std::string text = QV::Test::readText(dir / name);
        out += Core::toHex(Core::sha256(std::string_view(text))) + "  " + name + "\n";
    }
    return out;
}

}  // namespace QV::Rules::PackFx
