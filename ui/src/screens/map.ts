import { t } from "../texts";
import { cheama } from "../client";
import { asculta } from "../events";
import { el, panouEroare } from "../dom";
import { comun } from "../state";
import { SVG, drumGeometrie, cadruColectie, culoriZone } from "../map-draw";

export function vedereHarta() {
  const r = cheama("mapFeatures", {});
  if (!r.ok) return [el("h2", { text: t("harta") }), panouEroare(r)];
  var features = (r.data && r.data.features) || [];
  var cadru = cadruColectie(features);
  if (!cadru) return [el("h2", { text: t("harta") }), el("p", { class: "slab", text: t("nimicPeHarta") })];
  var culori = culoriZone();
  var svg = document.createElementNS(SVG, "svg") as SVGSVGElement;
  svg.setAttribute("id", "qv-harta");
  var cale: Record<string, any> = {};
  var legenda: Record<string, any> = {};
  features.forEach(function (f: any) {
    var p = f.properties || {};
    var d = drumGeometrie(f.geometry);
    if (!d) return;
    var simbol = culori[p.featureUuid];
    var culoare = simbol ? simbol.culoare : "#c0c4cc";
    var eticheta = simbol ? String(simbol.cod || p.Cod_ZF || p.layer) : p.layer + " — " + t("faraCuloare");
    legenda[eticheta] = culoare;
    var n = document.createElementNS(SVG, "path");
    n.setAttribute("d", d);
    n.setAttribute("fill", f.geometry.type === "LineString" ? "none" : culoare);
    n.setAttribute("data-uuid", String(p.featureUuid || ""));
    n.setAttribute("data-strat", String(p.layer || ""));
    var titlu = document.createElementNS(SVG, "title");
    titlu.textContent = (p.layer || "") + (p.Cod_SZF || p.Cod_ZF ? " · " + (p.Cod_SZF || p.Cod_ZF) : "");
    n.appendChild(titlu);
    cale[p.featureUuid] = n;
    svg.appendChild(n);
  });
  // The view box in map metres; y runs north, so the drawing flips it.
  var marja = Math.max(cadru[2] - cadru[0], cadru[3] - cadru[1]) * 0.05 || 10;
  var intreg = [cadru[0] - marja, -cadru[3] - marja, cadru[2] - cadru[0] + 2 * marja, cadru[3] - cadru[1] + 2 * marja];
  var vb = intreg.slice();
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
    if (Math.abs(dx) + Math.abs(dy) > 3) tras.mutat = true;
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
    vb = [c.minX - m, -c.maxY - m, c.maxX - c.minX + 2 * m, c.maxY - c.minY + 2 * m];
    aplica();
  };
  var potrivire = el("button", { text: t("potrivire"), onclick: function () { vb = intreg.slice(); aplica(); } });
  var legendaEl = el("div", { class: "legenda", id: "qv-legenda" }, [el("h2", { text: t("legenda") })].concat(Object.keys(legenda).sort().map(function (k) {
    return el("div", {}, [el("span", { class: "mostra", style: "background:" + legenda[k] }), k]);
  })));
  var ceruta = comun.cutieCeruta;
  comun.cutieCeruta = null;
  setTimeout(function () { if (ceruta && comun.incadreaza) comun.incadreaza(ceruta); else aplica(); arataSelectia(); }, 0);
  return [el("div", { class: "actiuni" }, [potrivire]), svg, el("div", { class: "sub-harta" }, [coordonate, scara]), mesaj, legendaEl];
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
