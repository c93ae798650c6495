#pragma once
// The "update" object of the account status answer, dotted version texts and their order, the
// verified plan of an installer download, the download page for the browser and the notice
// texts. Pure computation: no input, no output, no threads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace QV::Core::GisApi {

// The verified plan of a direct download.
struct DirectDownload {
    std::string url;
    std::string fileName;
    std::string sha256;        // 64 lower-case hexadecimal digits
    std::uint64_t bytes = 0;
    std::string version;       // the offered version
    friend bool operator==(const DirectDownload&, const DirectDownload&) = default;
};

struct InfoActualizare {
    std::string ultima;
    std::string minima;
    std::string descarca;
    bool obligatorie = false;
    std::string fisier;
    std::string sha256;
    std::uint64_t octeti = 0;
    std::string adresa;

    // 0 nothing to tell, 1 a newer version is available, 2 the running version is refused.
    // `notitaAratata`: the optional notice was already shown since the add-on was loaded.
    int decizie(std::string_view versiuneCurenta, bool notitaAratata) const;
};

// The decision on an optional record: 0 without one.
int decizie(const std::optional<InfoActualizare>& info, std::string_view versiuneCurenta, bool notitaAratata);

// Where the installers and the download pages are. The hosts are settings; the paths are fixed.
struct AdreseActualizare {
    std::string bazaStocare;      // ends with "/storage/v1/object/public/downloads/"
    std::string aplicatiaPlatformei;
    std::string aplicatiaProducatorului;
};
AdreseActualizare AdreseActualizareImplicite();
// The addresses in force: the members "bazaStocare", "aplicatiaPlatformei" and
// "aplicatiaProducatorului" of the settings file's "web" object, else the defaults.
AdreseActualizare AdreseActualizareCurente();

// Empty unless the value is an object whose member "update" is an object.
std::optional<InfoActualizare> ActualizareDinJson(const nlohmann::json& raspuns);

std::optional<std::vector<std::uint32_t>> VersiuneDinText(std::string_view text);
// -1, 0 or 1; nothing when either text does not parse.
std::optional<int> ComparaVersiuni(std::string_view a, std::string_view b);
// Of `ultima` and `minima`, the later one that parses (a tie gives `ultima`), exactly as written.
std::string VersiuneMaxima(const InfoActualizare& info);

std::optional<DirectDownload> PlanActualizare(const InfoActualizare& info, const AdreseActualizare& adrese);
std::optional<DirectDownload> PlanActualizare(const InfoActualizare& info);
std::string PaginaDeDescarcare(std::string_view candidat, const AdreseActualizare& adrese);
std::string PaginaDeDescarcare(std::string_view candidat);

// Texts in the interface language.
std::string TextVersiuneRefuzata(std::string_view versiuneCurenta);
std::string TextDescarcare(std::string_view versiune);
std::string TextRefuzSiDescarcare(std::string_view versiuneCurenta, std::string_view versiune);
// The notice of an upgrade-required (HTTP 426) answer: its top-level "ultima" and "minima".
std::string MesajVersiuneNoua(std::string_view versiuneCurenta, std::string_view corp);
std::string TextDisponibil(int decizie, std::string_view versiuneCurenta, std::string_view versiuneOferita);

// The version of this build.
std::string_view VersiuneaRulata();

}  // namespace QV::Core::GisApi
