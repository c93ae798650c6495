#include "addon/dialogs/ImportRaspunsuri.hpp"

#include <limits>

#include <nlohmann/json.hpp>

#include "acbridge/common/StraturiZone.hpp"
#include "addon/dialogs/RaspunsuriComune.hpp"
#include "addon/dialogs/TexteAjutatoare.hpp"
#include "addon/dialogs/TexteComune.hpp"
#include "core/Limba.hpp"

namespace QV::AcBridge {

namespace {

const nlohmann::json& obiectImport(const nlohmann::json& value, std::string_view member) {
    static const nlohmann::json kGol;
    if (!value.is_object()) return kGol;
    const auto it = value.find(member);
    return it == value.end() ? kGol : *it;
}

bool esteEnglezaImport() { return Limba::Curenta() == Limba::kEngleza; }

std::string cevaImport(std::string_view code) {
    const std::string c = code.empty() ? std::string("?") : std::string(code);
    return esteEnglezaImport() ? "Something went wrong (" + c + ")." : "Ceva nu a mers (" + c + ").";
}

bool contineImport(std::string_view text, std::string_view parte) { return text.find(parte) != std::string_view::npos; }

// The message of a detail, without the " [operation]" that `DetaliuEroare` puts after it.
std::string faraOperatie(std::string_view detaliu) {
    if (detaliu.ends_with(']'))
        if (const auto inceput = detaliu.rfind(" ["); inceput != std::string_view::npos) detaliu = detaliu.substr(0, inceput);
    return std::string(detaliu);
}

}  // namespace

std::int64_t IntregDinJson(const nlohmann::json& value, std::string_view member) {
    const auto& m = obiectImport(value, member);
    if (m.is_number_unsigned()) {
        const auto v = m.get<std::uint64_t>();
        return v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                                         : static_cast<std::int64_t>(v);
    }
    return m.is_number_integer() ? m.get<std::int64_t>() : 0;
}

std::vector<std::pair<std::string, std::string>> CitesteMaparea(const nlohmann::json& data) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto& straturi = obiectImport(obiectImport(data, "mapping"), "layers");
    if (!straturi.is_array()) return out;
    for (const auto& s : straturi)
        if (s.is_object()) out.emplace_back(TextDinJson(s, "source"), TextDinJson(s, "targetLayer"));
    return out;
}

std::vector<StratInventar> CitesteInventarul(const nlohmann::json& data) {
    std::vector<StratInventar> out;
    const auto& straturi = obiectImport(obiectImport(data, "inventory"), "layers");
    if (!straturi.is_array()) return out;
    const auto mapare = CitesteMaparea(data);
    for (const auto& s : straturi) {
        if (!s.is_object()) continue;
        StratInventar strat;
        strat.name = TextDinJson(s, "name");
        if (strat.name == "layer_styles") continue;  // the GeoPackage's style table
        strat.geometryTypeName = TextDinJson(s, "geometryTypeName");
        strat.featureCount = IntregDinJson(s, "featureCount");
        strat.aspatial = EsteAdevarat(s, "aspatial");
        for (const auto& [sursa, tinta] : mapare)
            if (sursa == strat.name) {
                strat.targetLayer = tinta;
                break;
            }
        out.push_back(std::move(strat));
    }
    return out;
}

SumarImport CitesteRaportul(const nlohmann::json& data) {
    SumarImport sumar;
    const auto& raport = obiectImport(data, "report");
    const auto& totaluri = obiectImport(raport, "totals");
    if (!totaluri.is_object()) return sumar;
    sumar.created = IntregDinJson(totaluri, "created");
    sumar.skipped = IntregDinJson(totaluri, "skipped");
    sumar.failed = IntregDinJson(totaluri, "failed");
    const auto& avertismente = obiectImport(raport, "warnings");
    if (!avertismente.is_array()) return sumar;
    for (const auto& a : avertismente) {
        if (!a.is_object()) continue;
        const std::string code = TextDinJson(a, "code");
        const std::int64_t count = IntregDinJson(a, "count");
        if (code == "plan-avea-deja") {
            sumar.planAveaDeja = count;
        } else if (code == "rand-cazut") {
            sumar.randuriCazute = count;
            sumar.primulCazut = TextDinJson(a, "sample");
        } else if (code == "coloana-lipsa") {
            sumar.coloaneLipsa = count;
            sumar.primaColoanaLipsa = TextDinJson(a, "sample");
        } else if (code == "departe-de-plan") {
            sumar.departeKm = count;
        }
    }
    return sumar;
}

std::string DetaliuEroare(const nlohmann::json& reply) {
    const auto& eroare = obiectImport(reply, "error");
    if (!eroare.is_object()) return {};
    const std::string code = TextDinJson(eroare, "code");
    const std::string unde = TextDinJson(eroare, "where");
    if (std::string teamwork = MesajDinEroare(code, unde); !teamwork.empty()) return teamwork;
    const std::string mesaj = TextDinJson(eroare, "message");
    if (mesaj.empty() || unde.empty()) return mesaj;
    const auto dupa = unde.rfind("::");
    const std::string numele = unde.size() < 2 || dupa == std::string::npos ? unde : unde.substr(dupa + 2);
    return mesaj + " [" + numele + "]";
}

