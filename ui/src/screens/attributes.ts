import { t } from "../texts";
import { cheama } from "../client";
import { asculta } from "../events";
import { el, panouEroare, lista, arataEroare } from "../dom";
import { comun } from "../state";

// ---- Attributes: the selected features' zone code and regulation fields ---------------------
var FORMA_DATA = /^\d{4}-\d{2}-\d{2}$/;
function verificaCamp(tip: any, valoare: any) {
  if (valoare === "") return "";
  if (tip === "Date" && (!FORMA_DATA.test(valoare) || isNaN(Date.parse(valoare)))) return t("dataGresita");
  if ((tip === "Real" || tip === "Integer" || tip === "Integer64") && !isFinite(Number(valoare.replace(",", ".")))) return t("numarGresit");
  return "";
}

export function vedereAtribute() {
  var parti: Node[] = [el("h2", { text: t("atribute") })];
  var sel = cheama("getSelection", {});
  if (!sel.ok) return parti.concat([panouEroare(sel)]);
  var alese = (sel.data && sel.data.features) || [];
  if (!alese.length) return parti.concat([el("p", { class: "slab", id: "qv-nimic-selectat", text: t("nimicSelectat") })]);
  var uuids = alese.map(function (f: any) { return f.featureUuid; });
  var f = cheama("getFeature", { featureUuid: uuids[0] });
  if (!f.ok) return parti.concat([panouEroare(f)]);
  var d = f.data;
  parti.push(lista([[t("selectie2"), uuids.length === 1 ? uuids[0] : uuids.length + " (" + uuids[0].slice(0, 8) + "…)"], [t("strat"), d.layer]]));

  // The zone code from the pack's vocabulary, searchable by code and by name.
  // One list holds the functional-zone (ZFnn) and the supplementary-zone (ZRSnn) codes: a zone is
  // offered the codes of its own kind, as the pack's checks accept them for its column.
  var coloanaCod = d.codeColumn || "Cod_ZF";
  var voc = cheama("getVocabulary", { layerId: d.layer, column: coloanaCod });
  var toate = voc.ok && voc.data ? voc.data.entries || [] : [];
  var familie = coloanaCod === "Cod_ZF" ? /^ZF\d\d$/ : coloanaCod === "Cod_ZRS" ? /^ZRS\d\d$/ : null;
  var aleFamiliei = familie ? toate.filter(function (e: any) { return familie!.test(String(e.code)); }) : [];
  var cuvinte = aleFamiliei.length ? aleFamiliei : toate;
  var mesajCod = el("div", { class: "mesaj-camp", id: "qv-cod-mesaj", role: "alert" });
  if (cuvinte.length) {
    var cautare = el("input", { type: "search", id: "qv-cod-cauta", placeholder: t("cauta") });
    var alegere = el("select", { id: "qv-cod", size: "5" });
    var actual = d.attributes && (d.attributes["zone:roomNoStr"] || d.attributes.Cod_SZF) || "";
    function filtreaza() {
      var q = cautare.value.trim().toLowerCase();
      alegere.textContent = "";
      cuvinte.filter(function (e: any) {
        return !q || [e.code, e.label, e.shortLabel].some(function (x) { return String(x || "").toLowerCase().indexOf(q) >= 0; });
      }).forEach(function (e: any) { alegere.appendChild(el("option", { value: e.code, text: e.code + " — " + (e.shortLabel || e.label) })); });
      alegere.value = actual;
    }
    cautare.addEventListener("input", filtreaza);
    filtreaza();
    var aplica = el("button", { class: "principal", id: "qv-aplica-cod", text: t("aplicaCod"), onclick: function () {
      var cod = alegere.value;
      var intrare = cuvinte.filter(function (e: any) { return e.code === cod; })[0];
      if (!intrare) { mesajCod.textContent = t("codNecunoscut"); return; }
      // The zone takes the code's name with it, so that its label on the plan names the new code.
      var denumire = String(intrare.shortLabel || intrare.label || "").trim();
      for (var i = 0; i < uuids.length; i++) {
        const r = cheama("setZoneCode", denumire ? { featureUuid: uuids[i], cod: cod, denumire: denumire } : { featureUuid: uuids[i], cod: cod });
        if (!r.ok) { arataEroare(mesajCod, r.error); return; }
      }
      mesajCod.textContent = "";
      mesajCod.removeAttribute("data-cod");
      actual = cod;
      stare.removeAttribute("data-cod");
      stare.textContent = t("salvat");
    } });
    parti.push(el("h2", { text: t("codZona") }), el("div", { class: "camp" }, [el("label", { for: "qv-cod-cauta", text: t("cauta") }), cautare,
      el("span"), alegere, el("span"), el("div", {}, [aplica, el("span", { class: "slab", text: uuids.length > 1 ? " " + t("pentruToate") : "" })]), mesajCod]));
  } else if (!voc.ok) parti.push(panouEroare(voc));

  // The other columns of the layer's template: each checked as typed, the server's refusal shown.
  var stare = el("p", { class: "slab", id: "qv-atribute-stare", role: "status" });
  var doarCitire = d.readonlyColumns || [];
  var intrari: any[] = [];
  var formular = el("div", { id: "qv-campuri" });
  (d.templateColumns || []).forEach(function (c: any) {
    if (c.calculated || doarCitire.indexOf(c.name) >= 0) return;
    var valoare = d.attributes && d.attributes[c.name] !== undefined && d.attributes[c.name] !== null ? String(d.attributes[c.name]) : "";
    var intrare = el("input", { id: "qv-camp-" + c.name, name: c.name, type: "text", value: valoare,
      inputmode: c.gdalType === "Real" || c.gdalType === "Integer" ? "decimal" : "text", placeholder: c.gdalType === "Date" ? t("formaData") : "" });
    var mesaj = el("div", { class: "mesaj-camp", "data-camp": c.name });
    intrare.addEventListener("input", function () {
      mesaj.textContent = verificaCamp(c.gdalType, intrare.value.trim());
      intrare.classList.toggle("gresit", mesaj.textContent !== "");
    });
    intrari.push({ coloana: c, intrare: intrare, mesaj: mesaj, initial: valoare });
    formular.appendChild(el("div", { class: "camp" }, [el("label", { for: intrare.id, text: c.name }), intrare, mesaj]));
  });
  var salveaza = el("button", { id: "qv-salveaza", text: t("salveaza"), onclick: function () {
    var schimbate: Record<string, any> = {};
    var greseli = 0;
    intrari.forEach(function (x) {
      var v = x.intrare.value.trim();
      x.mesaj.textContent = verificaCamp(x.coloana.gdalType, v);
      if (x.mesaj.textContent) greseli += 1;
      else if (v !== x.initial) schimbate[x.coloana.name] = v === "" ? null : (x.coloana.gdalType === "Real" || x.coloana.gdalType === "Integer") ? Number(v.replace(",", ".")) : v;
    });
    if (greseli || !Object.keys(schimbate).length) return;
    for (var i = 0; i < uuids.length; i++) {
      const r = cheama("setAttributes", { featureUuid: uuids[i], attributes: schimbate });
      if (!r.ok) {
        // The server's refusal goes on the field it names, else under the form.
        var tinta = intrari.filter(function (x) { return r.error.message.indexOf(x.coloana.name) >= 0; })[0];
        arataEroare(tinta ? tinta.mesaj : stare, r.error);
        return;
      }
    }
    intrari.forEach(function (x) { if (x.coloana.name in schimbate) { x.initial = x.intrare.value.trim(); x.mesaj.textContent = ""; x.mesaj.removeAttribute("data-cod"); } });
    stare.removeAttribute("data-cod");
    stare.textContent = t("salvat");
  } });
  if (intrari.length) parti.push(el("h2", { text: t("campuri") }), formular, el("div", { class: "actiuni" }, [salveaza]));
  parti.push(stare);
  return parti;
}
asculta("selectionChanged", function () { if (location.hash === "#/atribute") comun.arataRuta(); });
