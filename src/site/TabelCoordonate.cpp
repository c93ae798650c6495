#include "site/TabelCoordonate.hpp"

#include <algorithm>
#include <cmath>

namespace QV::Site {

namespace {

// Characters, not bytes: continuation bytes are not counted.
std::size_t caractere(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

void PuneCelula::operator()(std::int32_t rand, const std::string& text, double stanga, double dreapta) const {
    if (text.empty()) return;
    const double x = (stanga + dreapta) * 0.5;
    const double y = randuri.sus - (static_cast<double>(rand) + 0.5) * randuri.inaltime;
    tabel.texte.push_back({{x, y}, text, parametri.marimeText});
}

std::vector<std::string> RupeRanduri(const std::string& text, std::size_t latime) {
    if (latime == 0) latime = 1;
    std::vector<std::string> linii;
    std::string linie;
    std::size_t lungime = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t capat = std::min(text.find(' ', i), text.size());
        std::string cuvant = text.substr(i, capat - i);
        i = capat;
        const std::size_t n = caractere(cuvant);
        if (linie.empty()) {
            linie = std::move(cuvant);
            lungime = n;
        } else if (lungime + 1 + n <= latime) {
            linie += ' ';
            linie += cuvant;
            lungime += 1 + n;
        } else {
            linii.push_back(std::move(linie));
            linie = std::move(cuvant);
            lungime = n;
        }
    }
    if (!linie.empty()) linii.push_back(std::move(linie));
    return linii;
}

DesenTabelCoordonate AsazaTabelCoordonate(const std::vector<PunctTabel>& puncte, bool valide,
                                          const Core::InventarCoordonate::TabelInventar& continut,
                                          const ParametriTabelCoordonate& p) {
    DesenTabelCoordonate desen;
    if (!valide || puncte.empty()) return desen;

    const std::int32_t randuriPeBloc =
        std::max<std::int32_t>(static_cast<std::int32_t>(std::floor(p.inaltimeMaxima / p.inaltimeRand)) - 3, 1);
    const std::int32_t blocuriMaxime = std::max<std::int32_t>(p.blocuriMaxime, 1);
    desen.capacitate = randuriPeBloc * blocuriMaxime;

    const double s = p.scara / 1000.0;
    double estMaxim = puncte.front().est, nordMaxim = puncte.front().nord;
    for (const auto& pt : puncte) {
        estMaxim = std::max(estMaxim, pt.est);
        nordMaxim = std::max(nordMaxim, pt.nord);
    }
    const double stanga = estMaxim + p.distantaTabel * s;
    const double latimeTabel = (p.latimi[0] + p.latimi[1] + p.latimi[2] + p.latimi[3]) * s;
    const GeometrieRanduri randuri{nordMaxim, p.inaltimeRand * s};
    const auto randuriDate = static_cast<std::int32_t>(continut.randuri.size());

    if (randuriDate > desen.capacitate) {
        desen.desenat = false;
        desen.texte.push_back({{stanga + latimeTabel / 2, randuri.sus},
                               "Conturul are " + std::to_string(randuriDate) +
                                   " puncte, prea multe pentru un tabel pe planșă (încap " +
                                   std::to_string(desen.capacitate) + "). Coordonatele sunt în fișierul de lângă plan.",
                               p.marimeText});
        return desen;
    }

    // The crosses, each number away from the centre of all points.
    double cx = 0, cy = 0;
    for (const auto& pt : puncte) {
        cx += pt.est;
        cy += pt.nord;
    }
    cx /= static_cast<double>(puncte.size());
    cy /= static_cast<double>(puncte.size());
    const double brat = p.bratCruce * s;
    for (const auto& pt : puncte) {
        MarcajPunct m;
        m.punct = {pt.est, pt.nord};
        m.orizontala = {{pt.est - brat, pt.nord}, {pt.est + brat, pt.nord}};
        m.verticala = {{pt.est, pt.nord - brat}, {pt.est, pt.nord + brat}};
        double dx = pt.est - cx, dy = pt.nord - cy;
        const double d = std::hypot(dx, dy);
        if (d <= 1e-9) {
            dx = 1;
            dy = 0;
        } else {
            dx /= d;
            dy /= d;
        }
        m.locNumar = {pt.est + dx * p.departareNumar * s, pt.nord + dy * p.departareNumar * s};
        m.textNumar = std::to_string(pt.numar);
        desen.marcaje.push_back(std::move(m));
    }

    const PuneCelula pune{desen, randuri, p};
    const std::int32_t blocuri = std::max<std::int32_t>((randuriDate + randuriPeBloc - 1) / randuriPeBloc, 1);
    desen.blocuri = blocuri;
    const bool cuTitlu = !continut.nume.empty();
    const std::int32_t randCapete = cuTitlu ? 2 : 1;
    const std::int32_t primulRand = randCapete + 1;
    const auto latimeMaximaNota = static_cast<std::size_t>(
        std::max(1.0, std::floor((p.latimi[0] + p.latimi[1] + p.latimi[2] + p.latimi[3]) / (0.7 * p.marimeText))));
    const std::vector<std::string> note = RupeRanduri(continut.nota, latimeMaximaNota);

    for (std::int32_t b = 0; b < blocuri; ++b) {
        const double x0 = stanga + b * (latimeTabel + p.distantaBlocuri * s);
        double x[5] = {x0, 0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) x[k + 1] = x[k] + p.latimi[k] * s;
        if (b == 0) {
            if (cuTitlu) pune(0, continut.nume, x[0], x[4]);
            pune(cuTitlu ? 1 : 0, continut.titlu, x[0], x[4]);
        }
        for (int k = 0; k < 4 && k < static_cast<int>(continut.capete.size()); ++k)
            pune(randCapete, continut.capete[static_cast<std::size_t>(k)], x[k], x[k + 1]);
        const std::int32_t dela = b * randuriPeBloc;
        const std::int32_t panaLa = std::min(randuriDate, dela + randuriPeBloc);
        for (std::int32_t r = dela; r < panaLa; ++r) {
            const auto& celule = continut.randuri[static_cast<std::size_t>(r)];
            for (int k = 0; k < 4 && k < static_cast<int>(celule.size()); ++k)
                pune(primulRand + (r - dela), celule[static_cast<std::size_t>(k)], x[k], x[k + 1]);
        }
        const std::int32_t h = primulRand + (panaLa - dela);
        const bool ultimul = b == blocuri - 1;
        std::int32_t jos = h;
        if (ultimul) {
            pune(h, continut.linieArie, x[0], x[3]);
            pune(h, continut.perimetru, x[3], x[4]);
            for (std::size_t n = 0; n < note.size(); ++n) pune(h + 1 + static_cast<std::int32_t>(n), note[n], x[0], x[4]);
            jos = h + 1 + static_cast<std::int32_t>(note.size());
        }
        const auto yRand = [&](std::int32_t j) { return randuri.sus - j * randuri.inaltime; };
        for (std::int32_t j = 0; j <= jos; ++j) desen.segmente.push_back({{x[0], yRand(j)}, {x[4], yRand(j)}});
        desen.segmente.push_back({{x[0], yRand(0)}, {x[0], yRand(jos)}});
        desen.segmente.push_back({{x[4], yRand(0)}, {x[4], yRand(jos)}});
        desen.segmente.push_back({{x[1], yRand(randCapete)}, {x[1], yRand(h)}});
        desen.segmente.push_back({{x[2], yRand(randCapete)}, {x[2], yRand(h)}});
        desen.segmente.push_back({{x[3], yRand(randCapete)}, {x[3], yRand(ultimul ? h + 1 : h)}});
    }
    return desen;
}

}  // namespace QV::Site
