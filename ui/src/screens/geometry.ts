import { t } from "../texts";
import { cheama } from "../client";
import { el, panouEroare, lista, paginare } from "../dom";
import { citesteInPagini } from "../pagini";
import { creeazaHarta } from "../harta-ol";

// ---- Geometry: zone operations, previewed before they are applied ---------------------------
function desenPrevizualizare(items: any) {
  var harta = creeazaHarta({ id: "qv-previzualizare" });
  harta.adauga(items.map(function (it: any, i: any) {
    var culoare = ["#e8d56a", "#9fc5e8", "#b6d7a8", "#f4cccc"][i % 4];
    return { uuid: String(it.featureUuid || "previzualizare-" + i), strat: String(it.layer || ""), cheie: "", geometrie: it.geometry,
      aspect: { fill: /Polygon$/.test(String(it.geometry && it.geometry.type)) ? culoare : "none", stroke: "currentColor", strokeWidth: 1, dash: "" } };
  }));
  var cadru = harta.cadruDate();
  if (cadru) setTimeout(function () { harta.incadreaza(cadru!); }, 0);
  return harta.element;
}

// The operations the geometry routes offer, the text key of each, and what each needs: "zone" at
// least this many zones chosen, "linie" a line (a chosen line feature or a polyline selected in the
// host), "latime" a width in metres.
interface Operatie { kind: string; cheie: string; zone: number; linie: boolean; latime: boolean }
const OPERATII: Operatie[] = [
  { kind: "combine", cheie: "opCombine", zone: 2, linie: false, latime: false },
  { kind: "combineToNew", cheie: "opCombineToNew", zone: 2, linie: false, latime: false },
  { kind: "splitByLine", cheie: "opSplitByLine", zone: 1, linie: true, latime: false },
  { kind: "extendToLine", cheie: "opExtendToLine", zone: 1, linie: true, latime: false },
  { kind: "subtractCorridor", cheie: "opSubtractCorridor", zone: 1, linie: true, latime: true },
  { kind: "corridorFromAxis", cheie: "opCorridorFromAxis", zone: 0, linie: true, latime: true },
  { kind: "bandFromArea", cheie: "opBandFromArea", zone: 1, linie: false, latime: true },
];

// The polylines selected in the host: operands that are not features of the plan.
function poliliniiSelectate(): any[] {
  const r = cheama("getSelectionSummary", {});
  if (!r.ok || !r.data) return [];
  return (r.data.operands || []).filter((o: any) => o && o.kind === "polyline" && o.geometry).map((o: any) => o.geometry);
}

