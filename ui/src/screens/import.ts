import { t } from "../texts";
import { cheama, cheamaAsteptand } from "../client";
import { el, panouEroare, lista } from "../dom";
import { numaraPeStraturi } from "./home";
import { citesteInPagini } from "../pagini";

// ---- Import wizard: source, its layers and proposed mapping, coordinate system, run, report ----
var importCurent: any = null;  // { path, sourceCrs, inventory, mapping } of the source last read
// An EPSG code in its loose spellings ("EPSG:3844", "epsg 3844"), or empty for the source's own.
var FORMA_SISTEM = /^\s*EPSG\s*:*\s*\d+\s*$/i;
var SISTEME = ["EPSG:3844", "EPSG:31700", "EPSG:4326", "EPSG:3857"];

export function vedereImport() {
  var zona = el("div", { id: "qv-import-zona" });
  var cale = el("input", { type: "text", id: "qv-import-cale", value: importCurent ? importCurent.path : "", style: "width:100%" });
  // The coordinate system the source's layers are in when they name none themselves.
  var sistem = el("input", { type: "text", id: "qv-import-sistem", list: "qv-import-sisteme", placeholder: t("caSursa"),
    value: importCurent ? importCurent.sourceCrs : "" });
  var sisteme = el("datalist", { id: "qv-import-sisteme" }, SISTEME.map(function (s) { return el("option", { value: s }); }));
  var mesajSistem = el("div", { class: "mesaj-camp", id: "qv-import-sistem-mesaj", role: "alert" });
  function sistemAles(): string | null {
    var v = sistem.value.trim();
    mesajSistem.textContent = v && !FORMA_SISTEM.test(v) ? t("sistemGresit") : "";
    sistem.classList.toggle("gresit", mesajSistem.textContent !== "");
    return mesajSistem.textContent ? null : v.replace(/\s+/g, "").toUpperCase();
  }
  sistem.addEventListener("input", function () { sistemAles(); });
  function citeste() {
    var p = cale.value.trim();
    var crs = sistemAles();
    zona.textContent = "";
    if (crs === null) return;
    if (!p) { zona.appendChild(el("p", { class: "eroare", role: "alert", text: t("caleGoala") })); return; }
    const r = cheama("importInspect", crs ? { path: p, sourceCrs: crs } : { path: p });
    if (!r.ok) { importCurent = null; zona.appendChild(panouEroare(r)); return; }
    // The same source read again keeps the targets the user chose for its layers.
    var alegeri: Record<string, any> = {};
    if (importCurent && importCurent.path === p) (importCurent.mapping.layers || []).forEach(function (m: any) { alegeri[m.source] = m; });
    var mapare = r.data.mapping || { layers: [] };
    (mapare.layers || []).forEach(function (m: any) {
      var a = alegeri[m.source];
      if (a && a.ales) { m.action = a.action; m.targetLayer = a.targetLayer; m.columnMap = a.columnMap; m.ales = true; }
    });
    importCurent = { path: p, sourceCrs: crs, inventory: r.data.inventory, mapping: mapare };
    arataStraturiImport(zona);
  }
  // Another system: the source is read again, so that the layers' systems follow it.
  sistem.addEventListener("change", function () {
    var crs = sistemAles();
    if (importCurent && crs !== null && crs !== importCurent.sourceCrs) citeste();
  });
  var citesteButon = el("button", { class: "principal", id: "qv-import-citeste", text: t("inspecteaza"), onclick: citeste });
  // The host's file chooser; the typed path stays for a file the user knows. A chosen file is read
  // at once; a cancel changes nothing.
  var alegeButon = el("button", { id: "qv-import-alege", text: t("alegeFisierul"), onclick: function () {
    alegeButon.disabled = true;
    cheamaAsteptand("pickFile", {}).then(function (r) {
      alegeButon.disabled = false;
      if (r.ok && r.data && typeof r.data.path === "string" && r.data.path) { cale.value = r.data.path; citeste(); return; }
      if (!r.ok && r.error.code !== "E_CANCELLED") { zona.textContent = ""; zona.appendChild(panouEroare(r)); }
    });
  } });
  if (importCurent) arataStraturiImport(zona);
  return [el("h2", { text: t("importa") }), el("div", { class: "camp" }, [el("label", { for: "qv-import-cale", text: t("sursa") }), cale,
    el("label", { for: "qv-import-sistem", text: t("sistemSursa") }), el("span", {}, [sistem, sisteme]), mesajSistem]),
    el("div", { class: "actiuni" }, [alegeButon, citesteButon]), zona];
}

