#include "export/Bilant.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>

#include "core/geos/GeosContext.hpp"
#include "core/geos/GeosGeometry.hpp"

namespace QV::Core::Export::Bilant {

namespace {

// Unit of a zone layer's finding: "existent" → "existente", "propus" → "propuse".
std::string pluralBilant(std::string_view eticheta) { return std::string(eticheta) + "e"; }

// x / 100 (hectares, as hundredths of a hectare) or x (square metres), halves away from zero.
std::int64_t rotunjesteBilant(double arieMp, int unitate) {
    const double v = unitate == kHectare ? arieMp / 100.0 : arieMp;
    return static_cast<std::int64_t>(std::llround(v));
}

std::string zecimalBilant(std::uint64_t v) { return std::to_string(v); }

// Shares in hundredths of a percent by the largest remainder; nothing when the column sums to 0.
std::optional<std::vector<std::int64_t>> cotePartiBilant(const std::vector<double>& arii) {
    double suma = 0;
    for (double a : arii) suma += a;
    if (!(suma > 0)) return std::nullopt;
    const std::size_t n = arii.size();
    std::vector<std::int64_t> cote(n);
    std::vector<double> resturi(n);
    std::int64_t sumaCote = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double q = arii[i] / suma * 10000.0;
        const double f = std::floor(q);
        cote[i] = static_cast<std::int64_t>(f);
        resturi[i] = q - f;
        sumaCote += cote[i];
    }
    std::vector<std::size_t> ordine(n);
    std::iota(ordine.begin(), ordine.end(), std::size_t{0});
    std::stable_sort(ordine.begin(), ordine.end(), [&](std::size_t a, std::size_t b) {
        if (resturi[a] != resturi[b]) return resturi[a] > resturi[b];
        return arii[a] > arii[b];
    });
    std::int64_t d = 10000 - sumaCote;
    for (std::size_t k = 0; d > 0 && k < n; ++k, --d) cote[ordine[k]] += 1;
    for (std::size_t k = n; d < 0 && k > 0; --k) {
        const std::size_t i = ordine[k - 1];
        if (cote[i] > 0) {
            cote[i] -= 1;
            ++d;
        }
    }
    return cote;
}

void adaugaLaCodBilant(std::map<std::string, SumaCod>& coduri, const Zona& z, double arie, bool existent) {
    auto [it, nou] = coduri.try_emplace(z.codZf);
    SumaCod& s = it->second;
    if (nou) s.cod = z.codZf;
    if (existent) {
        s.existent += arie;
        ++s.nrExistent;
    } else {
        s.propus += arie;
        ++s.nrPropus;
    }
    if (s.denumire.empty()) s.denumire = z.tipZf;
}

void linieCsvBilant(std::string& out, std::string_view linie) {
    out += linie;
    out += "\r\n";
}

}  // namespace

bool estePug(std::string_view tipPlan) {
    if (tipPlan.size() != 3) return false;
    std::string sus(tipPlan);
    for (char& c : sus)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return sus == "PUG";
}

