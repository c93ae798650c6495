#include "acbridge/common/NumeZona.hpp"

#include "acbridge/common/TextCut.hpp"
#include "zoning/AtributeZonare.hpp"

namespace QV::AcBridge {

namespace {

const std::string* textOf(const Core::Model::AttributeValue& value) { return std::get_if<std::string>(&value); }

}  // namespace

NumarSiNume NumeSiNumarZona(const ElementSpec& spec) {
    NumarSiNume out;
    bool numarGasit = false, numeGasit = false;
    for (const auto& [key, value] : spec.attributes) {
        const std::string* text = textOf(value);
        if (!text) continue;
        if (key == "zone:roomNoStr") {
            out.numar = *text;
            numarGasit = true;
        } else if (key == "zone:roomName") {
            out.nume = *text;
            numeGasit = true;
        }
    }

    const std::string_view coloana = Zonare::ColoanaCod(spec.schemaLayer);
    for (const auto& [key, value] : spec.attributes) {
        const std::string* text = textOf(value);
        if (!text) continue;
        const bool cheieCod = coloana.empty() ? (key.size() > 3 && key.starts_with("Cod_")) : key == coloana;
        if (cheieCod && !numarGasit) out.numar = *text;
        if (key == "Denumire" && !numeGasit) out.nume = *text;
    }

    if (out.nume.empty()) out.nume = spec.schemaLayer;
    return out;
}

void CopiazaInUniBuffer(std::string& buffer, std::size_t capacity, std::string_view text) {
    buffer = capacity == 0 ? std::string() : CutUtf16Units(text, capacity - 1);
}

}  // namespace QV::AcBridge
