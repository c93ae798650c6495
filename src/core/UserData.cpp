#include "core/UserData.hpp"

#include <nlohmann/json.hpp>

#include "core/AttrsJson.hpp"
#include "core/Cbor.hpp"

namespace QV::Core {

namespace {

// Keys in ascending byte order: the stored records are compared as bytes.
constexpr std::string_view kAttributes = "attributes";
constexpr std::string_view kContentHash = "contentHash";
constexpr std::string_view kFeatureUuid = "featureUuid";
constexpr std::string_view kGeneration = "generation";
constexpr std::string_view kRulepack = "lastValidatedRulepackId";
constexpr std::string_view kSchemaLayer = "schemaLayerId";
constexpr std::string_view kVersion = "udVersion";

}  // namespace

Error UserDataCodec::decodeError(std::string message) {
    return Error(ErrorCode::Parse, std::move(message), "UserDataCodec::decode");
}

std::vector<std::uint8_t> UserDataCodec::encode(const UserData& record) {
    Cbor::Writer w;
    w.beginMap(7);
    w.writeText(kAttributes);
    w.writeText(Model::attrsToJson(record.attributes));
    w.writeText(kContentHash);
    w.writeBytes(record.contentHash);
    w.writeText(kFeatureUuid);
    w.writeBytes(record.featureUuid.bytes());
    w.writeText(kGeneration);
    w.writeUInt(record.generation);
    w.writeText(kRulepack);
    w.writeText(record.lastValidatedRulepackId);
    w.writeText(kSchemaLayer);
    w.writeText(record.schemaLayerId);
    w.writeText(kVersion);
    w.writeUInt(record.udVersion);
    return w.take();
}

Result<UserData> UserDataCodec::decode(std::span<const std::uint8_t> bytes) {
    Cbor::Reader r(bytes);
    auto pairs = r.expectMap();
    if (!pairs) return std::unexpected(std::move(pairs.error()));

    UserData out;
    for (std::uint64_t i = 0; i < *pairs; ++i) {
        auto key = r.readText();
        if (!key) return std::unexpected(std::move(key.error()));

        if (*key == kAttributes) {
            auto text = r.readText();
            if (!text) return std::unexpected(std::move(text.error()));
            // Text that is not a JSON object leaves the attributes empty, without an error.
            auto parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
            out.attributes = Model::attrsFromJson(parsed);
        } else if (*key == kVersion) {
            auto v = r.readUInt();
            if (!v) return std::unexpected(std::move(v.error()));
            out.udVersion = static_cast<std::uint16_t>(*v & 0xFFFF);
        } else if (*key == kFeatureUuid) {
            auto b = r.readBytes();
            if (!b) return std::unexpected(std::move(b.error()));
            if (b->size() != 16) return std::unexpected(decodeError("featureUuid must be 16 bytes"));
            out.featureUuid = Uuid::fromBytes(std::span<const std::uint8_t, 16>(b->data(), 16));
        } else if (*key == kSchemaLayer) {
            auto t = r.readText();
            if (!t) return std::unexpected(std::move(t.error()));
            out.schemaLayerId = std::move(*t);
        } else if (*key == kGeneration) {
            auto v = r.readUInt();
            if (!v) return std::unexpected(std::move(v.error()));
            out.generation = *v;
        } else if (*key == kContentHash) {
            auto b = r.readBytes();
            if (!b) return std::unexpected(std::move(b.error()));
            if (b->size() != 32) return std::unexpected(decodeError("contentHash must be 32 bytes"));
            std::copy(b->begin(), b->end(), out.contentHash.begin());
        } else if (*key == kRulepack) {
            auto t = r.readText();
            if (!t) return std::unexpected(std::move(t.error()));
            out.lastValidatedRulepackId = std::move(*t);
        } else {
            auto s = r.skip();
            if (!s) return std::unexpected(std::move(s.error()));
        }
    }
    return out;
}

}  // namespace QV::Core