MasuraStrat taieLaIntravilan(const std::vector<Zona>& zone, const std::vector<Geom::Geometry>& referinte, bool taie) {
    MasuraStrat r;
    Acoperire& a = r.acoperire;
    GeosContext geos;

    r.arii.reserve(zone.size());
    for (const auto& z : zone) r.arii.push_back(Geom::area(z.geometrie));

    std::optional<GeosGeometry> referinta;
    {
        std::vector<GeosGeometry> bune;
        for (const auto& g : referinte) {
            auto gg = GeosGeometry::fromGeometry(geos, g);
            if (!gg) continue;
            auto valid = gg->makeValidStructure();
            if (!valid) continue;
            bune.push_back(std::move(*valid));
        }
        if (!bune.empty()) {
            auto u = GeosGeometry::unionAll(geos, bune);
            if (u) referinta.emplace(std::move(*u));
        }
        if (referinta) {
            if (auto arie = referinta->area()) {
                a.arieReferinta = *arie;
                a.areReferinta = true;
            }
        } else if (!referinte.empty()) {
            a.mesaj = taie ? "intravilanul nu s-a putut citi, deci zonele nu sunt tăiate la el"
                           : "limita planului nu s-a putut citi";
        }
    }
    a.taiata = taie && referinta.has_value();

    std::vector<GeosGeometry> reparate;
    reparate.reserve(zone.size());
    std::uint64_t necitite = 0;
    for (std::size_t i = 0; i < zone.size(); ++i) {
        auto gg = GeosGeometry::fromGeometry(geos, zone[i].geometrie);
        std::optional<GeosGeometry> valid;
        if (gg) {
            if (auto v = gg->makeValidStructure()) valid.emplace(std::move(*v));
        }
        if (!valid) {
            ++necitite;
            if (a.taiata) r.arii[i] = 0;
            continue;
        }
        if (a.taiata) {
            auto taiat = valid->intersection(*referinta);
            std::optional<double> arie;
            if (taiat) {
                if (auto ar = taiat->area()) arie = *ar;
            }
            if (arie) {
                r.arii[i] = *arie;
            } else {
                r.arii[i] = 0;
                ++necitite;
            }
        }
        reparate.push_back(std::move(*valid));
    }

    for (double v : r.arii) a.sumaZonelor += v;
    if (necitite > 0) a.mesaj = std::to_string(necitite) + " zone nu s-au putut citi ca geometrie";

    if (zone.empty()) {
        a.faraZona = a.arieReferinta;
        a.verificata = a.mesaj.empty();
        return r;
    }
    if (reparate.empty()) return r;

    auto reuniune = GeosGeometry::unionAll(geos, reparate);
    if (!reuniune) {
        a.mesaj = "reuniunea zonelor nu s-a putut calcula";
        return r;
    }
    if (a.taiata) {
        auto interior = reuniune->intersection(*referinta);
        auto arieInterior = interior ? interior->area() : Result<double>(std::unexpected(interior.error()));
        if (!arieInterior) {
            a.mesaj = "acoperirea intravilanului nu s-a putut calcula";
            return r;
        }
        a.arieReuniune = *arieInterior;
        auto lipsa = referinta->difference(*reuniune);
        auto arieLipsa = lipsa ? lipsa->area() : Result<double>(std::unexpected(lipsa.error()));
        if (!arieLipsa) {
            a.mesaj = "acoperirea intravilanului nu s-a putut calcula";
            return r;
        }
        a.faraZona = *arieLipsa;
        a.inAfara = 0;
    } else {
        auto arie = reuniune->area();
        if (!arie) {
            a.mesaj = "aria reuniunii nu s-a putut calcula";
            return r;
        }
        a.arieReuniune = *arie;
        if (referinta) {
            auto lipsa = referinta->difference(*reuniune);
            auto arieLipsa = lipsa ? lipsa->area() : Result<double>(std::unexpected(lipsa.error()));
            if (!arieLipsa) {
                a.mesaj = "acoperirea planului nu s-a putut calcula";
                return r;
            }
            a.faraZona = *arieLipsa;
            auto afara = reuniune->difference(*referinta);
            auto arieAfara = afara ? afara->area() : Result<double>(std::unexpected(afara.error()));
            if (!arieAfara) {
                a.mesaj = "acoperirea planului nu s-a putut calcula";
                return r;
            }
            a.inAfara = *arieAfara;
        }
    }
    a.suprapuneri = std::max(a.sumaZonelor - a.arieReuniune, 0.0);
    a.verificata = a.mesaj.empty();
    return r;
}

Masuratori alcatuieste(const std::vector<Zona>& existente, const std::vector<Zona>& propuse, const Limite& limite) {
    Masuratori m;
    const bool taieExistent = !limite.intravilanExistent.empty();
    const bool taiePropus = !limite.intravilanPropus.empty();
    auto ex = taieLaIntravilan(existente, taieExistent ? limite.intravilanExistent : limite.plan, taieExistent);
    auto pr = taieLaIntravilan(propuse, taiePropus ? limite.intravilanPropus : limite.plan, taiePropus);

    std::map<std::string, SumaCod> coduri;  // byte order of the code texts
    for (std::size_t i = 0; i < existente.size(); ++i) adaugaLaCodBilant(coduri, existente[i], ex.arii[i], true);
    for (std::size_t i = 0; i < propuse.size(); ++i) adaugaLaCodBilant(coduri, propuse[i], pr.arii[i], false);

    std::optional<SumaCod> faraCod;
    for (auto& [cod, suma] : coduri) {
        if (cod.empty())
            faraCod = std::move(suma);
        else
            m.randuri.push_back(std::move(suma));
    }
    if (faraCod) m.randuri.push_back(std::move(*faraCod));
    m.zoneExistente = existente.size();
    m.zonePropuse = propuse.size();
    m.existent = std::move(ex.acoperire);
    m.propus = std::move(pr.acoperire);
    return m;
}

