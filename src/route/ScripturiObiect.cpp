#include "route/ScripturiObiect.hpp"

#include "core/Fnv1a.hpp"
#include "route/DefinitiiObiect.hpp"

namespace QV::Traseu {

namespace {

// A polygon list drawn with poly2_b: A holds (x, y, status) rows, AP the row count of each
// polygon. `inainte` runs before each polygon (a pen choice), `conditie` may leave one out.
std::string BuclaPoligoane(const std::string& a, const std::string& ap, int cadru, const std::string& penUmplere,
                           const std::string& penFond, const std::string& inainte = "",
                           const std::string& conditie = "") {
    std::string s;
    s += "if vardim1(" + a + ") >= 2 then\n";
    s += "  k = 0\n";
    s += "  for p = 1 to vardim1(" + ap + ")\n";
    s += "    n = " + ap + "[p]\n";
    s += "    if n >= 2 and k + n <= vardim1(" + a + ")" + (conditie.empty() ? "" : " and " + conditie) + " then\n";
    if (!inainte.empty()) s += "      " + inainte + "\n";
    s += "      for i = 1 to n\n";
    s += "        put " + a + "[k + i][1], " + a + "[k + i][2], " + a + "[k + i][3]\n";
    s += "      next i\n";
    s += "      poly2_b n, " + std::to_string(cadru) + ", " + penUmplere + ", " + penFond + ", get(nsp)\n";
    s += "    endif\n";
    s += "    k = k + n\n";
    s += "  next p\n";
    s += "endif\n";
    return s;
}

}  // namespace

std::string Script2D() {
    std::string s;
    s += "! Quorvia Traseu vehicul: traseul unui vehicul pus din clicuri in Archicad.\n";
    s += "! Geometria sta in parametrii-tablou (x, y, stare: 1 varf, -1 inchide inelul, 0 capat deschis),\n";
    s += "! iar datele de editare in d01..d64; Quorvia le rescrie la editare. Nu edita tablourile de mana.\n";
    s += "! Straturile (drawindex 10..50): in acelasi strat umplerile se deseneaza inaintea liniilor.\n";
    s += "\n";
    s += "u = GLOB_SCALE / 1000\n";
    s += "\n";

    s += "! ===== 10: anvelopa caroseriei (umplere plina, deschisa) si distanta de siguranta\n";
    s += "drawindex 10\nfill umpl\nline_type 1\npen pA\n";
    s += BuclaPoligoane("caro", "caroP", 3, "pAF", "pAF");
    s += "line_type ltM\npen pM\n";
    s += BuclaPoligoane("marj", "marjP", 1, "pM", "0");

    s += "! ===== 20: iesirile de pe carosabil, urmele rotilor, contururile, drumul barei\n";
    s += "drawindex 20\nfill umplC\nline_type 1\npen pR\n";
    s += BuclaPoligoane("confl", "conflP", 3, "pRF", "pRF");
    s += BuclaPoligoane("urme", "urmeP", 1, "pU", "0",
                        "cu = 2 : if p <= vardim1(urmeC) then cu = urmeC[p]\n      if cu = 1 then pen pU else pen pUs");
    s += "if aCtr and vardim1(ctur) >= 5 then\n";
    s += "  pen pF\n";
    s += "  for g = 0 to int(vardim1(ctur) / 5) - 1\n";
    s += "    for i = 1 to 5\n";
    s += "      put ctur[g * 5 + i][1], ctur[g * 5 + i][2], ctur[g * 5 + i][3]\n";
    s += "    next i\n";
    s += "    poly2_b 5, 1, pF, 0, get(nsp)\n";
    s += "  next g\n";
    s += "endif\n";
    s += "line_type ltX\npen pX\n";
    s += BuclaPoligoane("axb", "axbP", 1, "pX", "0");
    s += "line_type 1\nfill umplC\n";
    s += "if vardim1(sg) >= 4 then\n";
    s += "  for g = 0 to int(vardim1(sg) / 4) - 1\n";
    s += "    for i = 1 to 4\n";
    s += "      put sg[g * 4 + i][1], sg[g * 4 + i][2], sg[g * 4 + i][3]\n";
    s += "    next i\n";
    s += "    poly2_b 4, 2, pX, pX, get(nsp)\n";
    s += "  next g\n";
    s += "endif\n";

    s += "! ===== 30, 40: vehiculul desenat\n";
    s += "if aVeh and vardim1(vp) >= 3 then\n";
    s += "  dim fpn[11]\n";
    s += "  fpn[1] = pVF : fpn[2] = pVG : fpn[3] = pV : fpn[4] = pVD : fpn[5] = pVS : fpn[6] = pVS\n";
    s += "  fpn[7] = pVR : fpn[8] = pVI : fpn[9] = pVM : fpn[10] = pVL : fpn[11] = pVO\n";
    s += "  drawindex 30\n  fill umplC\n  line_type 1\n";
    s += "  k = 0\n";
    s += "  for p = 1 to vardim1(vpP)\n";
    s += "    n = vpP[p] : c = 0\n";
    s += "    if p <= vardim1(vpC) then c = vpC[p]\n";
    s += "    if n >= 3 and k + n <= vardim1(vp) and c >= 1 and c <= 11 and c <> 3 then\n";
    s += "      for i = 1 to n\n";
    s += "        put vp[k + i][1], vp[k + i][2], vp[k + i][3]\n";
    s += "      next i\n";
    s += "      poly2_b n, 2, fpn[c], fpn[c], get(nsp)\n";
    s += "    endif\n";
    s += "    k = k + n\n";
    s += "  next p\n";
    s += "  if vardim1(vl) >= 2 then\n";
    s += "    k = 0\n";
    s += "    for p = 1 to vardim1(vlP)\n";
    s += "      n = vlP[p] : c = 0\n";
    s += "      if p <= vardim1(vlC) then c = vlC[p]\n";
    s += "      b = c : if c > 100 then b = c - 100\n";
    s += "      ok = 1 : if (b = 3 or b = 5) and GLOB_SCALE > 250 then ok = 0\n";
    s += "      if ok and n >= 2 and k + n <= vardim1(vl) then\n";
    s += "        pn = pVFin\n";
    s += "        if b = 1 or b = 4 or b = 6 then pn = pV\n";
    s += "        if b = 5 then pn = pVDes\n";
    s += "        if c > 100 then pn = pVC\n";
    s += "        pen pn\n";
    s += "        for i = 1 to n\n";
    s += "          put vl[k + i][1], vl[k + i][2], vl[k + i][3]\n";
    s += "        next i\n";
    s += "        poly2_b n, 1, pn, 0, get(nsp)\n";
    s += "      endif\n";
    s += "      k = k + n\n";
    s += "    next p\n";
    s += "  endif\n";
    s += "  drawindex 40\n";
    s += "  k = 0\n";
    s += "  for p = 1 to vardim1(vpP)\n";
    s += "    n = vpP[p] : c = 0\n";
    s += "    if p <= vardim1(vpC) then c = vpC[p]\n";
    s += "    if n >= 3 and k + n <= vardim1(vp) and (c = 3 or c = 103) then\n";
    s += "      pc = pV : pu = pVI\n";
    s += "      if c = 103 then pc = pVC : pu = pVC\n";
    s += "      pen pc\n";
    s += "      for i = 1 to n\n";
    s += "        put vp[k + i][1], vp[k + i][2], vp[k + i][3]\n";
    s += "      next i\n";
    s += "      poly2_b n, 3, pu, pu, get(nsp)\n";
    s += "    endif\n";
    s += "    k = k + n\n";
    s += "  next p\n";
    s += "endif\n";

    s += "! ===== 50: numerele punctelor, razele virajelor, punctele de neatins, eticheta, legenda\n";
    s += "drawindex 50\nline_type 1\nfill umplC\n";
    s += "define style \"qvNr\" \"Arial\", 2.2, 5, 1\n";
    s += "define style \"qvRaza\" \"Arial\", 2.0, 8, 0\n";
    s += "define style \"qvTraseu\" \"Arial\", 2.0, 1, 0\n";
    s += "define style \"qvTitlu\" \"Arial\", 2.4, 1, 1\n";
    s += "define style \"qvLeg\" \"Arial\", 2.0, 4, 0\n";
    s += "define style \"qvVz\" \"Arial\", 2.0, 5, 1\n";
    // Turning radii.
    s += "if aRz and nRz >= 1 then\n";
    s += "  style \"qvRaza\"\n";
    s += "  for i = 1 to min(nRz, vardim1(rz))\n";
    s += "    cx = rz[i][1] : cy = rz[i][2]\n";
    s += "    pen pK\n    line_type ltM\n";
    s += "    line2 cx, cy, rz[i][3], rz[i][4]\n";
    s += "    line2 cx, cy, rz[i][5], rz[i][6]\n";
    s += "    line_type 1\n";
    s += "    line2 cx - 1.5 * u, cy, cx + 1.5 * u, cy\n";
    s += "    line2 cx, cy - 1.5 * u, cx, cy + 1.5 * u\n";
    s += "    for j = 0 to 1\n";
    s += "      ex = rz[i][3 + 2 * j] : ey = rz[i][4 + 2 * j]\n";
    s += "      f = 0.34 : if j = 1 then f = 0.50\n";
    s += "      dx = ex - cx : dy = ey - cy\n";
    s += "      if abs(dx) <= 0.000001 then\n        ua = 90\n      else\n        ua = atn(dy / dx)\n      endif\n";
    s += "      t = str(\"%.1m\", rz[i][7 + j])\n";
    s += "      pz = strstr(t, \".\")\n";
    s += "      if pz > 0 then t = strsub(t, 1, pz - 1) + \",\" + strsub(t, pz + 1, strlen(t) - pz)\n";
    s += "      if j = 0 then t = \"R ext. \" + t + \" m\" else t = \"R int. \" + t + \" m\"\n";
    s += "      add2 cx + dx * f, cy + dy * f\n      rot2 ua\n";
    s += "      text2 0, 0.6 * u, t\n";
    s += "      del 2\n";
    s += "    next j\n";
    s += "  next i\n";
    s += "endif\n";
    // Maximum speeds.
    s += "if aVz and nRz >= 1 then\n";
    s += "  style \"qvVz\"\n  pen pK\n";
    s += "  for i = 1 to min(nRz, vardim1(rz))\n";
    s += "    if i <= vardim1(rzV) then\n";
    s += "      if rzV[i] >= 5 then\n";
    s += "        if rzV[i] > 60 then t = \"max 60+ km/h\" else t = \"max \" + str(\"%.0m\", rzV[i]) + \" km/h\"\n";
    s += "        cx = rz[i][1] : cy = rz[i][2]\n";
    s += "        mx = (rz[i][3] + rz[i][5]) / 2 : my = (rz[i][4] + rz[i][6]) / 2\n";
    s += "        dd = sqr((cx - mx) ^ 2 + (cy - my) ^ 2)\n";
    s += "        if dd <= 0.000001 then\n          dx = 0 : dy = -1\n        else\n"
         "          dx = (cx - mx) / dd : dy = (cy - my) / dd\n        endif\n";
    s += "        d = 2.1 * u + abs(dx) * stw(t) * u / 2 + abs(dy) * u\n";
    s += "        text2 cx + dx * d, cy + dy * d, t\n";
    s += "      endif\n";
    s += "    endif\n";
    s += "  next i\n";
    s += "endif\n";
    s += "if aVz and nVzC >= 1 then\n";
    s += "  style \"qvVz\"\n  pen pK\n";
    s += "  for i = 1 to min(nVzC, vardim1(vzC))\n";
    s += "    if vzC[i][4] >= 5 then\n";
    s += "      if vzC[i][4] > 60 then t = \"max 60+ km/h\" else t = \"max \" + str(\"%.0m\", vzC[i][4]) + \" km/h\"\n";
    s += "      dx = cos(vzC[i][3]) : dy = sin(vzC[i][3])\n";
    s += "      d = 0.6 * u + abs(dx) * stw(t) * u / 2 + abs(dy) * u\n";
    s += "      text2 vzC[i][1] + dx * d, vzC[i][2] + dy * d, t\n";
    s += "    endif\n";
    s += "  next i\n";
    s += "endif\n";
    // Unreachable points.
    s += "pen pR\nr = 1.5 * u\n";
    s += "for i = 1 to vardim1(neat)\n";
    s += "  if abs(neat[i][1]) > 0 or abs(neat[i][2]) > 0 then\n";
    s += "    circle2 neat[i][1], neat[i][2], r\n";
    s += "    line2 neat[i][1] - r, neat[i][2] - r, neat[i][1] + r, neat[i][2] + r\n";
    s += "    line2 neat[i][1] - r, neat[i][2] + r, neat[i][1] + r, neat[i][2] - r\n";
    s += "  endif\n";
    s += "next i\n";
    // Chosen points.
    s += "if aNr and nPct >= 1 then\n";
    s += "  style \"qvNr\"\n  pen pX\n";
    s += "  for i = 1 to min(nPct, vardim1(pct))\n";
    s += "    x = pct[i][1] : y = pct[i][2]\n";
    s += "    poly2_b 2, 3, pVF, pVF, x, y, 901, 2.5 * u, 360, 4001\n";
    s += "    if pct[i][3] < 0.5 then t = \"S\" else t = str(\"%.0m\", pct[i][3])\n";
    s += "    text2 x, y, t\n";
    s += "    hotspot2 x, y\n";
    s += "  next i\n";
    s += "endif\n";
    // Label and legend.
    s += "y = etY\n";
    s += "if aEt then\n";
    s += "  pen pC\n  style \"qvTitlu\"\n  text2 etX, y, et1\n";
    s += "  style \"qvTraseu\"\n  text2 etX, y - 3.9 * u, et2\n";
    s += "  if etK = 1 then pen pOK\n  if etK = 2 then pen pR\n";
    s += "  text2 etX, y - 7.1 * u, et3\n";
    s += "  y = y - 12.0 * u\n";
    s += "endif\n";
    s += "if aLeg then\n";
    s += "  style \"qvLeg\"\n";
    s += "  dim lg[5]\n  lg[1] = lg1 : lg[2] = lg2 : lg[3] = lg3 : lg[4] = lg4 : lg[5] = lg5\n";
    s += "  for i = 1 to 5\n";
    s += "    yy = y - (i - 1) * 3.6 * u\n";
    s += "    line_type 1\n";
    s += "    if i = 1 then\n      fill umpl\n      pen pA\n"
         "      poly2_b 5, 3, pAF, pAF, etX, yy - u, 1, etX + 8 * u, yy - u, 1, etX + 8 * u, yy + u, 1, etX, yy + u, 1, etX, yy - u, -1\n"
         "    endif\n";
    s += "    if i = 2 then\n      pen pM\n      line_type ltM\n      line2 etX, yy, etX + 8 * u, yy\n    endif\n";
    s += "    if i = 3 then\n      pen pU\n      line2 etX, yy, etX + 8 * u, yy\n    endif\n";
    s += "    if i = 4 then\n      pen pX\n      line_type ltX\n      line2 etX, yy, etX + 8 * u, yy\n    endif\n";
    s += "    if i = 5 then\n      fill umplC\n      pen pR\n"
         "      poly2_b 5, 3, pRF, pRF, etX, yy - u, 1, etX + 8 * u, yy - u, 1, etX + 8 * u, yy + u, 1, etX, yy + u, 1, etX, yy - u, -1\n"
         "    endif\n";
    s += "    pen pC\n    line_type 1\n";
    s += "    text2 etX + 10 * u, yy, lg[i]\n";
    s += "  next i\n";
    s += "endif\n";
    s += "hotspot2 0, 0\n";
    return s;
}

std::string Script3D() {
    std::string s;
    s += "! Quorvia Traseu vehicul, modelul 3D: vehiculul la punctele alese (silueta laterala extrudata pe latime,\n";
    s += "! roti cilindrice) si anvelopa caroseriei ca fasie pe sol. Asa apare traseul in sectiuni, fatade si 3D.\n";
    struct Material {
        const char* nume;
        const char* culoare;
    };
    static constexpr Material kMateriale[] = {
        {"qvAlb", "0.93, 0.94, 0.95"},    {"qvRosu", "0.85, 0.20, 0.17"},    {"qvGeam", "0.62, 0.74, 0.86"},
        {"qvDetaliu", "0.80, 0.82, 0.85"}, {"qvSasiu", "0.23, 0.27, 0.32"},   {"qvGirofar", "0.17, 0.40, 0.70"},
        {"qvRoata", "0.12, 0.13, 0.15"},   {"qvAnvelopa", "0.78, 0.86, 0.96"}, {"qvPlastic", "0.23, 0.27, 0.33"},
        {"qvAlu", "0.76, 0.79, 0.82"},     {"qvFar", "0.96, 0.92, 0.79"},      {"qvSemnal", "0.91, 0.64, 0.24"},
        {"qvStop", "0.78, 0.20, 0.17"},    {"qvPrelata", "0.90, 0.92, 0.93"},  {"qvButuc", "0.60, 0.64, 0.69"},
        {"qvAtinge", "0.95, 0.10, 0.10"},
    };
    for (const auto& m : kMateriale) s += std::string("define material \"") + m.nume + "\" 2, " + m.culoare + "\n";
    s += "pen pV\n";
    // The envelope: the draped strip when it is complete, else a flat 2 cm prism per polygon.
    s += "if aAnv3 and nFsT >= 1 and vardim1(fsT) >= nFsT and vardim1(fsV) >= 3 then\n";
    s += "  material \"qvAnvelopa\"\n";
    s += "  for t = 1 to nFsT\n";
    s += "    a = fsT[t][1] : b = fsT[t][2] : c = fsT[t][3] : m = fsT[t][4]\n";
    s += "    plane_ 3, fsV[a][1], fsV[a][2], fsV[a][3], 1 - bittest(m, 0), "
         "fsV[b][1], fsV[b][2], fsV[b][3], 1 - bittest(m, 1), "
         "fsV[c][1], fsV[c][2], fsV[c][3], 1 - bittest(m, 2)\n";
    s += "  next t\n";
    s += "else\n";
    s += "  if aAnv3 and vardim1(caro) >= 4 then\n";
    s += "    material \"qvAnvelopa\"\n";
    s += "    k = 0\n";
    s += "    for p = 1 to vardim1(caroP)\n";
    s += "      n = caroP[p]\n";
    s += "      if n >= 4 and k + n <= vardim1(caro) then\n";
    s += "        for i = 1 to n\n";
    s += "          st = 15 : if caro[k + i][3] < 0 then st = -1\n";
    s += "          put caro[k + i][1], caro[k + i][2], st\n";
    s += "        next i\n";
    s += "        prism_ n, 0.02, get(nsp)\n";
    s += "      endif\n";
    s += "      k = k + n\n";
    s += "    next p\n";
    s += "  endif\n";
    s += "endif\n";
    // The vehicles at the chosen poses and at the places where they touch.
    s += "if v3d > 0 and nPz >= 1 and vardim1(l3) >= 3 then\n";
    s += "  q0 = 1 : if v3d = 1 then q0 = nPz\n";
    s += "  for q = q0 to nPz\n";
    s += "    for cb = 0 to nCorp - 1\n";
    s += "      qx = 0 : qy = 0 : qa = 0 : qz = 0 : qp = 0 : qt = 0\n";
    s += "      if cb = 0 then\n        qx = pz[q][1] : qy = pz[q][2] : qa = pz[q][3]\n"
         "      else\n        qx = pz2[q][1] : qy = pz2[q][2] : qa = pz2[q][3]\n      endif\n";
    s += "      if nPzZ >= q then\n";
    s += "        if cb = 0 then\n";
    s += "          qz = pzZ[q][1] : qp = pzZ[q][2]\n";
    s += "          if vardim2(pzZ) >= 3 then qt = pzZ[q][3]\n";
    s += "        else\n";
    s += "          if vardim1(pz2Z) >= q then\n";
    s += "            qz = pz2Z[q][1] : qp = pz2Z[q][2]\n";
    s += "            if vardim2(pz2Z) >= 3 then qt = pz2Z[q][3]\n";
    s += "          endif\n";
    s += "        endif\n";
    s += "      endif\n";
    s += "      gosub \"qvCorp\"\n";
    s += "    next cb\n";
    s += "  next q\n";
    s += "  for q = 1 to nPzA\n";
    s += "    for cb = 0 to nCorp - 1\n";
    s += "      qx = pzA[q][1] : qy = pzA[q][2] : qa = pzA[q][3] : qz = pzA[q][4] : qp = pzA[q][5] : qt = 1\n";
    s += "      if cb = 1 and vardim1(pzA2) >= q then\n";
    s += "        qx = pzA2[q][1] : qy = pzA2[q][2] : qa = pzA2[q][3] : qz = pzA2[q][4] : qp = pzA2[q][5]\n";
    s += "      endif\n";
    s += "      gosub \"qvCorp\"\n";
    s += "    next cb\n";
    s += "  next q\n";
    s += "endif\n";
    s += "end\n";
    s += "\n\"qvCorp\":\n";
    s += "  add qx, qy, qz\n  rotz qa\n  roty -qp\n";
    s += "  k = 0\n";
    s += "  for p = 1 to vardim1(l3P)\n";
    s += "    n = l3P[p]\n";
    s += "    if l3B[p] = cb and n >= 3 and k + n <= vardim1(l3) then\n";
    s += "      mc = l3M[p]\n";
    s += "      mt = \"qvDetaliu\"\n";
    s += "      if mc = 1 then mt = \"qvAlb\"\n";
    s += "      if mc = 2 then mt = \"qvRosu\"\n";
    s += "      if mc = 3 then mt = \"qvGeam\"\n";
    s += "      if mc = 5 then mt = \"qvSasiu\"\n";
    s += "      if mc = 6 then mt = \"qvGirofar\"\n";
    s += "      if mc = 7 then mt = \"qvPlastic\"\n";
    s += "      if mc = 8 then mt = \"qvAlu\"\n";
    s += "      if mc = 9 then mt = \"qvFar\"\n";
    s += "      if mc = 10 then mt = \"qvSemnal\"\n";
    s += "      if mc = 11 then mt = \"qvStop\"\n";
    s += "      if mc = 12 then mt = \"qvPrelata\"\n";
    s += "      if qt = 1 and mc <> 3 then mt = \"qvAtinge\"\n";
    s += "      material mt\n";
    s += "      add 0, l3D[p] + l3W[p] / 2, 0\n      rotx 90\n";
    s += "      for i = 1 to n\n";
    s += "        put l3[k + i][1], l3[k + i][2], l3[k + i][3]\n";
    s += "      next i\n";
    s += "      prism_ n, l3W[p], get(nsp)\n";
    s += "      del 2\n";
    s += "    endif\n";
    s += "    k = k + n\n";
    s += "  next p\n";
    s += "  material \"qvRoata\"\n";
    s += "  for r = 1 to min(nRt, vardim1(rt3))\n";
    s += "    if rt3B[r] = cb then\n";
    s += "      add rt3[r][1], rt3[r][2] + rt3[r][4] / 2, rt3[r][3]\n      rotx 90\n";
    s += "      cylind rt3[r][4], rt3[r][3]\n      del 2\n";
    s += "    endif\n";
    s += "  next r\n";
    s += "  for iC = 1 to min(nCy, vardim1(cy3))\n";
    s += "    if cy3B[iC] = cb then\n";
    s += "      material \"qvAlu\"\n";
    s += "      if cy3M[iC] = 7 then material \"qvPlastic\"\n";
    s += "      if cy3M[iC] = 14 then material \"qvButuc\"\n";
    s += "      add cy3[iC][1], cy3[iC][2] + cy3W[iC] / 2, cy3[iC][3]\n      rotx 90\n";
    s += "      cylind cy3W[iC], cy3[iC][4]\n      del 2\n";
    s += "    endif\n";
    s += "  next iC\n";
    s += "  pen pV\n";
    s += "  for iL = 1 to min(nLn, vardim1(ln3))\n";
    s += "    if ln3B[iL] = cb then\n";
    s += "      lin_ ln3[iL][1], ln3Y[iL], ln3[iL][2], ln3[iL][3], ln3Y[iL], ln3[iL][4]\n";
    s += "      lin_ ln3[iL][1], -ln3Y[iL], ln3[iL][2], ln3[iL][3], -ln3Y[iL], ln3[iL][4]\n";
    s += "    endif\n";
    s += "  next iL\n";
    s += "  del 3\n";
    s += "return\n";
    return s;
}

std::uint32_t AmprentaScripturi(int varianta) {
    const std::string text = Script2D() + "\n" + Script3D() + "\n" + ScriptParametri(varianta);
    const std::uint32_t h = Core::fnv1a32(text) & 0x7FFFFFFFu;
    return h == 0 ? 1u : h;
}

}  // namespace QV::Traseu
