#include "addon/validation/TextVerificare.hpp"

#include <regex>
#include <vector>

#include "core/Limba.hpp"

namespace QV::Addon::Validare {

namespace {

// One reading: a pattern and what a match becomes. In `inlocuire`, "$k" is the pattern's group k
// and "{n}" is the count of group 1 with the noun's form for it ("1 coloană", "20 de coloane").
// The readings are tried in order, each over the whole text as the readings before it left it.
struct Regula {
    std::string_view cheie;  // a text every match holds: the pattern runs only where it occurs
    std::regex tipar;
    std::string inlocuire;
    Limba::FormeSubstantiv substantiv{};
};

Regula regula(std::string_view cheie, const char* tipar, const char* inlocuire, Limba::FormeSubstantiv substantiv = {}) {
    return Regula{cheie, std::regex(tipar), inlocuire, substantiv};
}

std::string aplica(const Regula& r, const std::smatch& m) {
    std::string out;
    const std::string& s = r.inlocuire;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '$' && i + 1 < s.size() && s[i + 1] >= '1' && s[i + 1] <= '9') {
            out += m[s[i + 1] - '0'].str();
            ++i;
        } else if (s.compare(i, 3, "{n}") == 0) {
            out += Limba::NumarSiCuvant(std::stoull(m[1].str()), r.substantiv);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string inlocuieste(std::string text, const std::vector<Regula>& reguli) {
    for (const Regula& r : reguli) {
        if (text.find(r.cheie) == std::string::npos) continue;
        std::string out;
        auto inceput = text.cbegin();
        std::smatch m;
        bool gasit = false;
        while (std::regex_search(inceput, text.cend(), m, r.tipar)) {
            gasit = true;
            out.append(inceput, m[0].first);
            out += aplica(r, m);
            inceput = m[0].second;
            if (m[0].length() == 0) break;
        }
        if (!gasit) continue;
        out.append(inceput, text.cend());
        text = std::move(out);
    }
    return text;
}

constexpr Limba::FormeSubstantiv kEntitate{"entitate", "entități", "feature", "features"};

const std::vector<Regula>& inRomana() {
    static const std::vector<Regula> reguli = [] {
        std::vector<Regula> v;
        v.push_back(regula(" column(s) lack data: ", R"((\d+) column\(s\) lack data: )", "{n} fără date: ", {"coloană", "coloane", "", ""}));
        v.push_back(regula(" null/missing)", R"(\((\d+) null/missing\))", "({n})", {"valoare goală sau lipsă", "valori goale sau lipsă", "", ""}));
        v.push_back(regula(" (entirely null)", R"( \(entirely null\))", " (goală peste tot)"));
        v.push_back(regula(" invalid: ", R"((\d+) invalid: )", "{n}: ", {"valoare nevalidă", "valori nevalide", "", ""}));
        v.push_back(regula(" feature(s) with bad temporal data: ", R"((\d+) feature\(s\) with bad temporal data: )", "{n} cu date de valabilitate greșite: ", kEntitate));
        v.push_back(regula(" HILUCS hierarchy violations: ", R"((\d+) HILUCS hierarchy violations: )", "{n} ale ierarhiei HILUCS: ", {"abatere", "abateri", "", ""}));
        v.push_back(regula(" uncorrelated: ", R"((\d+) uncorrelated: )", "{n} fără corespondent: ", kEntitate));
        v.push_back(regula(" is not covered by: ", R"((\S+) area (\S+) is not covered by: )", "aria $1 de $2 nu este acoperită de: "));
        v.push_back(regula(" differs by ", R"((\S+) area (\S+) differs by (\S+) m2)", "aria $1 de $2 diferă cu $3 m²"));
        v.push_back(regula("' is not a known code", R"(rule-39: (\S+) '(.*)' is not a known code)", "regula 39: $1 „$2” nu este un cod din vocabularul pachetului"));
        v.push_back(regula(" != sum(", R"( != sum\()", " ≠ suma("));
        v.push_back(regula("UAT SIRUTA not pinned (rule 45 needs the provisioned UAT code)", R"(UAT SIRUTA not pinned \(rule 45 needs the provisioned UAT code\))",
                           "Codul SIRUTA al UAT-ului nu este fixat (regula 45 are nevoie de UAT-ul proiectului)"));
        v.push_back(regula("UAT administrative limit not pinned (rule 32 needs the SIRUTA boundary)", R"(UAT administrative limit not pinned \(rule 32 needs the SIRUTA boundary\))",
                           "Limita administrativă a UAT-ului nu este fixată (regula 32 are nevoie de limita după SIRUTA)"));
        v.push_back(regula(" zone(s) without a matching regulation row: ", R"((\d+) zone\(s\) without a matching regulation row: )", "{n} fără rând de regulament potrivit: ",
                           {"zonă", "zone", "", ""}));
        v.push_back(regula(" not implemented locally — run the official validator", R"(rule type (\d+) not implemented locally — run the official validator)",
                           "regula de tipul $1 nu se verifică local — rulați validatorul oficial"));
        v.push_back(regula(" (code,type) pair(s) not present in the source layers: ", R"((\d+) \(code,type\) pair\(s\) not present in the source layers: )",
                           "{n} (cod, tip) care lipsesc din straturile sursă: ", {"pereche", "perechi", "", ""}));
        v.push_back(regula(" code(s) not present in the source layers: ", R"((\d+) code\(s\) not present in the source layers: )", "{n} care lipsesc din straturile sursă: ",
                           {"cod", "coduri", "", ""}));
        v.push_back(regula(" row(s) with an inconsistent code->type mapping: ", R"((\d+) row\(s\) with an inconsistent code->type mapping: )", "{n} cu alt tip pentru același cod: ",
                           {"rând", "rânduri", "", ""}));
        v.push_back(regula(" value(s) fail their column regex: ", R"((\d+) value\(s\) fail their column regex: )", "{n} fără forma cerută de coloană: ",
                           {"valoare", "valori", "", ""}));
        v.push_back(regula(" type value(s) collide with codes: ", R"((\d+) type value\(s\) collide with codes: )", "{n} identice cu coduri: ", {"tip", "tipuri", "", ""}));
        v.push_back(regula(" area mismatch(es): ", R"((\d+) area mismatch\(es\): )", "{n}: ", {"arie nepotrivită", "arii nepotrivite", "", ""}));
        v.push_back(regula(" length mismatch(es): ", R"((\d+) length mismatch\(es\): )", "{n}: ", {"lungime nepotrivită", "lungimi nepotrivite", "", ""}));
        v.push_back(regula(": computed ", R"(: computed (\S+) != stored (\S+))", ": calculat $1 ≠ înscris $2"));
        v.push_back(regula(" invalid geometr(y/ies): ", R"((\d+) invalid geometr\(y/ies\): )", "{n}: ", {"geometrie nevalidă", "geometrii nevalide", "", ""}));
        v.push_back(regula(" overlapping pair(s): ", R"((\d+) overlapping pair\(s\): )", "{n} suprapuse: ", {"pereche", "perechi", "", ""}));
        v.push_back(regula(" feature(s) outside the administrative limit: ", R"((\d+) feature\(s\) outside the administrative limit: )", "{n} în afara limitei administrative: ", kEntitate));
        v.push_back(regula(" feature(s) outside the container: ", R"((\d+) feature\(s\) outside the container: )", "{n} în afara limitei: ", kEntitate));
        v.push_back(regula(" must hold exactly 1 feature, found ", R"((\S+) must hold exactly 1 feature, found (\d+))", "$1 trebuie să aibă exact o entitate, are $2"));
        v.push_back(regula(" feature(s) lack ", R"((\d+) (\S+) feature\(s\) lack (\S+): )", "{n} din $2 fără $3: ", kEntitate));
        v.push_back(regula(" (missing/non-numeric)", R"( \(missing/non-numeric\))", " (lipsă sau nenumeric)"));
        v.push_back(regula(" missing/non-numeric", R"(\.(\S+) missing/non-numeric)", ".$1 lipsă sau nenumeric"));
        v.push_back(regula(" (null geometry)", R"( \(null geometry\))", " (fără geometrie)"));
        v.push_back(regula(" (undecodable: ", R"( \(undecodable: )", " (geometrie necitibilă: "));
        v.push_back(regula(" bad interval(s) in ", R"((\d+) bad interval\(s\) in )", "{n} greșite în ", {"interval", "intervale", "", ""}));
        v.push_back(regula(" SIRUTA value(s) not subordinate to the plan's SIRUTA: ", R"((\d+) SIRUTA value\(s\) not subordinate to the plan's SIRUTA: )",
                           "{n} nesubordonate SIRUTA planului: ", {"cod SIRUTA", "coduri SIRUTA", "", ""}));
        v.push_back(regula("store read failed: ", R"(^store read failed: )", "citirea depozitului de lucru a eșuat: "));
        // The findings written in Romanian without diacritics.
        v.push_back(regula(" nu contine siruta", R"(Stratul (\S+) nu contine siruta)", "Stratul $1 nu conține SIRUTA"));
        v.push_back(regula("Exista mai mult de un fisier GPKG", R"(Exista mai mult de un fisier GPKG)", "Există mai mult de un fișier GPKG"));
        v.push_back(regula("Exista mai mult de un fisier principal la radacina arhivei ZIP", R"(Exista mai mult de un fisier principal la radacina arhivei ZIP)",
                           "Există mai mult de un fișier principal la rădăcina arhivei ZIP"));
        v.push_back(regula("Nu exista fisierul GPKG", R"(Nu exista fisierul GPKG)", "Nu există fișierul GPKG"));
        v.push_back(regula("Numele fisierului GPKG nu respecta formatul asteptat", R"(Numele fisierului GPKG nu respecta formatul asteptat)", "Numele fișierului GPKG nu respectă formatul așteptat"));
        v.push_back(regula("Numele fisierului GPKG nu se poate forma", R"(Numele fisierului GPKG nu se poate forma)", "Numele fișierului GPKG nu se poate forma"));
        v.push_back(regula(" contine mai multe inregistrari pentru siruta", R"( contine mai multe inregistrari pentru siruta)", " conține mai multe înregistrări pentru SIRUTA"));
        v.push_back(regula(" din numele fisierului nu exista in tabela de referinta _siruta", R"( din numele fisierului nu exista in tabela de referinta _siruta)",
                           " din numele fișierului nu există în tabela de referință _siruta"));
        v.push_back(regula("din numele fisierului", R"(din numele fisierului)", "din numele fișierului"));
        v.push_back(regula("Verificati folder", R"(Verificati folder)", "Verificați folder"));
        v.push_back(regula(" sa contina ", R"( sa contina )", " să conțină "));
        v.push_back(regula("urmatoarele", R"(urmatoarele)", "următoarele"));
        v.push_back(regula("numarul corect de fisiere", R"(numarul corect de fisiere)", "numărul corect de fișiere"));
        return v;
    }();
    return reguli;
}

const std::vector<Regula>& inEngleza() {
    static const std::vector<Regula> reguli = [] {
        std::vector<Regula> v;
        v.push_back(regula(" nu contine siruta", R"(Stratul (\S+) nu contine siruta)", "Layer $1 holds no SIRUTA"));
        v.push_back(regula("Exista mai mult de un fisier GPKG", R"(Exista mai mult de un fisier GPKG)", "There is more than one GPKG file"));
        v.push_back(regula("Exista mai mult de un fisier principal la radacina arhivei ZIP", R"(Exista mai mult de un fisier principal la radacina arhivei ZIP)",
                           "There is more than one main file at the root of the ZIP archive"));
        v.push_back(regula("Nu exista fisierul GPKG", R"(Nu exista fisierul GPKG)", "The GPKG file is missing"));
        v.push_back(regula("Numele fisierului GPKG nu respecta formatul asteptat", R"(Numele fisierului GPKG nu respecta formatul asteptat)", "The GPKG file name does not have the expected form"));
        v.push_back(regula("Numele fisierului GPKG nu se poate forma", R"(Numele fisierului GPKG nu se poate forma)", "The GPKG file name cannot be formed"));
        return v;
    }();
    return reguli;
}

}  // namespace

std::string VerificareInLimba(std::string_view verifica) {
    return inlocuieste(std::string(verifica), Limba::Curenta() == Limba::kEngleza ? inEngleza() : inRomana());
}

}  // namespace QV::Addon::Validare