Tabel calculeaza(const Masuratori& masuratori, int unitate) {
    Tabel t;
    t.unitate = unitate == kHectare ? "ha" : "mp";

    struct Pastrat {
        const SumaCod* suma;
        std::int64_t existent;
        std::int64_t propus;
    };
    std::vector<Pastrat> pastrate;
    for (const auto& s : masuratori.randuri) {
        const std::int64_t e = rotunjesteBilant(s.existent, unitate);
        const std::int64_t p = rotunjesteBilant(s.propus, unitate);
        if (e != 0 || p != 0) pastrate.push_back({&s, e, p});
    }

    std::vector<double> ariiExistente, ariiPropuse;
    for (const auto& p : pastrate) {
        ariiExistente.push_back(p.suma->existent);
        ariiPropuse.push_back(p.suma->propus);
    }
    const auto coteExistente = cotePartiBilant(ariiExistente);
    const auto cotePropuse = cotePartiBilant(ariiPropuse);

    std::int64_t totalExistent = 0, totalPropus = 0;
    for (std::size_t i = 0; i < pastrate.size(); ++i) {
        const auto& p = pastrate[i];
        RandTabel r;
        r.cod = p.suma->cod;
        r.denumire = p.suma->cod.empty() ? std::string("Zone fără cod") : p.suma->denumire;
        r.existent = textValoare(p.existent, unitate);
        r.propus = textValoare(p.propus, unitate);
        r.existentProcent = coteExistente ? textProcent((*coteExistente)[i]) : "-";
        r.propusProcent = cotePropuse ? textProcent((*cotePropuse)[i]) : "-";
        r.diferenta = textValoare(p.propus - p.existent, unitate);
        totalExistent += p.existent;
        totalPropus += p.propus;
        t.randuri.push_back(std::move(r));
    }
    t.total.denumire = "TOTAL";
    t.total.existent = textValoare(totalExistent, unitate);
    t.total.propus = textValoare(totalPropus, unitate);
    t.total.existentProcent = coteExistente ? "100,00" : "-";
    t.total.propusProcent = cotePropuse ? "100,00" : "-";
    t.total.diferenta = textValoare(totalPropus - totalExistent, unitate);
    return t;
}

std::string verificaAcoperirea(const Acoperire& a, std::string_view eticheta, int unitate) {
    if (a.verificata) {
        const double t = std::max(1.0, 0.0001 * (a.areReferinta ? a.arieReferinta : a.sumaZonelor));
        std::vector<std::string> elemente;
        if (a.suprapuneri >= t) elemente.push_back(textArie(a.suprapuneri, unitate) + " se suprapun (numărate de două ori)");
        if (a.areReferinta && a.faraZona >= t) {
            elemente.push_back(textArie(a.faraZona, unitate) +
                               (a.taiata ? " din intravilanul " + std::string(eticheta) + " nu au nicio zonă"
                                         : std::string(" din plan nu au nicio zonă")));
        }
        if (a.areReferinta && !a.taiata && a.inAfara >= t)
            elemente.push_back(textArie(a.inAfara, unitate) + " ies din limita planului");
        if (elemente.empty()) return {};
        std::string text = "Zonele " + pluralBilant(eticheta) + ": ";
        for (std::size_t i = 0; i < elemente.size(); ++i) {
            if (i > 0) text += i + 1 == elemente.size() ? " și " : ", ";
            text += elemente[i];
        }
        return text + ".";
    }
    if (!a.mesaj.empty()) return "Acoperirea zonelor " + pluralBilant(eticheta) + " nu s-a putut verifica: " + a.mesaj + ".";
    return {};
}

