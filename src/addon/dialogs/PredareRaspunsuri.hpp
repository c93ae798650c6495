#pragma once
// The hand-over palette's records of its endpoint answers, their lenient readers and the export
// request. A missing member, a member of another type or a payload that is not an object gives the
// field's default, never an error.
//
// PredareController is a namespace: these pure readers and the controller's flows live beside each
// other under the one name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "addon/dialogs/Derogare.hpp"

namespace QV::AcBridge {

struct DocumentAtasat {
    // The deliverable folder key ("1_Studii_fundamentare" … "4_Avize_acorduri").
    std::string subfolder;
    // "L" or "C" for an aviz, else empty.
    std::string category;
    std::string title;
    std::string sourcePath;
    // The stored file is still there; true unless the answer says false.
    bool available = true;

    bool operator==(const DocumentAtasat&) const = default;
};

struct SlotDocument {
    std::string subfolder;
    bool required = false;
    bool filled = false;

    bool operator==(const SlotDocument&) const = default;
};

struct RandBlocant {
    std::string nr;
    std::string regula;
    std::string mesaj;
    // The plain-language explanation composed from the row; may be empty.
    std::string explicatie;

    bool operator==(const RandBlocant&) const = default;
};

struct StareVerificare {
    // A result is held: the payload had a "validation" object.
    bool citit = false;
    bool green = false;
    std::int64_t blockerCount = 0;
    std::int64_t warningCount = 0;
    std::int64_t passCount = 0;
    std::int64_t changeCursor = 0;
    std::vector<RandBlocant> randuri;
};

// Texts as the balance service formats them.
struct RandBilant {
    std::string cod;
    std::string denumire;
    std::string existent;
    std::string existentProcent;
    std::string propus;
    std::string propusProcent;

    bool operator==(const RandBilant&) const = default;
};

struct BilantTeritorial {
    // Usable: true exactly when `unitate` is not empty.
    bool ok = false;
    std::string unitate;
    std::string tipPlan;
    bool taiatLaIntravilan = false;
    std::vector<RandBilant> randuri;
    RandBilant total;
    std::vector<std::string> acoperire;
    std::int64_t zoneExistente = 0;
    std::int64_t zonePropuse = 0;
    // Non-empty when the balance was also written as a CSV table.
    std::string csv;
    // Why no balance table was made.
    std::string eroare;
};

// The calculated fields an export did not write back into the plan.
struct CalculeSarite {
    std::int64_t elements = 0;
    std::int32_t other = 0;
    bool offline = false;
    std::vector<std::string> heldBy;
    std::vector<std::string> layers;
};

struct RosturiCifre {
    std::int64_t gasite = 0;
    // Never above `gasite`.
    std::int64_t inchise = 0;
};

// A value the national standard wants unique that repeats; the other fields count only when valid.
struct DuplicatMdlpa {
    std::string strat;
    std::string coloana;
    std::string valoare;
    std::int64_t aparitii = 0;
    std::int64_t altele = 0;
    bool valid = false;
};

namespace PredareController {

// "attachments" of "listAttachments"; an element that is not an object gives empty texts.
std::vector<DocumentAtasat> CitesteDocumentele(const nlohmann::json& data);
// "documentSlots" of "listDocumentSlots", slots without a subfolder skipped.
std::vector<SlotDocument> CitesteSloturile(const nlohmann::json& data);
// "validation" of "runValidation": the counts, and the rows alerted "Blocker" whose status is
// "Fail" or "Error" (compared exactly), each with its plain-language explanation.
StareVerificare CitesteVerificarea(const nlohmann::json& data);
// "getBilantTeritorial", or the "bilant" of an export.
BilantTeritorial ParseBilant(const nlohmann::json& data);
RandBilant CitesteRandBilant(const nlohmann::json& rand);
// Why the balance could not be shown: after a failed reply with its code, or (empty code) after a
// success whose balance is not usable.
std::string MesajBilantEsuat(std::string_view code);
// "calcSkipped" of the "export" of "exportPackage".
CalculeSarite CitesteCalculeleSarite(const nlohmann::json& exportData);
// "rosturiCifre" of the "export" of "exportPackage".
RosturiCifre RosturiDinRaspuns(const nlohmann::json& exportData);
// The five fields of an E_DUPLICATE_VALUE subject, separated by 0x1F.
DuplicatMdlpa CitesteDuplicatul(std::string_view detaliu);
// {"outputDir": folder} and, with a derogation, "override": {"reason", "user"}.
nlohmann::json CerereExport(std::string_view outputDir, const std::optional<Derogare>& derogare);

// The texts joined by ", " (an empty later text still adds ", ").
std::string Insiruie(const std::vector<std::string>& texte);
// Appends `adaos` after "; " when `text` is not empty.
void AdaugaCuPunctVirgula(std::string& text, std::string_view adaos);
// The count in digits, " de " when it is at least 20 and its remainder modulo 100 is 0 or at least
// 20, else a blank, then the noun unchanged.
std::string NumarCuDe(std::uint64_t n, std::string_view substantiv);

}  // namespace PredareController

}  // namespace QV::AcBridge
