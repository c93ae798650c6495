import { t } from "../texts";
import { cheama } from "../client";
import { asculta } from "../events";
import { el, panouEroare, arataEroare } from "../dom";
import { comun } from "../state";
import { aspect, mostra, type Aspect } from "../simbol";
import { creeazaHarta, areDeDesenat, type IntrareHarta } from "../harta-ol";
import { RELUARI_LISTA } from "../pagini";

// The features come in pages of this many: each call stays small, and the map draws what has
// come while the next page is asked for.
export const PAGINA_HARTA = 5000;

function esteLiniara(g: any): boolean {
  return Boolean(g) && /(LineString|Point)$/.test(String(g.type));
}

export function vedereHarta() {
  const r = cheama("mapFeatures", { symbology: true, offset: 0, limit: PAGINA_HARTA });
  if (!r.ok) return [el("h2", { text: t("harta") }), panouEroare(r)];
  const primele: any[] = (r.data && r.data.features) || [];
  let total: number = r.data && typeof r.data.total === "number" ? r.data.total : primele.length;
  // Later pages are asked at the change cursor of the first one (see the loading below).
  let cursor: number | null = r.data && typeof r.data.cursor === "number" ? r.data.cursor : null;
  let reluari = 0;
  if (!areDeDesenat(primele)) return [el("h2", { text: t("harta") }), el("p", { class: "slab", text: t("nimicPeHarta") })];
  var coordonate = el("span", { id: "qv-coordonate", text: "E — N —" });
  var scara = el("span", { id: "qv-scara" });
  var mesaj = el("p", { class: "slab", id: "qv-harta-mesaj" });
  var harta = creeazaHarta({
    id: "qv-harta", coordonate: coordonate, scara: scara, inspectie: true,
    laClic: function (uuid) {
      var sel = cheama("selectFeature", { featureUuid: uuid });
      if (sel.ok) { mesaj.removeAttribute("data-cod"); mesaj.textContent = t("selectata") + uuid; }
      else arataEroare(mesaj, sel.error);
      arataSelectia();
    },
  });
  // The legend: one entry per official row (or per layer without one), drawn like its features.
  var legenda: Record<string, { aspect: Aspect; liniara: boolean; cheie: string }> = {};
  var legendaEl = el("div", { class: "legenda", id: "qv-legenda" });

  function deseneaza(features: any[]) {
    var intrari: IntrareHarta[] = [];
    features.forEach(function (f: any) {
      var p = f.properties || {};
      if (!f.geometry) return;
      var liniara = esteLiniara(f.geometry);
      var s = f.symbology;
      var a = aspect(s, liniara);
      var eticheta = s ? (s.cheie ? s.cheie + " — " : "") + s.denumire : p.layer + " — " + t("faraCuloare");
      if (!legenda[eticheta]) legenda[eticheta] = { aspect: a, liniara: liniara, cheie: s ? String(s.cheie) : "" };
      intrari.push({
        uuid: String(p.featureUuid || ""), strat: String(p.layer || ""), cheie: s && s.cheie ? String(s.cheie) : "",
        geometrie: f.geometry, aspect: a,
        titlu: (p.layer || "") + (p.Cod_SZF || p.Cod_ZF ? " · " + (p.Cod_SZF || p.Cod_ZF) : "") + (s ? " · " + s.denumire : ""),
      });
    });
    harta.adauga(intrari);
    legendaEl.textContent = "";
    legendaEl.appendChild(el("h2", { text: t("legenda") }));
    Object.keys(legenda).sort().forEach(function (k) {
      var intrare = el("div", { "data-simbol": legenda[k].cheie }, [k]);
      intrare.insertBefore(mostra(legenda[k].aspect, legenda[k].liniara), intrare.firstChild);
      legendaEl.appendChild(intrare);
    });
  }
  deseneaza(primele);

  // Once the user moves the view or the add-on frames a box, later pages leave the view alone.
  var atins = false;
  harta.laMutare(function () { atins = true; });
  // The host's selection, drawn as it changes.
  function arataSelectia() {
    var s = cheama("getSelection", {});
    var alese: string[] = [];
    if (s.ok && s.data) (s.data.features || []).forEach(function (f: any) { alese.push(String(f.featureUuid)); });
    harta.seteazaSelectia(alese);
  }
  comun.ascultaHarta = arataSelectia;
  comun.incadreaza = function (c: Cutie) {
    atins = true;
    harta.incadreaza([c.minX, c.minY, c.maxX, c.maxY]);
  };
  var potrivire = el("button", { id: "qv-potrivire", text: t("potrivire"), onclick: function () { harta.potriveste(); } });
  var incarcare = el("span", { id: "qv-harta-incarcare", class: "slab", "data-total": String(total), "data-incarcate": String(primele.length) });

  // The later pages, one call at a time with the page free in between; a page that fails stops
  // the loading and says so.
  var incarcate = primele.length;
  function urmatoarea() {
    if (!harta.element.isConnected) return;  // the user left the map
    if (incarcate >= total) {
      incarcare.textContent = "";
      incarcare.setAttribute("data-gata", "true");
      arataSelectia();
      return;
    }
    incarcare.textContent = t("incarcare") + " " + incarcate + " / " + total;
    const cerere: Record<string, unknown> = { symbology: true, offset: incarcate, limit: PAGINA_HARTA };
    if (cursor !== null) cerere.cursor = cursor;
    const p = cheama("mapFeatures", cerere);
    // The plan changed since the first page: what is drawn belongs to another list, so the map is
    // cleared and drawn again from the first page (a few times at most).
    if (!p.ok && p.error.code === "E_LIST_CHANGED" && reluari < RELUARI_LISTA) {
      reluari++;
      harta.goleste();
      legenda = {};
      incarcate = 0;
      total = 1;
      cursor = null;
      setTimeout(urmatoarea, 0);
      return;
    }
    if (!p.ok) { incarcare.textContent = ""; incarcare.appendChild(panouEroare(p)); return; }
    if (typeof p.data.cursor === "number") cursor = p.data.cursor;
    if (typeof p.data.total === "number") total = p.data.total;
    incarcare.setAttribute("data-total", String(total));
    const lista: any[] = (p.data && p.data.features) || [];
    if (!lista.length) { incarcate = total; setTimeout(urmatoarea, 0); return; }
    incarcate += lista.length;
    incarcare.setAttribute("data-incarcate", String(incarcate));
    deseneaza(lista);
    if (!atins) harta.potriveste();
    setTimeout(urmatoarea, 0);
  }

  var ceruta = comun.cutieCeruta;
  comun.cutieCeruta = null;
  setTimeout(function () {
    if (ceruta && comun.incadreaza) comun.incadreaza(ceruta); else harta.potriveste();
    arataSelectia();
    urmatoarea();
  }, 0);
  return [el("div", { class: "actiuni" }, [potrivire, incarcare]), harta.element, el("div", { class: "sub-harta" }, [coordonate, scara]), mesaj, legendaEl];
}
asculta("selectionChanged", function () { if (comun.ascultaHarta && location.hash === "#/harta") comun.ascultaHarta(); });

// The add-on asks the map to frame a box in Stereo 70: { minX, minY, maxX, maxY } in metres.
export interface Cutie { minX: number; minY: number; maxX: number; maxY: number }
export function cutieValida(d: any): Cutie | null {
  if (!d || typeof d !== "object") return null;
  const c = { minX: Number(d.minX), minY: Number(d.minY), maxX: Number(d.maxX), maxY: Number(d.maxY) };
  if (![c.minX, c.minY, c.maxX, c.maxY].every(isFinite) || c.maxX < c.minX || c.maxY < c.minY) return null;
  return c;
}
asculta("zoomToBox", function (date) {
  const c = cutieValida(date);
  if (!c) { console.warn("zoomToBox: the box needs finite minX, minY, maxX, maxY"); return; }
  if (location.hash === "#/harta" && comun.incadreaza) comun.incadreaza(c);
  else { comun.cutieCeruta = c; location.hash = "#/harta"; }
});