export function vedereGeometrie() {
  var parti: Node[] = [el("h2", { text: t("geometrie") })];
  var alese: Record<string, true> = {};
  var linii: Record<string, true> = {};
  var corp = el("tbody");
  var randuri: any[] = [];
  // A long plan's features a page at a time; what is ticked stays ticked across pages.
  var pagini = paginare("qv-geometrie-pagini", function (bucata) {
    corp.textContent = "";
    bucata.forEach(function (r: any) {
      var p = r.p;
      var tinta = r.zona ? alese : linii;
      var bifa = el("input", { type: "checkbox", value: p.featureUuid, "data-fel": r.zona ? "zona" : "linie",
        onchange: function (e: any) { if (e.target.checked) tinta[p.featureUuid] = true; else delete tinta[p.featureUuid]; } });
      bifa.checked = Boolean(tinta[p.featureUuid]);
      corp.appendChild(el("tr", { "data-uuid": p.featureUuid }, [el("td", {}, [bifa]), el("td", { text: String(p.layer) }),
        el("td", { text: String(p.Cod_SZF || p.Cod_ZF || "") }), el("td", { class: "slab", text: p.featureUuid.slice(0, 8) })]));
    });
  });
  // The plan's zones and lines, read from the route a page at a time; the list grows as they come.
  var incarcare = el("span", { id: "qv-geometrie-incarcare", class: "slab", role: "status" });
  var eroareLista: any = null;
  var sincron = true;  // the first page is read before this screen is drawn
  citesteInPagini(function (features, citite, total) {
    features.forEach(function (f: any) {
      var p = f.properties || {};
      if (!p.featureUuid) return;
      var zona = /^ZF/.test(String(p.layer));
      var linie = !zona && f.geometry && /LineString$/.test(String(f.geometry.type));
      if (zona || linie) randuri.push({ p: p, zona: zona });
    });
    pagini.seteaza(randuri, pagini.pagina());
    incarcare.textContent = citite < total ? t("incarcare") + " " + citite + " / " + total : "";
  }, function (eroare) {
    incarcare.textContent = "";
    if (eroare && sincron) eroareLista = eroare;
    else if (eroare) incarcare.appendChild(panouEroare(eroare));
    else pagini.bara.setAttribute("data-gata", "true");
  }, function () { return corp.isConnected; }, undefined, function () {
    // The plan changed while its list was read: listed again from the start.
    randuri.length = 0;
    pagini.seteaza(randuri, pagini.pagina());
  });
  sincron = false;
  if (eroareLista) return parti.concat([panouEroare(eroareLista)]);
  var alegere = el("select", { id: "qv-geometrie-operatie" },
    OPERATII.map((o) => el("option", { value: o.kind, text: t(o.cheie) })));
  var latime = el("input", { type: "number", id: "qv-geometrie-latime", min: "0.01", step: "0.5", value: "10", style: "width:8em" });
  var campLatime = el("label", { class: "camp" }, [el("span", { text: t("latimeM") }), latime]);
  function operatia(): Operatie { return OPERATII.filter((o) => o.kind === alegere.value)[0] || OPERATII[0]; }
  function arataCampuri() { campLatime.hidden = !operatia().latime; aplica.disabled = true; }
  alegere.addEventListener("change", arataCampuri);
  var rezultat = el("div", { id: "qv-geometrie-rezultat", role: "status" });
  function lipsa(cheie: string) {
    rezultat.textContent = "";
    rezultat.appendChild(el("p", { class: "eroare", role: "alert", text: t(cheie) }));
    return null;
  }
  function cerere() {
    var op = operatia();
    var zone = Object.keys(alese);
    var uuids = zone.concat(op.linie ? Object.keys(linii) : []);
    if (op.zone >= 2 && zone.length < 2) return lipsa("alegeDoua");
    if (op.zone === 1 && zone.length < 1) return lipsa("alegeUna");
    var c: Record<string, unknown> = { kind: op.kind, features: uuids };
    if (op.linie) {
      var geometrii = poliliniiSelectate();
      if (!Object.keys(linii).length && !geometrii.length) return lipsa("alegeLinie");
      if (geometrii.length) c.geometries = geometrii;
    }
    if (op.latime) {
      var w = Number(latime.value);
      if (!(w > 0) || !isFinite(w)) return lipsa("latimeGresita");
      c.widthMeters = w;
    }
    return c;
  }
  function refuz(r: any) {
    return panouEroare(r, t("refuzata").trim());
  }
  var aplica = el("button", { id: "qv-geometrie-aplica", text: t("aplicaOp"), disabled: "disabled", onclick: function () {
    var c = cerere();
    if (!c) return;
    const r = cheama("geomApply", c);
    rezultat.textContent = "";
    aplica.disabled = true;
    rezultat.appendChild(r.ok ? el("p", { class: "verde", text: t("aplicata") }) : refuz(r));
  } });
  var previzualizeaza = el("button", { class: "principal", id: "qv-geometrie-previzualizeaza", text: t("previzualizeaza"), onclick: function () {
    var c = cerere();
    if (!c) return;
    const r = cheama("geomPreview", c);
    rezultat.textContent = "";
    aplica.disabled = !r.ok || Boolean(r.data && r.data.noOp);
    if (!r.ok) { rezultat.appendChild(refuz(r)); return; }
    var items = (r.data && r.data.items) || [];
    if (r.data && r.data.noOp) rezultat.appendChild(el("p", { class: "slab", id: "qv-geometrie-nimic", text: t("faraEfect") }));
    rezultat.appendChild(el("h2", { text: t("previzualizare") }));
    rezultat.appendChild(desenPrevizualizare(items));
    rezultat.appendChild(lista(items.map(function (it: any) { return [String(it.layer) + " · " + String(it.code || ""), String(it.areaM2), { "data-arie": String(it.areaM2) }]; })));
  } });
  arataCampuri();
  parti.push(el("label", { class: "camp" }, [el("span", { text: t("operatie") }), alegere]), campLatime, el("h2", { text: t("alegeZone") }),
    el("table", { id: "qv-geometrie-zone" }, [el("thead", {}, [el("tr", {}, [el("th"), el("th", { text: t("strat") }), el("th", { text: t("codZona") }), el("th", { text: t("entitate") })])]), corp]),
    pagini.bara, incarcare,
    el("div", { class: "actiuni" }, [previzualizeaza, aplica]), rezultat);
  return parti;
}
