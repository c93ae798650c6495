#pragma once
// Proves a loaded pack before it is used: the manifest has the expected shape, its signature (when
// it carries one) was made over this very manifest with the trusted key, and every payload listed
// in "manifest.sha256" is unchanged. Works on the texts the loader read, not on the disk as it is
// afterwards (the template, which the loader does not read, is read for its digest). Stateless;
// any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.hpp"
#include "rules/RuleRecord.hpp"

namespace QV::Rules {

class RulePack;

struct SignatureCheck {
    bool present = false;  // the manifest is an object with a non-empty "signature" member
    bool valid = false;    // the signature verified; implies present
};

class RulePackVerifier {
public:
    // Schema, then signature, then digests; the first failure (context "RulePackVerifier::verify").
    static Core::Status verify(const RulePack& pack, const VerifyOptions& options);

    // Code 7 "manifest.json is not valid JSON"; code 13 "manifest.json schema violation: " and the
    // validator's text ("At <pointer> of <value> - <reason>\n"). An empty text passes.
    static Core::Status checkSchema(std::string_view manifestText);
    // A "signature" member that is not a text counts as present and invalid.
    static SignatureCheck checkSignature(std::string_view manifestText, std::span<const std::uint8_t> publicKey);
    // The signed text: the manifest without its top-level "signature", compact, keys in byte order,
    // UTF-8 unescaped. Empty when the text is no JSON object or holds invalid UTF-8.
    static std::string canonicalManifest(std::string_view manifestText);
    // Code 13 "payload sha256 mismatch for '<name>' (tampered or stale rule-pack)" for the first
    // listed payload whose digest differs (digest list lines as sha256sum writes them): the text the
    // loader read, or for a file it did not read (the template) the file in the pack folder; a name
    // that leaves the folder or a file that is not there is not checked, being never used. Then
    // code 13 "template sha256 mismatch for 'template.gpkg' (tampered or stale rule-pack)" when the
    // manifest's "templateSha256" is set and the pack's template differs from it.
    static Core::Status checkDigests(const RulePack& pack);
};

// Standard alphabet with '=' padding; the length a multiple of 4, nothing after padding, no blanks.
std::optional<std::vector<std::uint8_t>> base64DecodeStrict(std::string_view text);
// 64 lower-case hexadecimal digits.
std::string digestHex(std::span<const std::uint8_t, 32> digest);

namespace Ed25519 {
// False unless the key has 32 bytes, the signature 64 and the signature verifies (RFC 8032).
bool verify(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> signature,
            std::span<const std::uint8_t> message);
}  // namespace Ed25519

// The built-in trusted public key of the publisher of our packs (a build setting).
const std::array<std::uint8_t, 32>& builtInTrustedKey();
// What both pack loaders pass: unsigned packs allowed, the built-in key.
VerifyOptions builtInVerifyOptions();

class VocabReader {
public:
    // Code 13 "vocabulary payload must be a JSON array" (context "VocabReader::parseVocabulary")
    // for anything but an array. Items that are no object, have an empty or non-text "definitie",
    // or hold a non-text long or alternative wording are skipped.
    static Core::Result<Vocabulary> parseVocabulary(const nlohmann::json& payload);
};

}  // namespace QV::Rules
