import { t } from "../texts";
import { cheama } from "../client";
import { asculta } from "../events";
import { el, panouEroare } from "../dom";
import { comun } from "../state";
import { SVG, drumGeometrie, cadruColectie, esteLiniara } from "../map-draw";
import { aspect, aplicaAspect, mostra, type Aspect } from "../simbol";

// The features come in pages of this many: each call stays small, and the map draws what has
// come while the next page is asked for.
export const PAGINA_HARTA = 5000;

export function vedereHarta() {
  const r = cheama("mapFeatures", { symbology: true, offset: 0, limit: PAGINA_HARTA });
  if (!r.ok) return [el("h2", { text: t("harta") }), panouEroare(r)];
  const primele: any[] = (r.data && r.data.features) || [];
  const total: number = r.data && typeof r.data.total === "number" ? r.data.total : primele.length;
  var cadru = cadruColectie(primele);
  if (!cadru) return [el("h2", { text: t("harta") }), el("p", { class: "slab", text: t("nimicPeHarta") })];
  var svg = document.createElementNS(SVG, "svg") as SVGSVGElement;
  svg.setAttribute("id", "qv-harta");
  var defs = document.createElementNS(SVG, "defs");
  svg.appendChild(defs);
  var cale: Record<string, any> = {};
  // The legend: one entry per official row (or per layer without one), drawn like its features.
  var legenda: Record<string, { aspect: Aspect; liniara: boolean; cheie: string }> = {};
  var legendaEl = el("div", { class: "legenda", id: "qv-legenda" });
  // Hatches are spaced in map metres, from the first page's extent.
  var pasModel = Math.max(cadru[2] - cadru[0], cadru[3] - cadru[1]) / 150 || 1;

  function deseneaza(features: any[]) {
    features.forEach(function (f: any) {
      var p = f.properties || {};
      var d = drumGeometrie(f.geometry);
      if (!d) return;
      var liniara = esteLiniara(f.geometry);
      var s = f.symbology;
      var a = aspect(s, liniara, defs, pasModel);
      var eticheta = s ? (s.cheie ? s.cheie + " — " : "") + s.denumire : p.layer + " — " + t("faraCuloare");
      if (!legenda[eticheta]) legenda[eticheta] = { aspect: a, liniara: liniara, cheie: s ? String(s.cheie) : "" };
      var n = document.createElementNS(SVG, "path");
      n.setAttribute("d", d);
      aplicaAspect(n, a);
      if (/Point$/.test(String(f.geometry.type))) { n.setAttribute("stroke-width", "7"); n.setAttribute("stroke-linecap", "round"); }
      n.setAttribute("data-uuid", String(p.featureUuid || ""));
      n.setAttribute("data-strat", String(p.layer || ""));
      if (s && s.cheie) n.setAttribute("data-simbol", String(s.cheie));
      var titlu = document.createElementNS(SVG, "title");
      titlu.textContent = (p.layer || "") + (p.Cod_SZF || p.Cod_ZF ? " · " + (p.Cod_SZF || p.Cod_ZF) : "") + (s ? " · " + s.denumire : "");
      n.appendChild(titlu);
      cale[p.featureUuid] = n;
      svg.appendChild(n);
    });
    legendaEl.textContent = "";
    legendaEl.appendChild(el("h2", { text: t("legenda") }));
    Object.keys(legenda).sort().forEach(function (k) {
      var intrare = el("div", { "data-simbol": legenda[k].cheie }, [k]);
      intrare.insertBefore(mostra(legenda[k].aspect, legenda[k].liniara), intrare.firstChild);
      legendaEl.appendChild(intrare);
    });
  }
  deseneaza(primele);

  // The view box in map metres; y runs north, so the drawing flips it.
  function cadruIntreg(c: number[]) {
    var marja = Math.max(c[2] - c[0], c[3] - c[1]) * 0.05 || 10;
    return [c[0] - marja, -c[3] - marja, c[2] - c[0] + 2 * marja, c[3] - c[1] + 2 * marja];
  }
  var intreg = cadruIntreg(cadru);
  var vb = intreg.slice();
  // Once the user moves the view or the add-on frames a box, later pages leave the view alone.
  var atins = false;
  var coordonate = el("span", { id: "qv-coordonate", text: "E — N —" });
  var scara = el("span", { id: "qv-scara" });
  function aplica() {
    svg.setAttribute("viewBox", vb.join(" "));
    svg.setAttribute("preserveAspectRatio", "xMidYMid meet");
    var latime = svg.clientWidth || 600;
    var inaltime = svg.clientHeight || 400;
    var mPePixel = Math.max(vb[2] / latime, vb[3] / inaltime);
    var tinta = mPePixel * 100;
    var pas = Math.pow(10, Math.floor(Math.log10(tinta)));
    var lungime = [5, 2, 1].map(function (k) { return k * pas; }).filter(function (v) { return v <= tinta; })[0] || pas;
    scara.textContent = "";
    scara.appendChild(el("span", { class: "bara-scara", style: "width:" + Math.round(lungime / mPePixel) + "px" }));
    scara.appendChild(document.createTextNode(" " + lungime + " m"));
  }
  function punctHarta(ev: any) {
    var m = svg.getScreenCTM();
    if (!m) return null;
    var p = new DOMPoint(ev.clientX, ev.clientY).matrixTransform(m.inverse());
    return [p.x, -p.y];
  }
  svg.addEventListener("wheel", function (ev: any) {
    ev.preventDefault();
    var p = punctHarta(ev);
    if (!p) return;
    var k = ev.deltaY > 0 ? 1.25 : 0.8;
    atins = true;
    vb = [p[0] - (p[0] - vb[0]) * k, -p[1] - (-p[1] - vb[1]) * k, vb[2] * k, vb[3] * k];
    aplica();
  }, { passive: false });
  var tras: any = null;
  svg.addEventListener("pointerdown", function (ev: any) { tras = { x: ev.clientX, y: ev.clientY, vb: vb.slice(), mutat: false }; });
  svg.addEventListener("pointermove", function (ev: any) {
    var p = punctHarta(ev);
    if (p) coordonate.textContent = "E " + p[0].toFixed(2) + "  N " + p[1].toFixed(2);
    if (!tras || !(ev.buttons & 1)) return;
    var pe = Math.max(tras.vb[2] / (svg.clientWidth || 1), tras.vb[3] / (svg.clientHeight || 1));
    var dx = ev.clientX - tras.x, dy = ev.clientY - tras.y;
    if (Math.abs(dx) + Math.abs(dy) > 3) { tras.mutat = true; atins = true; }
    vb = [tras.vb[0] - dx * pe, tras.vb[1] - dy * pe, tras.vb[2], tras.vb[3]];
    aplica();
  });
  var mesaj = el("p", { class: "slab", id: "qv-harta-mesaj" });
  svg.addEventListener("pointerup", function (ev: any) {
    var mutat = tras && tras.mutat;
    tras = null;
    if (mutat) return;
    var uuid = ev.target && ev.target.getAttribute ? ev.target.getAttribute("data-uuid") : null;
    if (!uuid) return;
    var sel = cheama("selectFeature", { featureUuid: uuid });
    mesaj.textContent = sel.ok ? t("selectata") + uuid : t("eroareApel") + " " + sel.error.code + ": " + sel.error.message;
    arataSelectia();
  });
  // The host's selection, drawn as it changes.
  function arataSelectia() {
    var s = cheama("getSelection", {});
    var alese: Record<string, any> = {};
    if (s.ok && s.data) (s.data.features || []).forEach(function (f: any) { alese[f.featureUuid] = true; });
    Object.keys(cale).forEach(function (u) { cale[u].classList.toggle("selectata", Boolean(alese[u])); });
  }
  comun.ascultaHarta = arataSelectia;
  comun.incadreaza = function (c: Cutie) {
    var m = Math.max(c.maxX - c.minX, c.maxY - c.minY) * 0.05 || 10;
    atins = true;
    vb = [c.minX - m, -c.maxY - m, c.maxX - c.minX + 2 * m, c.maxY - c.minY + 2 * m];
    aplica();
  };
  var potrivire = el("button", { text: t("potrivire"), onclick: function () { vb = intreg.slice(); aplica(); } });
  var incarcare = el("span", { id: "qv-harta-incarcare", class: "slab", "data-total": String(total), "data-incarcate": String(primele.length) });

  // The later pages, one call at a time with the page free in between; a page that fails stops
  // the loading and says so.
  var incarcate = primele.length;
  function urmatoarea() {
    if (!svg.isConnected) return;  // the user left the map
    if (incarcate >= total) {
      incarcare.textContent = "";
      incarcare.setAttribute("data-gata", "true");
      arataSelectia();
      return;
    }
    incarcare.textContent = t("incarcare") + " " + incarcate + " / " + total;
    const p = cheama("mapFeatures", { symbology: true, offset: incarcate, limit: PAGINA_HARTA });
    if (!p.ok) { incarcare.textContent = ""; incarcare.appendChild(panouEroare(p)); return; }
    const lista: any[] = (p.data && p.data.features) || [];
    if (!lista.length) { incarcate = total; setTimeout(urmatoarea, 0); return; }
    incarcate += lista.length;
    incarcare.setAttribute("data-incarcate", String(incarcate));
    deseneaza(lista);
    const c = cadruColectie(lista);
    if (c) {
      cadru = [Math.min(cadru![0], c[0]), Math.min(cadru![1], c[1]), Math.max(cadru![2], c[2]), Math.max(cadru![3], c[3])];
      intreg = cadruIntreg(cadru);
      if (!atins) { vb = intreg.slice(); aplica(); }
    }
    setTimeout(urmatoarea, 0);
  }

  var ceruta = comun.cutieCeruta;
  comun.cutieCeruta = null;
  setTimeout(function () {
    if (ceruta && comun.incadreaza) comun.incadreaza(ceruta); else aplica();
    arataSelectia();
    urmatoarea();
  }, 0);
  return [el("div", { class: "actiuni" }, [potrivire, incarcare]), svg, el("div", { class: "sub-harta" }, [coordonate, scara]), mesaj, legendaEl];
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
