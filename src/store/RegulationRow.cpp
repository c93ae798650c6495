#include "store/RegulationRow.hpp"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/AttrsJson.hpp"
#include "core/Cbor.hpp"

namespace QV::Store {

namespace {

template <class T>
std::unexpected<Core::Error> passOn(Core::Result<T>& r) {
    return std::unexpected(std::move(r.error()));
}

// A present, non-empty text value.
bool isSet(const Core::Model::AttributeMap& attrs, std::string_view name) {
    const auto* v = attrs.find(name);
    const auto* text = v != nullptr ? std::get_if<std::string>(v) : nullptr;
    return text != nullptr && !text->empty();
}

}  // namespace

std::vector<std::uint8_t> RegulationRow::toCbor(const RegulationRow& row) {
    Cbor::Writer w;
    w.beginMap(7);
    w.writeText("attrs");
    w.writeText(Core::Model::attrsToJson(row.attrs));
    w.writeText("cod");
    w.writeText(row.cod);
    w.writeText("cut");
    w.writeDouble(row.cut);
    w.writeText("detailed");
    w.writeBool(row.detailed);
    w.writeText("featureUuid");
    w.writeBytes(row.featureUuid.bytes());
    w.writeText("pot");
    w.writeUInt(static_cast<std::uint64_t>(static_cast<std::int64_t>(row.pot)));
    w.writeText("v");
    w.writeUInt(1);
    return w.take();
}

Core::Result<RegulationRow> RegulationRow::fromCbor(std::span<const std::uint8_t> bytes) {
    Cbor::Reader r(bytes);
    RegulationRow row;
    Core::Status read = Cbor::readRecordMap(r, [&](const std::string& key) -> Core::Status {
        if (key == "attrs") {
            auto text = r.readText();
            if (!text) return passOn(text);
            // Text that is not a JSON object gives empty attributes, without an error.
            row.attrs = Core::Model::attrsFromJson(nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false));
        } else if (key == "cod") {
            auto text = r.readText();
            if (!text) return passOn(text);
            row.cod = std::move(*text);
        } else if (key == "cut") {
            auto d = r.readDouble();
            if (!d) return passOn(d);
            row.cut = *d;
        } else if (key == "detailed") {
            auto b = r.readBool();
            if (!b) return passOn(b);
            row.detailed = *b;
        } else if (key == "featureUuid") {
            auto b = r.readBytes();
            if (!b) return passOn(b);
            if (b->size() != 16)
                return std::unexpected(
                    Core::Error(Core::ErrorCode::Parse, "featureUuid must be 16 bytes", "RegulationRow::fromCbor"));
            row.featureUuid = Core::Uuid::fromBytes(std::span<const std::uint8_t, 16>(b->data(), 16));
        } else if (key == "pot") {
            auto v = r.readUInt();
            if (!v) return passOn(v);
            row.pot = static_cast<std::int32_t>(static_cast<std::uint32_t>(*v & 0xFFFF'FFFFu));
        } else if (key == "v") {
            auto v = r.readUInt();
            if (!v) return passOn(v);
        } else {
            return r.skip();
        }
        return {};
    });
    if (!read) return std::unexpected(std::move(read.error()));
    return row;
}

std::string RegulationRow::objectId(const RegulationRow& row) {
    return (row.detailed ? "Quorvia.RLUD." : "Quorvia.RLU.") + row.cod;
}

void RegulationRow::fillTypeAttributes(Core::Model::AttributeMap& attrs, std::string_view code,
                                       const TypeNameFn& typeName) {
    if (typeName) {
        if (std::optional<std::string> name = typeName(code)) {
            if (!isSet(attrs, "Tip_ZF_ZRS")) attrs.set("Tip_ZF_ZRS", *name);
            if (!isSet(attrs, "Tip_zona"))
                attrs.set("Tip_zona", code.size() >= 3 && code.starts_with("ZRS")
                                          ? "Zonă de reglementare suplimentară / de restricții"
                                          : "Zonă funcțională");
        }
    }
    if (!isSet(attrs, "Desc_ZF_ZRS") && isSet(attrs, "Tip_ZF_ZRS"))
        attrs.set("Desc_ZF_ZRS", std::get<std::string>(*attrs.find("Tip_ZF_ZRS")));
}

}  // namespace QV::Store
