#include "addon/dialogs/PredareRaspunsuri.hpp"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "acbridge/common/StraturiZone.hpp"
#include "addon/dialogs/PredareTexte.hpp"
#include "addon/dialogs/RandVerificare.hpp"
#include "addon/dialogs/RaspunsuriComune.hpp"

namespace QV::AcBridge::PredareController {

namespace {

const nlohmann::json& membruPredare(const nlohmann::json& value, std::string_view member) {
    static const nlohmann::json kNimic;
    if (!value.is_object()) return kNimic;
    const auto it = value.find(member);
    return it == value.end() ? kNimic : *it;
}

std::int64_t numarCuSemn(const nlohmann::json& value, std::string_view member) {
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(NumarDinJson(value, member), std::numeric_limits<std::int64_t>::max()));
}

// One to nine decimal digits and nothing else.
std::optional<std::int64_t> numarScurt(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

std::vector<DocumentAtasat> CitesteDocumentele(const nlohmann::json& data) {
    std::vector<DocumentAtasat> out;
    const auto& lista = membruPredare(data, "attachments");
    if (!lista.is_array()) return out;
    for (const auto& element : lista) {
        DocumentAtasat d;
        d.subfolder = TextDinJson(element, "subfolder");
        d.category = TextDinJson(element, "category");
        d.title = TextDinJson(element, "title");
        d.sourcePath = TextDinJson(element, "sourcePath");
        const auto& disponibil = membruPredare(element, "available");
        d.available = !(disponibil.is_boolean() && !disponibil.get<bool>());
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<SlotDocument> CitesteSloturile(const nlohmann::json& data) {
    std::vector<SlotDocument> out;
    const auto& lista = membruPredare(data, "documentSlots");
    if (!lista.is_array()) return out;
    for (const auto& element : lista) {
        SlotDocument s{TextDinJson(element, "subfolder"), EsteAdevarat(element, "required"), EsteAdevarat(element, "filled")};
        if (!s.subfolder.empty()) out.push_back(std::move(s));
    }
    return out;
}

StareVerificare CitesteVerificarea(const nlohmann::json& data) {
    StareVerificare stare;
    const auto& v = membruPredare(data, "validation");
    if (!v.is_object()) return stare;
    stare.citit = true;
    stare.green = EsteAdevarat(v, "green");
    stare.blockerCount = numarCuSemn(v, "blockerCount");
    stare.warningCount = numarCuSemn(v, "warningCount");
    stare.passCount = numarCuSemn(v, "passCount");
    stare.changeCursor = numarCuSemn(v, "changeCursor");
    const auto& randuri = membruPredare(v, "rows");
    if (!randuri.is_array()) return stare;
    for (const auto& rand : randuri) {
        const std::string status = TextDinJson(rand, "status");
        if (TextDinJson(rand, "alerta") != "Blocker" || (status != "Fail" && status != "Error")) continue;
        stare.randuri.push_back({TextDinJson(rand, "nr"), TextDinJson(rand, "regula"), TextDinJson(rand, "mesaj"),
                                 RezumatVerificare(CitesteStareaVerificarii(rand))});
    }
    return stare;
}

RandBilant CitesteRandBilant(const nlohmann::json& rand) {
    return {TextDinJson(rand, "cod"),    TextDinJson(rand, "denumire"), TextDinJson(rand, "existent"),
            TextDinJson(rand, "existentProcent"), TextDinJson(rand, "propus"), TextDinJson(rand, "propusProcent")};
}

BilantTeritorial ParseBilant(const nlohmann::json& data) {
    BilantTeritorial b;
    b.eroare = TextDinJson(data, "eroare");
    b.csv = TextDinJson(data, "csv");
    const auto& randuri = membruPredare(data, "randuri");
    const auto& total = membruPredare(data, "total");
    if (randuri.is_array() && total.is_object()) {
        for (const auto& rand : randuri)
            if (rand.is_object()) b.randuri.push_back(CitesteRandBilant(rand));
        b.total = CitesteRandBilant(total);
        b.unitate = TextDinJson(data, "unitate");
        b.tipPlan = TextDinJson(data, "tipPlan");
        b.taiatLaIntravilan = EsteAdevarat(data, "taiatLaIntravilan");
        b.zoneExistente = numarCuSemn(data, "zoneExistente");
        b.zonePropuse = numarCuSemn(data, "zonePropuse");
        TexteDinLista(data, "acoperire", b.acoperire);
    }
    b.ok = !b.unitate.empty();
    return b;
}

std::string MesajBilantEsuat(std::string_view code) {
    const auto cuMotiv = [](std::string_view motiv) {
        std::string out = "Bilanțul nu s-a putut calcula acum";
        if (!motiv.empty()) {
            out += ": ";
            out += motiv;
        }
        return out + ".";
    };
    if (code == "E_NOT_READY") return cuMotiv("Quorvia nu a citit încă planul acestui proiect");
    if (code.empty()) return cuMotiv("răspunsul nu are forma unui bilanț");
    return "Bilanțul nu s-a putut calcula acum (" + std::string(code) + ").";
}

CalculeSarite CitesteCalculeleSarite(const nlohmann::json& exportData) {
    CalculeSarite c;
    const auto& sarite = membruPredare(exportData, "calcSkipped");
    if (!sarite.is_object()) return c;
    c.elements = numarCuSemn(sarite, "elements");
    c.other = static_cast<std::int32_t>(std::min<std::uint64_t>(NumarDinJson(sarite, "other"), std::numeric_limits<std::int32_t>::max()));
    c.offline = EsteAdevarat(sarite, "offline");
    TexteDinLista(sarite, "heldBy", c.heldBy);
    TexteDinLista(sarite, "layers", c.layers);
    return c;
}

RosturiCifre RosturiDinRaspuns(const nlohmann::json& exportData) {
    RosturiCifre r;
    const auto& rosturi = membruPredare(exportData, "rosturiCifre");
    if (!rosturi.is_object()) return r;
    r.gasite = numarCuSemn(rosturi, "gasite");
    r.inchise = std::min(numarCuSemn(rosturi, "inchise"), r.gasite);
    return r;
}

DuplicatMdlpa CitesteDuplicatul(std::string_view detaliu) {
    std::vector<std::string_view> parti;
    for (std::size_t start = 0;;) {
        const auto sep = detaliu.find('\x1f', start);
        parti.push_back(detaliu.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    DuplicatMdlpa d;
    if (parti.size() != 5 || parti[0].empty() || parti[1].empty()) return d;
    const auto aparitii = numarScurt(parti[3]);
    const auto altele = numarScurt(parti[4]);
    if (!aparitii || !altele || *aparitii <= 1) return d;
    d.strat = parti[0];
    d.coloana = parti[1];
    d.valoare = parti[2];
    d.aparitii = *aparitii;
    d.altele = *altele;
    d.valid = true;
    return d;
}

nlohmann::json CerereExport(std::string_view outputDir, const std::optional<Derogare>& derogare) {
    nlohmann::json cerere{{"outputDir", std::string(outputDir)}};
    if (derogare) cerere["override"] = {{"reason", derogare->motiv}, {"user", derogare->autor}};
    return cerere;
}

std::string Insiruie(const std::vector<std::string>& texte) {
    std::string out;
    for (const auto& t : texte) {
        if (!out.empty()) out += ", ";
        out += t;
    }
    return out;
}

void AdaugaCuPunctVirgula(std::string& text, std::string_view adaos) {
    if (!text.empty()) text += "; ";
    text += adaos;
}

std::string NumarCuDe(std::uint64_t n, std::string_view substantiv) {
    const std::uint64_t rest = n % 100;
    std::string out = std::to_string(n);
    out += n >= 20 && (rest == 0 || rest >= 20) ? " de " : " ";
    out += substantiv;
    return out;
}

}  // namespace QV::AcBridge::PredareController
