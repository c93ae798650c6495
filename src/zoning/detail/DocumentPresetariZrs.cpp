// The supplementary-regulation presets shipped inside the add-on: one JSON document, read once.
// Widths are total widths, symmetric about the axis (the legal per-side distance, doubled).

#include "zoning/detail/DocumentPresetariZrs.hpp"

namespace QV::Zone::detail {

std::string_view TextPresetariZrs() {
    static constexpr std::string_view kText = R"json({
  "_comment": "Lățimi totale, simetrice față de ax: distanța pe parte din actul normativ, dublată. Valorile sunt orientative; răspunderea rămâne a proiectantului.",
  "tipZonaRLU": "Zonă de reglementare suplimentară / de restricții",
  "dataVerificare": "2026-11-09",
  "presets": [
    {
      "id": "gaz-transport-protectie-dn150",
      "eticheta": "Gaz transport >6 bar — protecție (De ≤ 168,3 mm)",
      "eticheta_en": "Gas transmission >6 bar — protection (OD ≤ 168.3 mm)",
      "codZRS": "ZRS27",
      "latimeTotalaM": 4,
      "temei": "Ordin ANRE 118/2013, anexa 9, tabelul A9.1 (2 m pe parte din ax, plus raza conductei)",
      "temei_en": "ANRE Order 118/2013, annex 9, table A9.1 (2 m each side of the axis, plus the pipe radius)",
      "badge": "Norma adaugă diametrul exterior al conductei la lățimea de aici, deci verifică diametrul",
      "badge_en": "The norm adds the outer diameter of the pipe to this width, so check the diameter"
    },
    {
      "id": "gaz-transport-protectie-dn300",
      "eticheta": "Gaz transport >6 bar — protecție (219,1 < De ≤ 323,9 mm)",
      "eticheta_en": "Gas transmission >6 bar — protection (219.1 < OD ≤ 323.9 mm)",
      "codZRS": "ZRS27",
      "latimeTotalaM": 6,
      "temei": "Ordin ANRE 118/2013, anexa 9, tabelul A9.1 (3 m pe parte din ax, plus raza conductei)",
      "temei_en": "ANRE Order 118/2013, annex 9, table A9.1 (3 m each side of the axis, plus the pipe radius)",
      "badge": "Norma adaugă diametrul exterior al conductei la lățimea de aici, deci verifică diametrul",
      "badge_en": "The norm adds the outer diameter of the pipe to this width, so check the diameter"
    },
    {
      "id": "gaz-transport-protectie-dn500",
      "eticheta": "Gaz transport >6 bar — protecție (355,6 < De ≤ 508 mm)",
      "eticheta_en": "Gas transmission >6 bar — protection (355.6 < OD ≤ 508 mm)",
      "codZRS": "ZRS27",
      "latimeTotalaM": 8,
      "temei": "Ordin ANRE 118/2013, anexa 9, tabelul A9.1 (4 m pe parte din ax, plus raza conductei)",
      "temei_en": "ANRE Order 118/2013, annex 9, table A9.1 (4 m each side of the axis, plus the pipe radius)",
      "badge": "Norma adaugă diametrul exterior al conductei la lățimea de aici, deci verifică diametrul",
      "badge_en": "The norm adds the outer diameter of the pipe to this width, so check the diameter"
    },
    {
      "id": "gaz-transport-protectie-dn500plus",
      "eticheta": "Gaz transport >6 bar — protecție (De > 559 mm)",
      "eticheta_en": "Gas transmission >6 bar — protection (OD > 559 mm)",
      "codZRS": "ZRS27",
      "latimeTotalaM": 12,
      "temei": "Ordin ANRE 118/2013, anexa 9, tabelul A9.1 (6 m pe parte din ax, plus raza conductei)",
      "temei_en": "ANRE Order 118/2013, annex 9, table A9.1 (6 m each side of the axis, plus the pipe radius)",
      "badge": "Norma adaugă diametrul exterior al conductei la lățimea de aici, deci verifică diametrul",
      "badge_en": "The norm adds the outer diameter of the pipe to this width, so check the diameter"
    },
    {
      "id": "gaz-transport-siguranta",
      "eticheta": "Gaz transport >6 bar — distanță de siguranță la clădiri",
      "eticheta_en": "Gas transmission >6 bar — safety distance to buildings",
      "codZRS": "ZRS27",
      "latimeTotalaM": 40,
      "temei": "Ordin ANRE 118/2013 art. 32 (mod. Ordin 41/2018), anexa 10 (20 m pe parte din ax, la clădiri)",
      "temei_en": "ANRE Order 118/2013 art. 32 (amended by Order 41/2018), annex 10 (20 m each side of the axis, for buildings)",
      "badge": "Distanța se stabilește pe obiect și o poate schimba o evaluare de risc, deci cere avizul operatorului",
      "badge_en": "The distance is set per object and a risk assessment can change it, so the operator's approval is needed"
    },
    {
      "id": "gaz-distributie-protectie",
      "eticheta": "Gaz distribuție ≤6 bar — protecție",
      "eticheta_en": "Gas distribution ≤6 bar — protection",
      "codZRS": "ZRS27",
      "latimeTotalaM": 1,
      "temei": "NTPEE-2018 art. 25 (Ordin ANRE 89/2018, mod. 2/2023): 0,5 m de la generatoarea exterioară",
      "temei_en": "NTPEE-2018 art. 25 (Ordin ANRE 89/2018, amended by 2/2023), 0.5 m from the outer surface of the pipe",
      "badge": "Norma măsoară de la generatoarea exterioară a conductei, nu din ax — verifică diametrul",
      "badge_en": "The norm measures from the outer surface of the pipe, not from the axis — check the diameter"
    },
    {
      "id": "drum-autostrada-protectie",
      "eticheta": "Autostradă — zonă de protecție",
      "eticheta_en": "Motorway — protection zone",
      "codZRS": "ZRS14",
      "latimeTotalaM": 100,
      "temei": "OG 43/1997, Anexa 1 (50 m pe parte din ax)",
      "temei_en": "OG 43/1997, Anexa 1 (50 m each side of the axis)",
      "badge": "Zona de siguranță rutieră (1,5–5 m de la marginea platformei) depinde de relief — negenerabilă ca buffer",
      "badge_en": "The road safety zone (1.5–5 m from the edge of the roadway) depends on the terrain — it cannot be generated as a buffer"
    },
    {
      "id": "drum-dn-protectie",
      "eticheta": "Drum național — zonă de protecție",
      "eticheta_en": "National road — protection zone",
      "codZRS": "ZRS14",
      "latimeTotalaM": 44,
      "temei": "OG 43/1997, Anexa 1 (22 m pe parte din ax)",
      "temei_en": "OG 43/1997, Anexa 1 (22 m each side of the axis)",
      "badge": "Zona de siguranță rutieră (1,5–5 m de la marginea platformei) depinde de relief — negenerabilă ca buffer",
      "badge_en": "The road safety zone (1.5–5 m from the edge of the roadway) depends on the terrain — it cannot be generated as a buffer"
    },
    {
      "id": "drum-dj-protectie",
      "eticheta": "Drum județean — zonă de protecție",
      "eticheta_en": "County road — protection zone",
      "codZRS": "ZRS14",
      "latimeTotalaM": 40,
      "temei": "OG 43/1997, Anexa 1 (20 m pe parte din ax)",
      "temei_en": "OG 43/1997, Anexa 1 (20 m each side of the axis)",
      "badge": "Zona de siguranță rutieră (1,5–5 m de la marginea platformei) depinde de relief — negenerabilă ca buffer",
      "badge_en": "The road safety zone (1.5–5 m from the edge of the roadway) depends on the terrain — it cannot be generated as a buffer"
    },
    {
      "id": "drum-dc-protectie",
      "eticheta": "Drum comunal — zonă de protecție",
      "eticheta_en": "Commune road — protection zone",
      "codZRS": "ZRS14",
      "latimeTotalaM": 36,
      "temei": "OG 43/1997, Anexa 1 (18 m pe parte din ax)",
      "temei_en": "OG 43/1997, Anexa 1 (18 m each side of the axis)",
      "badge": "Zona de siguranță rutieră (1,5–5 m de la marginea platformei) depinde de relief — negenerabilă ca buffer",
      "badge_en": "The road safety zone (1.5–5 m from the edge of the roadway) depends on the terrain — it cannot be generated as a buffer"
    },
    {
      "id": "cf-siguranta",
      "eticheta": "Cale ferată — zonă de siguranță",
      "eticheta_en": "Railway — safety zone",
      "codZRS": "ZRS13",
      "latimeTotalaM": 40,
      "temei": "OUG 12/1998 art. 29 (20 m din axul liniei extreme)",
      "temei_en": "OUG 12/1998 art. 29 (20 m from the axis of the outermost track)"
    },
    {
      "id": "cf-protectie-maxim",
      "eticheta": "Cale ferată — zonă de protecție (maxim legal)",
      "eticheta_en": "Railway — protection zone (legal maximum)",
      "codZRS": "ZRS13",
      "latimeTotalaM": 200,
      "temei": "OUG 12/1998 art. 29 (100 m = MAXIMUL legal, nu valoare fixă)",
      "temei_en": "OUG 12/1998 art. 29 (100 m is the legal maximum, not a fixed value)",
      "badge": "100 m e maximul legal, nu o valoare normată — dimensionează cu administratorul infrastructurii",
      "badge_en": "100 m is the legal maximum, not a set value — size it with the infrastructure manager"
    },
    {
      "id": "lea-110kv",
      "eticheta": "LEA 110 kV — culoar din tabelul vechi",
      "eticheta_en": "Overhead line 110 kV — corridor (old table)",
      "codZRS": "ZRS25",
      "latimeTotalaM": 37,
      "temei": "NTE 003/04/00 + Norma tehnică 2007 (semi-lățime istorică 18,5 m)",
      "temei_en": "NTE 003/04/00 + Norma tehnică 2007 (former half-width 18.5 m)",
      "badge": "Lățimea fixă din tabel s-a abrogat la 1 iulie 2025 (Ordin ANRE 106/2023). Culoarul rămâne, lățimea se calculează pe fiecare deschidere și o confirmă operatorul",
      "badge_en": "The fixed table width was repealed on 1 July 2025 (ANRE Order 106/2023). The corridor remains, its width is computed per span and the operator confirms it"
    },
    {
      "id": "lea-220kv",
      "eticheta": "LEA 220 kV — culoar din tabelul vechi",
      "eticheta_en": "Overhead line 220 kV — corridor (old table)",
      "codZRS": "ZRS25",
      "latimeTotalaM": 55,
      "temei": "NTE 003/04/00 + Norma tehnică 2007 (semi-lățime istorică 27,5 m)",
      "temei_en": "NTE 003/04/00 + Norma tehnică 2007 (former half-width 27.5 m)",
      "badge": "Lățimea fixă din tabel s-a abrogat la 1 iulie 2025 (Ordin ANRE 106/2023). Culoarul rămâne, lățimea se calculează pe fiecare deschidere și o confirmă operatorul",
      "badge_en": "The fixed table width was repealed on 1 July 2025 (ANRE Order 106/2023). The corridor remains, its width is computed per span and the operator confirms it"
    },
    {
      "id": "lea-400kv",
      "eticheta": "LEA 400 kV — culoar din tabelul vechi",
      "eticheta_en": "Overhead line 400 kV — corridor (old table)",
      "codZRS": "ZRS25",
      "latimeTotalaM": 75,
      "temei": "NTE 003/04/00 + Norma tehnică 2007 (semi-lățime istorică 37,5 m)",
      "temei_en": "NTE 003/04/00 + Norma tehnică 2007 (former half-width 37.5 m)",
      "badge": "Lățimea fixă din tabel s-a abrogat la 1 iulie 2025 (Ordin ANRE 106/2023). Culoarul rămâne, lățimea se calculează pe fiecare deschidere și o confirmă operatorul",
      "badge_en": "The fixed table width was repealed on 1 July 2025 (ANRE Order 106/2023). The corridor remains, its width is computed per span and the operator confirms it"
    },
    {
      "id": "apa-albie-mica",
      "eticheta": "Curs de apă (albie < 10 m) — protecție",
      "eticheta_en": "Watercourse (bed < 10 m) — protection",
      "codZRS": "ZRS33",
      "latimeTotalaM": 10,
      "temei": "Legea apelor 107/1996, Anexa 2 (5 m de la LIMITA albiei minore)",
      "temei_en": "Legea apelor 107/1996, Anexa 2 (5 m from the edge of the minor riverbed)",
      "badge": "Norma măsoară de la LIMITA albiei minore, nu din ax — folosește banda din contur unde ai limita; cod vocab ZRS33 (alt tip) — fâșia de protecție a albiei nu are cod dedicat",
      "badge_en": "The norm measures from the edge of the minor riverbed, not from the axis — use the band from the outline where you have the edge; vocabulary code ZRS33 (another type) — the protection strip of the riverbed has no code of its own"
    },
    {
      "id": "apa-albie-medie",
      "eticheta": "Curs de apă (albie 10–50 m) — protecție",
      "eticheta_en": "Watercourse (bed 10–50 m) — protection",
      "codZRS": "ZRS33",
      "latimeTotalaM": 30,
      "temei": "Legea apelor 107/1996, Anexa 2 (15 m de la LIMITA albiei minore)",
      "temei_en": "Legea apelor 107/1996, Anexa 2 (15 m from the edge of the minor riverbed)",
      "badge": "Norma măsoară de la LIMITA albiei minore, nu din ax — folosește banda din contur unde ai limita; cod vocab ZRS33 (alt tip) — fâșia de protecție a albiei nu are cod dedicat",
      "badge_en": "The norm measures from the edge of the minor riverbed, not from the axis — use the band from the outline where you have the edge; vocabulary code ZRS33 (another type) — the protection strip of the riverbed has no code of its own"
    }
  ]
}
)json";
    return kText;
}

}  // namespace QV::Zone::detail
