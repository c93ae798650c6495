#include "addon/net/RaspunsuriUrcare.hpp"

#include <nlohmann/json.hpp>

#include "addon/dialogs/TexteAjutatoare.hpp"
#include "addon/dialogs/TexteComune.hpp"
#include "addon/ui/Replies.hpp"
#include "core/Limba.hpp"
#include "core/NumberText.hpp"

namespace QV::Addon::Svc {

namespace {

bool englezaUrcare() { return Limba::Curenta() == Limba::kEngleza; }

std::string alesDupaLimba(const char* ro, const char* en) { return englezaUrcare() ? en : ro; }

}  // namespace

nlohmann::json EroareUrcareJson(std::string_view cod, std::string_view mesaj) {
    return nlohmann::json{{"ok", false}, {"error", {{"code", std::string(cod)}, {"message", std::string(mesaj)}}}};
}

std::string CodEroarePlatforma(std::int32_t cod) {
    if (cod == 2) return "E_NIMBARA_RETEA";
    if (cod == 3 || cod == 13 || cod == 14) return "E_NIMBARA_CONT";
    return "E_NIMBARA_REFUZ";
}

std::string MesajEroareUrcare(std::string_view cod, std::string_view textServiciu) {
    if (cod == "E_TEAMWORK_LOCKED" && !textServiciu.empty()) return AcBridge::ExplicaEroareaCodului(cod, textServiciu);
    if (std::string fix = AcBridge::MesajDinEroare(cod, ""); !fix.empty()) return fix;
    if (cod == "E_NIMBARA_RETEA")
        return alesDupaLimba("Nimbara nu răspunde acum. Încearcă din nou.", "Nimbara is not answering now. Try again.");
    if (cod == "E_NIMBARA_CONT")
        return alesDupaLimba("Nimbara nu recunoaște contul biroului.", "Nimbara does not recognize the office account.");
    if (cod == "E_NIMBARA_REFUZ") return alesDupaLimba("Nimbara a refuzat cererea.", "Nimbara refused the request.");
    if (cod == "E_NOT_READY")
        return alesDupaLimba("Urcarea nu e pornită pe calculatorul acesta.", "The upload is not started on this computer.");
    const std::string numit = cod.empty() ? std::string("?") : std::string(cod);
    return alesDupaLimba("Legătura cu Nimbara nu s-a schimbat (", "The link with Nimbara did not change (") + numit + ").";
}

nlohmann::json EroareUrcareDinTip(std::int32_t cod) {
    const std::string text = CodEroarePlatforma(cod);
    return EroareUrcareJson(text, MesajEroareUrcare(text, ""));
}

nlohmann::json EroareUrcareDinEroare(const Core::Error& eroare) {
    std::string cod(Ui::CodTeamwork(eroare));
    if (cod.empty()) cod = "E_SAVE_FAILED";
    // The store names the colleague who holds a reservation in `subiect`; its message is fixed.
    return EroareUrcareJson(cod, MesajEroareUrcare(cod, eroare.subiect));
}

nlohmann::json UrcareIndisponibila() {
    return EroareUrcareJson("E_UNAVAILABLE", alesDupaLimba("urcarea in Nimbara nu e in acest build",
                                                           "the Nimbara upload is not in this build"));
}

std::string MotivRefuz(std::string_view motiv) {
    struct Rand {
        std::vector<std::string_view> chei;
        const char* ro;
        const char* en;
    };
    static const Rand randuri[] = {
        {{"coordonate in afara", "coordonata care nu e numar"}, "are puncte în afara hărții României",
         "has points outside the map of Romania"},
        {{"prea multe varfuri", "prea multe inele", "prea multe parti"}, "are prea multe puncte", "has too many points"},
        {{"un sir cu"}, "are o parte fără suprafață", "has a part with no area"},
        {{"lipseste geometria"}, "nu are formă", "has no shape"},
        {{"eticheta prea lunga"}, "are eticheta prea lungă", "has a label that is too long"},
        {{"denumirea prea lunga"}, "are denumirea prea lungă", "has a name that is too long"},
        {{"codul de regulament prea lung"}, "are codul de regulament prea lung", "has a regulation code that is too long"},
        {{"atribute prea lungi"}, "are prea mult text", "has too much text"},
    };
    for (const Rand& r : randuri)
        for (std::string_view cheie : r.chei)
            if (motiv.starts_with(cheie)) return alesDupaLimba(r.ro, r.en);
    return alesDupaLimba("nu se poate citi", "cannot be read");
}

std::string TextLucrare(const Core::Nimbara::LucrareaAleasa& lucrare) {
    if (lucrare.lipsaDinLista) return alesDupaLimba("Lucrarea nu mai există în Nimbara", "The job no longer exists in Nimbara");
    if (lucrare.aleasa)
        return alesDupaLimba("Lucrarea din Nimbara: «", "The job in Nimbara is «") + lucrare.titlu + "»";
    if (lucrare.sugerata) return alesDupaLimba("Pare a fi «", "It looks like «") + lucrare.titlu + "»";
    return alesDupaLimba("Lucrarea din Nimbara: nealeasă", "No job is chosen in Nimbara");
}

std::string IntrebareStergeri(std::uint64_t n) {
    if (englezaUrcare())
        return "The upload would take " + Limba::Numar(static_cast<double>(n), 0) + (n == 1 ? " element" : " elements") +
               " out of Nimbara. Is that right?";
    return "Urcarea ar scoate " + AcBridge::CuNumar(n, "element", "elemente") + " din Nimbara. E corect?";
}

std::string UnestePropozitii(const std::vector<std::string>& texte) {
    std::string rezultat;
    for (const std::string& t : texte) {
        if (t.empty()) continue;
        if (!rezultat.empty()) rezultat += ' ';
        rezultat += t;
        const char ultim = t.back();
        if (ultim != '.' && ultim != '!' && ultim != '?') rezultat += '.';
    }
    return rezultat;
}

}  // namespace QV::Addon::Svc
