#include "addon/update/Versiune.hpp"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "acbridge/common/StraturiZone.hpp"
#include "addon/ui/JsBridgeRouter.hpp"
#include "core/Limba.hpp"
#include "core/Setari.hpp"

namespace QV::Core::GisApi {

namespace {

constexpr std::string_view kProdus = "Quorvia";
constexpr std::string_view kPlatforma = "Nimbara";
constexpr std::uint64_t kOctetiMaximi = 500'000'000;

bool englezaActualizare() { return Limba::Curenta() == Limba::kEngleza; }

bool comparaMaiMic(std::string_view a, std::string_view b) {
    const std::optional<int> c = ComparaVersiuni(a, b);
    return c && *c < 0;
}

std::string alegeVersiunea(const std::string& ultima, const std::string& minima) {
    const bool u = VersiuneDinText(ultima).has_value(), m = VersiuneDinText(minima).has_value();
    if (u && m) return comparaMaiMic(ultima, minima) ? minima : ultima;
    if (u) return ultima;
    if (m) return minima;
    return {};
}

bool esteHexRezumat(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::string_view VersiuneaRulata() { return Addon::Ui::kVersiuneAddOn; }

AdreseActualizare AdreseActualizareImplicite() {
    return {"https://fisiere.ostreva.ro/storage/v1/object/public/downloads/", "https://nimbara.ro",
            "https://ostreva.ro"};
}

AdreseActualizare AdreseActualizareCurente() {
    const AdreseActualizare implicite = AdreseActualizareImplicite();
    return {Setari::AdresaWeb("bazaStocare", implicite.bazaStocare),
            Setari::AdresaWeb("aplicatiaPlatformei", implicite.aplicatiaPlatformei),
            Setari::AdresaWeb("aplicatiaProducatorului", implicite.aplicatiaProducatorului)};
}

std::optional<InfoActualizare> ActualizareDinJson(const nlohmann::json& raspuns) {
    if (!raspuns.is_object()) return std::nullopt;
    const auto it = raspuns.find("update");
    if (it == raspuns.end() || !it->is_object()) return std::nullopt;
    const nlohmann::json& u = *it;
    InfoActualizare info;
    info.ultima = AcBridge::TextDinJson(u, "ultima");
    info.minima = AcBridge::TextDinJson(u, "minima");
    info.descarca = AcBridge::TextDinJson(u, "descarca");
    if (auto o = u.find("obligatorie"); o != u.end() && o->is_boolean()) info.obligatorie = o->get<bool>();
    info.fisier = AcBridge::TextDinJson(u, "fisier");
    info.sha256 = AcBridge::TextDinJson(u, "sha256");
    // Only a JSON unsigned integer counts: a negative, fractional or textual size reads as 0.
    if (auto o = u.find("octeti"); o != u.end() && o->is_number_unsigned()) info.octeti = o->get<std::uint64_t>();
    info.adresa = AcBridge::TextDinJson(u, "adresa");
    return info;
}

std::optional<std::vector<std::uint32_t>> VersiuneDinText(std::string_view t) {
    if (t.empty()) return std::nullopt;
    std::vector<std::uint32_t> parti;
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        const std::size_t n = i - start;
        if (n == 0 || n > 9) return std::nullopt;
        std::uint32_t v = 0;
        std::from_chars(t.data() + start, t.data() + i, v);
        parti.push_back(v);
        if (i == t.size()) return parti;
        if (t[i] != '.') return std::nullopt;
        ++i;
        if (i == t.size()) return std::nullopt;
    }
}

std::optional<int> ComparaVersiuni(std::string_view a, std::string_view b) {
    const auto x = VersiuneDinText(a), y = VersiuneDinText(b);
    if (!x || !y) return std::nullopt;
    for (std::size_t k = 0; k < std::max(x->size(), y->size()); ++k) {
        const std::uint32_t p = k < x->size() ? (*x)[k] : 0, q = k < y->size() ? (*y)[k] : 0;
        if (p != q) return p < q ? -1 : 1;
    }
    return 0;
}

std::string VersiuneMaxima(const InfoActualizare& info) { return alegeVersiunea(info.ultima, info.minima); }

int InfoActualizare::decizie(std::string_view curenta, bool notitaAratata) const {
    if (!VersiuneDinText(curenta)) return 0;
    if (obligatorie) return 2;
    if (comparaMaiMic(curenta, minima)) return 2;
    if (comparaMaiMic(curenta, ultima)) return notitaAratata ? 0 : 1;
    return 0;
}

int decizie(const std::optional<InfoActualizare>& info, std::string_view curenta, bool notitaAratata) {
    return info ? info->decizie(curenta, notitaAratata) : 0;
}

std::optional<DirectDownload> PlanActualizare(const InfoActualizare& info, const AdreseActualizare& adrese) {
    const std::string versiune = VersiuneMaxima(info);
    if (versiune.empty()) return std::nullopt;
    const std::string numeAsteptat = std::string(kProdus) + "-Setup-" + versiune + ".exe";
    if (info.fisier != numeAsteptat) return std::nullopt;
    if (info.adresa != adrese.bazaStocare + info.fisier) return std::nullopt;
    if (info.octeti < 1 || info.octeti > kOctetiMaximi) return std::nullopt;
    if (info.sha256.size() != 64 || !std::all_of(info.sha256.begin(), info.sha256.end(), esteHexRezumat)) return std::nullopt;
    std::string rezumat = info.sha256;
    for (char& c : rezumat)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    return DirectDownload{info.adresa, info.fisier, std::move(rezumat), info.octeti, versiune};
}

std::optional<DirectDownload> PlanActualizare(const InfoActualizare& info) {
    return PlanActualizare(info, AdreseActualizareCurente());
}

std::string PaginaDeDescarcare(std::string_view candidat, const AdreseActualizare& adrese) {
    const bool acceptabil = !candidat.empty() && candidat.size() <= 200 &&
                            std::all_of(candidat.begin(), candidat.end(), [](char c) {
                                return c >= '!' && c <= '~' && c != '"' && c != '\\';
                            });
    if (acceptabil) {
        for (const std::string& aplicatia : {adrese.aplicatiaPlatformei, adrese.aplicatiaProducatorului})
            if (candidat.starts_with(aplicatia + "/descarca/")) return std::string(candidat);
    }
    return adrese.aplicatiaPlatformei + "/descarca/quorvia";
}

std::string PaginaDeDescarcare(std::string_view candidat) {
    return PaginaDeDescarcare(candidat, AdreseActualizareCurente());
}

std::string TextVersiuneRefuzata(std::string_view v) {
    const std::string ver(v);
    if (englezaActualizare()) return ver.empty() ? "Your version is no longer accepted." : "Your version (" + ver + ") is no longer accepted.";
    return ver.empty() ? "Versiunea ta nu mai e acceptată." : "Versiunea ta (" + ver + ") nu mai e acceptată.";
}

std::string TextDescarcare(std::string_view v) {
    const std::string ver(v), platforma(kPlatforma);
    if (englezaActualizare()) return ver.empty() ? "Download the new version from " + platforma + "." : "Download " + ver + " from " + platforma + ".";
    return ver.empty() ? "Descarcă versiunea nouă de pe " + platforma + "." : "Descarcă " + ver + " de pe " + platforma + ".";
}

std::string TextRefuzSiDescarcare(std::string_view curenta, std::string_view versiune) {
    return TextVersiuneRefuzata(curenta) + " " + TextDescarcare(versiune);
}

std::string MesajVersiuneNoua(std::string_view curenta, std::string_view corp) {
    const nlohmann::json j = nlohmann::json::parse(corp, nullptr, false);
    std::string versiune;
    if (j.is_object()) versiune = alegeVersiunea(AcBridge::TextDinJson(j, "ultima"), AcBridge::TextDinJson(j, "minima"));
    return TextRefuzSiDescarcare(curenta, versiune);
}

std::string TextDisponibil(int decizie, std::string_view curenta, std::string_view oferita) {
    if (decizie == 2) return TextVersiuneRefuzata(curenta);
    const std::string cap = std::string(kProdus) + " " + std::string(oferita);
    if (englezaActualizare()) return cap + " is available (you have " + std::string(curenta) + ").";
    return cap + " e disponibil (ai " + std::string(curenta) + ").";
}

}  // namespace QV::Core::GisApi
