#pragma once
// Rule packs written into a temporary folder for the tests, signed with a key of the test's own.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "rules/RuleRecord.hpp"

namespace QV::Rules::PackFx {

// An Ed25519 key pair made from a fixed seed (so a failure can be replayed).
struct TestKey {
    explicit TestKey(std::uint8_t seedByte = 7);
    std::array<std::uint8_t, 32> publicKey{};
    std::array<std::uint8_t, 64> secretKey{};
    VerifyOptions trust(std::int32_t requireSignature = 0) const;
};

// The manifest with a "signature" over its canonical text.
nlohmann::json signedManifest(nlohmann::json manifest, const TestKey& key);

// A manifest with the three required members and a few optional ones.
nlohmann::json minimalManifest(const std::string& packId = "demo-puz");

// Writes a pack folder: "manifest.json" (compact text) and "reguli_date_gpkg.json".
void writePack(const std::filesystem::path& dir, const nlohmann::json& manifest,
               const std::string& rulesText = "[]");

// Writes text to a file, making its folder.
void put(const std::filesystem::path& file, const std::string& text);

// "hex  name" lines for the named files of the folder, as sha256sum writes them.
std::string sha256Lines(const std::filesystem::path& dir, const std::vector<std::string>& names);

}  // namespace QV::Rules::PackFx
