// The journal rows and payloads of the sync flush.

#include <ctime>

#include <nlohmann/json.hpp>

#include "addon/features/SyncCoordinator.hpp"
#include "core/Cbor.hpp"
#include "import/GpkgGeometryBlob.hpp"
#include "store/AuthorIdentity.hpp"
#include "store/FeatureHash.hpp"

namespace QV::Addon::Svc::SyncJournal {

namespace {

using Core::Model::AttributeValue;

void writeValue(Cbor::Writer& w, const AttributeValue& value) {
    std::visit(
        [&w](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) w.writeNull();
            else if constexpr (std::is_same_v<T, std::string>) w.writeText(v);
            else if constexpr (std::is_same_v<T, std::int64_t>) w.writeInt(v);
            else if constexpr (std::is_same_v<T, double>) w.writeDouble(v);
            else if constexpr (std::is_same_v<T, bool>) w.writeBool(v);
            else w.writeText(Store::FeatureHash::dateText(v));
        },
        value);
}

void writeJson(Cbor::Writer& w, const nlohmann::json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::object:
        w.beginMap(j.size());
        for (const auto& [key, value] : j.items()) {
            w.writeText(key);
            writeJson(w, value);
        }
        break;
    case nlohmann::json::value_t::array:
        w.beginArray(j.size());
        for (const auto& value : j) writeJson(w, value);
        break;
    case nlohmann::json::value_t::string: w.writeText(j.get_ref<const std::string&>()); break;
    case nlohmann::json::value_t::boolean: w.writeBool(j.get<bool>()); break;
    case nlohmann::json::value_t::number_integer: w.writeInt(j.get<std::int64_t>()); break;
    case nlohmann::json::value_t::number_unsigned: w.writeUInt(j.get<std::uint64_t>()); break;
    case nlohmann::json::value_t::number_float: w.writeDouble(j.get<double>()); break;
    default: w.writeNull(); break;
    }
}

void writeTail(Cbor::Writer& w, std::string_view layer, std::string_view cause,
               const std::array<std::uint8_t, 32>& contentHash, std::uint64_t generation) {
    w.writeText("layer");
    w.writeText(layer);
    w.writeText("meta");
    w.beginMap(3);
    w.writeText("cause");
    w.writeText(cause);
    w.writeText("contentHash");
    w.writeBytes(contentHash);
    w.writeText("gen");
    w.writeUInt(generation);
    w.writeText("v");
    w.writeUInt(1);
}

Core::Error facetError(std::string_view facet) {
    return Core::Error(Core::ErrorCode::Parse, "orphan row facet unreadable: " + std::string(facet),
                       "SyncCoordinator::makeOrphanJournalEntry");
}

}  // namespace

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::vector<std::uint8_t> payloadOf(const Core::Model::AttributeMap& attributes, std::string_view layer,
                                    std::string_view cause, const std::array<std::uint8_t, 32>& contentHash,
                                    std::uint64_t generation) {
    Cbor::Writer w;
    w.beginMap(4);
    w.writeText("attrs");
    w.beginMap(attributes.size());
    for (const auto& [name, value] : attributes) {
        w.writeText(name);
        writeValue(w, value);
    }
    writeTail(w, layer, cause, contentHash, generation);
    return w.take();
}

Core::Result<Store::JournalRow> makeOrphanJournalEntry(const Store::LinkedFeatureRow& row, std::string_view kind,
                                                       std::string author) {
    std::span<const std::uint8_t> wkb;
    if (!row.geometry.empty()) {
        auto view = Core::Import::parseGpkgGeometryBlob(row.geometry);
        if (!view) return Core::fail(facetError("geom blob"));
        wkb = view->wkb;
    }
    const nlohmann::json attrs = nlohmann::json::parse(row.attributes, nullptr, false);
    if (!attrs.is_object()) return Core::fail(facetError("attrs json"));
    nlohmann::json calc;
    if (!row.calc.empty()) {
        calc = nlohmann::json::parse(row.calc, nullptr, false);
        if (!calc.is_object()) return Core::fail(facetError("calc json"));
    }
    const bool withCalc = calc.is_object() && !calc.empty();
    const bool withGeom = !row.geometry.empty();

    Cbor::Writer w;
    w.beginMap(4 + (withCalc ? 1 : 0) + (withGeom ? 1 : 0));
    w.writeText("attrs");
    writeJson(w, attrs);
    if (withCalc) {
        w.writeText("calc");
        writeJson(w, calc);
    }
    if (withGeom) {
        w.writeText("geom");
        w.writeBytes(wkb);
    }
    writeTail(w, row.layerName, kind, row.contentHash, static_cast<std::uint64_t>(row.generation));

    Store::JournalRow out;
    out.uuid = row.featureUuid;
    out.gen = row.generation;
    out.kind = "orphan";
    out.old_blob = w.take();
    out.author = author.empty() ? Store::AuthorIdentity::current() : std::move(author);
    out.ts = utcNow();
    out.cause = std::string(kind);
    return out;
}

Core::Result<Store::JournalRow> makeReshapedJournalEntry(const Store::LinkedFeatureRow& row, std::string_view kind,
                                                         std::string author) {
    const nlohmann::json attrs = nlohmann::json::parse(row.attributes, nullptr, false);
    if (!attrs.is_object()) return Core::fail(facetError("attrs json"));
    Cbor::Writer w;
    w.beginMap(4);
    w.writeText("attrs");
    writeJson(w, attrs);
    writeTail(w, row.layerName, kind, row.contentHash, static_cast<std::uint64_t>(row.generation));

    Store::JournalRow out;
    out.uuid = row.featureUuid;
    out.gen = row.generation;
    out.kind = "geometry";
    out.new_blob = w.take();
    out.author = author.empty() ? Store::AuthorIdentity::current() : std::move(author);
    out.ts = utcNow();
    out.cause = std::string(kind);
    return out;
}

}  // namespace QV::Addon::Svc::SyncJournal