std::string scrieCsv(const Masuratori& m, int unitate, std::string_view titlu) {
    const Tabel t = calculeaza(m, unitate);
    const std::string& u = t.unitate;
    const bool taiat = m.existent.taiata || m.propus.taiata;
    std::string out = "\xEF\xBB\xBF";
    linieCsvBilant(out, "Bilanț teritorial;" + textCsv(titlu));
    if (taiat) linieCsvBilant(out, "Suprafețele sunt ale zonelor tăiate la intravilanul fiecărui strat (existent, propus).");
    linieCsvBilant(out, "Zonă funcțională;Cod;Existent (" + u + ");Existent (%);Propus (" + u + ");Propus (%);Diferență (" +
                            u + ")");
    auto rand = [&](const RandTabel& r) {
        // The code goes through the same quoting as the names: a code holding ";" or a line
        // break would otherwise shift or split the row.
        linieCsvBilant(out, textCsv(r.denumire) + ";" + textCsv(r.cod) + ";" + r.existent + ";" + r.existentProcent +
                                ";" + r.propus + ";" + r.propusProcent + ";" + r.diferenta);
    };
    for (const auto& r : t.randuri) rand(r);
    rand(t.total);
    linieCsvBilant(out, "");
    linieCsvBilant(out, "Verificarea acoperirii (mp);Existent;Propus");
    auto valori = [&](std::string_view eticheta, double e, double p) {
        linieCsvBilant(out, std::string(eticheta) + ";" + formateaza(e, 2) + ";" + formateaza(p, 2));
    };
    const bool referinta = m.existent.areReferinta || m.propus.areReferinta;
    if (referinta)
        valori(taiat ? "Aria intravilanului" : "Aria planului (PlanSpatial)", m.existent.arieReferinta,
               m.propus.arieReferinta);
    valori("Suma zonelor", m.existent.sumaZonelor, m.propus.sumaZonelor);
    valori("Aria reuniunii zonelor", m.existent.arieReuniune, m.propus.arieReuniune);
    valori("Suprapuneri (numărate de două ori)", m.existent.suprapuneri, m.propus.suprapuneri);
    if (referinta) {
        valori("Fără nicio zonă", m.existent.faraZona, m.propus.faraZona);
        if (!taiat) valori("Ies din limita planului", m.existent.inAfara, m.propus.inAfara);
    }
    linieCsvBilant(out, "Zone (număr);" + zecimalBilant(m.zoneExistente) + ";" + zecimalBilant(m.zonePropuse));
    for (const auto& [acoperire, eticheta] :
         {std::pair{&m.existent, std::string_view("existent")}, std::pair{&m.propus, std::string_view("propus")}}) {
        const std::string constatare = verificaAcoperirea(*acoperire, eticheta, unitate);
        if (!constatare.empty()) linieCsvBilant(out, textCsv(constatare));
    }
    linieCsvBilant(out, "");
    const std::string regula =
        std::string(unitate == kHectare ? "fiecare rând se rotunjește la 0,01 ha" : "fiecare rând se rotunjește la 1 mp") +
        ", totalul e suma rândurilor rotunjite, iar procentele se calculează din suprafețele exacte și se rotunjesc "
        "prin metoda resturilor celor mai mari, ca fiecare coloană să dea 100,00";
    linieCsvBilant(out, "Regula de rotunjire;" + textCsv(regula));
    return out;
}

Result<void> scrieFisierCsv(const std::filesystem::path& fisier, const Masuratori& masuratori, int unitate,
                            std::string_view titlu) {
    const std::string text = scrieCsv(masuratori, unitate, titlu);
    std::filesystem::path partial = fisier;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) {
            std::error_code ignorat;
            std::filesystem::remove(partial, ignorat);
            return fail(ErrorCode::Io, "cannot write " + partial.string(), "Bilant::scrieFisierCsv");
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, fisier, ec);
    if (ec) {
        std::error_code ignorat;
        std::filesystem::remove(partial, ignorat);
        return fail(ErrorCode::Io, "cannot place " + fisier.string() + ": " + ec.message(), "Bilant::scrieFisierCsv");
    }
    return {};
}

std::string formateaza(double valoare, int zecimale) {
    const double f = std::pow(10.0, zecimale);
    double y = std::round(valoare * f) / f;
    if (y == 0) y = 0.0;  // never "-0,00"
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, y, std::chars_format::fixed, zecimale);
    if (ec != std::errc()) return "0";
    std::string s(buf, end);
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

std::string grupeazaMiile(std::string_view text) {
    std::string semn;
    if (!text.empty() && text.front() == '-') {
        semn = "-";
        text.remove_prefix(1);
    }
    const std::size_t virgula = text.find(',');
    const std::string_view intreg = text.substr(0, virgula);
    const std::string_view rest = virgula == std::string_view::npos ? std::string_view{} : text.substr(virgula);
    std::string grupat;
    for (std::size_t i = 0; i < intreg.size(); ++i) {
        if (i > 0 && (intreg.size() - i) % 3 == 0) grupat += '.';
        grupat += intreg[i];
    }
    return semn + grupat + std::string(rest);
}

std::string textArie(double arieMp, int unitate) {
    if (unitate == kHectare) return grupeazaMiile(formateaza(arieMp / 10000.0, 2)) + " ha";
    return grupeazaMiile(formateaza(arieMp, 0)) + " mp";
}

std::string textValoare(std::int64_t v, int unitate) {
    if (unitate != kHectare) return std::to_string(v);
    return textProcent(v);
}

std::string textProcent(std::int64_t v) {
    const std::uint64_t m = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string s = v < 0 ? "-" : "";
    s += std::to_string(m / 100);
    s += ',';
    const std::uint64_t sutimi = m % 100;
    if (sutimi < 10) s += '0';
    s += std::to_string(sutimi);
    return s;
}

std::string textCsv(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c == '\n' || c == '\t' || c == '\r') c = ' ';
    if (s.find_first_of(";\"") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

}  // namespace QV::Core::Export::Bilant