function arataStraturiImport(zona: any) {
  var inv = importCurent.inventory || {};
  var mapare = importCurent.mapping || { layers: [] };
  // Target layers: the proposal's and those the plan already has.
  var tinte: Record<string, any> = {};
  (mapare.layers || []).forEach(function (l: any) { if (l.targetLayer) tinte[l.targetLayer] = true; });
  var alegeri: HTMLSelectElement[] = [];
  // The choices of every row: "do not import" and the targets known so far, in order.
  function optiuni(alegere: HTMLSelectElement) {
    var ales = alegere.value;
    alegere.replaceChildren(...[el("option", { value: "", text: "— " + t("nuImporta") })]
      .concat(Object.keys(tinte).sort().map(function (x) { return el("option", { value: x, text: x }); })));
    alegere.value = ales;
  }
  var coloaneSursa: Record<string, any> = {};
  (inv.layers || []).forEach(function (l: any) { coloaneSursa[l.name] = l; });
  var corp = el("tbody");
  (mapare.layers || []).forEach(function (m: any) {
    var l = coloaneSursa[m.source] || {};
    var propus = m.action === "materialize" ? m.targetLayer : "";
    var alegere = el("select", { "data-sursa": m.source });
    optiuni(alegere);
    alegere.value = propus;
    alegeri.push(alegere);
    alegere.addEventListener("change", function () {
      m.ales = true;
      m.targetLayer = alegere.value;
      m.action = alegere.value ? "materialize" : "skip";
      // A target other than the proposal's takes the source columns of the same name.
      if (alegere.value !== propus) {
        m.columnMap = (l.columns || []).map(function (c: any) { return { source: c.name, target: c.name }; });
      }
    });
    // A layer that names no system of its own takes the one chosen above.
    var crs = "—";
    if (l.crs && l.crs.verdict === "assign" && importCurent.sourceCrs) crs = importCurent.sourceCrs + " (" + t("atribuit") + ")";
    else if (l.crs) crs = (l.crs.sourceAuthority || "?") + " (" + l.crs.verdict + ")";
    corp.appendChild(el("tr", { "data-sursa": m.source }, [el("td", { text: m.source }), el("td", { text: String(l.featureCount === undefined ? "" : l.featureCount) }),
      el("td", { text: String(l.geometryTypeName || "") }), el("td", { "data-sistem": "", text: crs }), el("td", {}, [alegere])]));
  });
  var raport = el("div", { id: "qv-import-raport" });
  var ruleaza = el("button", { class: "principal", id: "qv-import-ruleaza", text: t("importaAcum"), onclick: function () {
    raport.textContent = "";
    if (!(mapare.layers || []).some(function (m: any) { return m.action === "materialize" && m.targetLayer; })) {
      raport.appendChild(el("p", { class: "eroare", role: "alert", text: t("faraStraturi") }));
      return;
    }
    // "ales" marks the user's own choices on this page; the route gets the mapping without it.
    var spec = { ...mapare, layers: (mapare.layers || []).map(function (m: any) { const { ales, ...rest } = m; void ales; return rest; }) };
    var cerere: Record<string, unknown> = { path: importCurent.path, mappingSpec: spec };
    if (importCurent.sourceCrs) cerere.sourceCrs = importCurent.sourceCrs;
    const r = cheama("importRun", cerere);
    if (!r.ok) { raport.appendChild(panouEroare(r)); return; }
    var totaluri = (r.data && r.data.report && r.data.report.totals) || {};
    raport.appendChild(el("h2", { text: t("raportImport") }));
    raport.appendChild(lista(Object.keys(totaluri).map(function (k) { return [k, String(totaluri[k]), { "data-total": k }]; })));
  } });
  var tabel = el("table", { id: "qv-import-straturi" }, [el("thead", {}, [el("tr", {}, [
    el("th", { text: t("stratSursa") }), el("th", { text: t("numar") }), el("th", { text: t("geometrie2") }), el("th", { text: t("sistem") }), el("th", { text: t("stratTinta") })])]), corp]);
  // The layers the plan already has join the targets as the pages of its list come in.
  var incarcare = el("span", { id: "qv-import-incarcare", class: "slab", role: "status" });
  citesteInPagini(function (features, citite, total) {
    var noi = Object.keys(numaraPeStraturi({}, features)).filter(function (s) { return !tinte[s]; });
    noi.forEach(function (s) { tinte[s] = true; });
    if (noi.length) alegeri.forEach(optiuni);
    incarcare.textContent = citite < total ? t("incarcare") + " " + citite + " / " + total : "";
  }, function (eroare) {
    incarcare.textContent = "";
    if (eroare) incarcare.appendChild(panouEroare(eroare));
    else tabel.setAttribute("data-gata", "true");
  }, function () { return tabel.isConnected; });
  zona.textContent = "";
  zona.appendChild(el("div", { class: "fluid" }, [tabel]));
  zona.appendChild(el("div", { class: "actiuni" }, [ruleaza, incarcare]));
  zona.appendChild(raport);
}
