import { t } from "../texts";
import { cheama } from "../client";
import { el, panouEroare, lista } from "../dom";
import { numaraPeStraturi } from "./home";

// ---- Import wizard: source, its layers and proposed mapping, run, report ----------------------
var importCurent: any = null;  // { path, inventory, mapping } of the source last read
export function vedereImport() {
  var zona = el("div", { id: "qv-import-zona" });
  var cale = el("input", { type: "text", id: "qv-import-cale", value: importCurent ? importCurent.path : "", style: "width:100%" });
  var citeste = el("button", { class: "principal", id: "qv-import-citeste", text: t("inspecteaza"), onclick: function () {
    var p = cale.value.trim();
    zona.textContent = "";
    if (!p) { zona.appendChild(el("p", { class: "eroare", role: "alert", text: t("caleGoala") })); return; }
    const r = cheama("importInspect", { path: p });
    if (!r.ok) { importCurent = null; zona.appendChild(panouEroare(r)); return; }
    importCurent = { path: p, inventory: r.data.inventory, mapping: r.data.mapping };
    arataStraturiImport(zona);
  } });
  if (importCurent) arataStraturiImport(zona);
  return [el("h2", { text: t("importa") }), el("div", { class: "camp" }, [el("label", { for: "qv-import-cale", text: t("sursa") }), cale]),
    el("div", { class: "actiuni" }, [citeste]), zona];
}

function arataStraturiImport(zona: any) {
  var inv = importCurent.inventory || {};
  var mapare = importCurent.mapping || { layers: [] };
  // Target layers: the proposal's and those the plan already has.
  var tinte: Record<string, any> = {};
  (mapare.layers || []).forEach(function (l: any) { if (l.targetLayer) tinte[l.targetLayer] = true; });
  var harta = cheama("mapFeatures", {});
  if (harta.ok) Object.keys(numaraPeStraturi(harta.data || {})).forEach(function (s) { tinte[s] = true; });
  var coloaneSursa: Record<string, any> = {};
  (inv.layers || []).forEach(function (l: any) { coloaneSursa[l.name] = l; });
  var corp = el("tbody");
  (mapare.layers || []).forEach(function (m: any) {
    var l = coloaneSursa[m.source] || {};
    var propus = m.action === "materialize" ? m.targetLayer : "";
    var alegere = el("select", { "data-sursa": m.source }, [el("option", { value: "", text: "— " + t("nuImporta") })]
      .concat(Object.keys(tinte).sort().map(function (x) { return el("option", { value: x, text: x }); })));
    alegere.value = propus;
    alegere.addEventListener("change", function () {
      m.targetLayer = alegere.value;
      m.action = alegere.value ? "materialize" : "skip";
      // A target other than the proposal's takes the source columns of the same name.
      if (alegere.value !== propus) {
        m.columnMap = (l.columns || []).map(function (c: any) { return { source: c.name, target: c.name }; });
      }
    });
    var crs = l.crs ? (l.crs.sourceAuthority || "?") + " (" + l.crs.verdict + ")" : "—";
    corp.appendChild(el("tr", { "data-sursa": m.source }, [el("td", { text: m.source }), el("td", { text: String(l.featureCount === undefined ? "" : l.featureCount) }),
      el("td", { text: String(l.geometryTypeName || "") }), el("td", { text: crs }), el("td", {}, [alegere])]));
  });
  var raport = el("div", { id: "qv-import-raport" });
  var ruleaza = el("button", { class: "principal", id: "qv-import-ruleaza", text: t("importaAcum"), onclick: function () {
    raport.textContent = "";
    if (!(mapare.layers || []).some(function (m: any) { return m.action === "materialize" && m.targetLayer; })) {
      raport.appendChild(el("p", { class: "eroare", role: "alert", text: t("faraStraturi") }));
      return;
    }
    const r = cheama("importRun", { path: importCurent.path, mappingSpec: mapare });
    if (!r.ok) { raport.appendChild(panouEroare(r)); return; }
    var totaluri = (r.data && r.data.report && r.data.report.totals) || {};
    raport.appendChild(el("h2", { text: t("raportImport") }));
    raport.appendChild(lista(Object.keys(totaluri).map(function (k) { return [k, String(totaluri[k]), { "data-total": k }]; })));
  } });
  zona.textContent = "";
  zona.appendChild(el("div", { class: "fluid" }, [el("table", { id: "qv-import-straturi" }, [el("thead", {}, [el("tr", {}, [
    el("th", { text: t("stratSursa") }), el("th", { text: t("numar") }), el("th", { text: t("geometrie2") }), el("th", { text: t("sistem") }), el("th", { text: t("stratTinta") })])]), corp])]));
  zona.appendChild(el("div", { class: "actiuni" }, [ruleaza]));
  zona.appendChild(raport);
}