std::string MesajEroareImport(std::string_view code, std::string_view detaliu) {
    if (code == "E_CANCELLED") return {};
    // A run that brought nothing: the import's own message says why, in the interface language.
    if (code == "E_NOTHING_IMPORTED" && !detaliu.empty()) return faraOperatie(detaliu);
    if (code == "E_NO_GEOREF")
        return TextBilingv("", {"Planul nu are încă poziție. Adu parcela întâi, apoi importă.",
                                "The plan has no position yet. Bring the parcel first, then import."});
    if (code == "E_NO_RULEPACK")
        return TextBilingv("", {"Proiectul nu are un set de reguli. Adu parcela sau importă un GPKG autorat o dată, ca să și-l aleagă singur.",
                                "The project has no rule set. Bring the parcel, or import an authored GPKG once, so the project picks one by itself."});
    if (code == "E_INVALID" && contineImport(detaliu, "unresolved CRS"))
        return TextBilingv("", {"Fișierul nu spune în ce sistem de coordonate e. Pune-i în QGIS sistemul Stereo 70 și importă-l din nou.",
                                "The file does not say which coordinate system it uses. Assign one in your GIS software and import it again."});
    if (code == "E_IMPORT_FAILED" && contineImport(detaliu, "not recognized as being in a supported file format"))
        return TextBilingv("", {"Fișierul nu se poate citi ca GeoPackage. Verifică dacă e chiar un .gpkg, întreg, și dacă se deschide în QGIS.",
                                "This file cannot be read as a GeoPackage. Check that it really is a .gpkg, that it is intact and that it opens in QGIS."});
    return cevaImport(code);
}

std::string MesajEroarePentruAsistent(std::string_view code, std::string_view detaliu) {
    const bool seExplica = code == "E_NO_GEOREF" || code == "E_NO_RULEPACK" || (code == "E_NOTHING_IMPORTED" && !detaliu.empty()) ||
                           (code == "E_INVALID" && contineImport(detaliu, "unresolved CRS")) ||
                           (code == "E_IMPORT_FAILED" && contineImport(detaliu, "not recognized as being in a supported file format"));
    std::string out = MesajEroareImport(code, detaliu);
    if (!seExplica && !detaliu.empty()) {
        out += ' ';
        out += detaliu;
    }
    return out;
}

std::string TextNuSaPututCiti(std::string_view code) {
    return esteEnglezaImport() ? "The file could not be read (" + std::string(code) + ")."
                     : "Fișierul nu s-a putut citi (" + std::string(code) + ").";
}

std::string TextAdusSarite(std::int64_t created, std::int64_t skipped, std::int64_t failed) {
    std::string out = created > 0 ? TextBilingv("", {"Am adus ", "Brought in "}) + TextObiecte(created) + "."
                                  : TextBilingv("", {"Nu a intrat nimic în plan.", "Nothing went into the plan."});
    if (skipped > 0) out += "  " + NumarInLimba(skipped) + TextBilingv("", {" sărite.", " skipped."});
    if (failed > 0) out += "  " + NumarInLimba(failed) + TextBilingv("", {" cu erori.", " with errors."});
    return out;
}

std::string TextRandCazut(std::int64_t n, std::string_view sample) {
    return TextBilingv("", n == 1 ? Bilingv{"Nu a intrat ", "Failed to bring in "}
                                  : Bilingv{"Primul care nu a intrat e ", "The first one that failed is "}) +
           std::string(sample) + ".";
}

std::string TextColoaneLipsa(std::int64_t n, std::string_view nume) {
    const std::string c(nume);
    if (esteEnglezaImport()) return n == 1 ? "Column " + c + " is missing." : NumarInLimba(n) + " columns are missing, the first is " + c + ".";
    return n == 1 ? "Lipsește coloana " + c + "." : "Lipsesc " + NumarInLimba(n) + " coloane, prima e " + c + ".";
}

std::string TextDeparteDePlan(std::int64_t km) {
    if (esteEnglezaImport()) return "The import landed " + NumarInLimba(km) + " km from the plan, so check the coordinate system.";
    return "Importul a căzut la " + NumarInLimba(km) + " km de plan, deci verifică sistemul de coordonate.";
}

std::string TextPlanAveaDeja(std::int64_t n) {
    if (esteEnglezaImport()) return "The plan already had " + TextObiecte(n) + ". If doubled, Ctrl+Z removes the import.";
    return "Planul avea deja " + TextObiecte(n) + ". Dacă e dublură, Ctrl+Z scoate importul.";
}

std::string TextRaportImport(const SumarImport& sumar) {
    std::string out = TextAdusSarite(sumar.created, sumar.skipped, sumar.failed);
    if (!sumar.primulCazut.empty()) out += "  " + TextRandCazut(sumar.randuriCazute, sumar.primulCazut);
    if (!sumar.primaColoanaLipsa.empty()) out += "  " + TextColoaneLipsa(sumar.coloaneLipsa, sumar.primaColoanaLipsa);
    if (sumar.departeKm > 0) out += "  " + TextDeparteDePlan(sumar.departeKm);
    if (sumar.planAveaDeja > 0) out += "  " + TextPlanAveaDeja(sumar.planAveaDeja);
    return out;
}

}  // namespace QV::AcBridge
