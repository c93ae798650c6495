import { t } from "../texts";
import { cheama } from "../client";
import { el, panouEroare, lista, daNu, saunestiut } from "../dom";
import { comun } from "../state";
import { citesteInPagini } from "../pagini";
import { rezumatValidare } from "./validation";

// Adds the features to the counts by layer.
export function numaraPeStraturi(numere: Record<string, number>, features: any[]) {
  features.forEach(function (f: any) {
    var strat = f && f.properties && f.properties.layer ? String(f.properties.layer) : "?";
    numere[strat] = (numere[strat] || 0) + 1;
  });
  return numere;
}

// The document's kind (PUG, PUZ, PUD, PATJ) is the plan type of the rule pack it is pinned to.
function tipulPlanului(d: any): string {
  if (!d.hasRulepack || !d.rulepackId) return t("nestiut");
  var pachete = cheama("listRulepacks", {});
  var pachet = pachete.ok && pachete.data ? (pachete.data.rulepacks || []).find(function (p: any) { return p.rulepackId === d.rulepackId; }) : null;
  return saunestiut(pachet ? pachet.planType : undefined);
}

export function vedereAcasa(nota: any) {
  var parti: any[] = [];
  if (nota) parti.push(el("div", { class: "panou nota", id: "qv-nota" }, [nota]));

  parti.push(el("h2", { text: t("proiect") }));
  var info = cheama("getProjectInfo", {});
  if (!info.ok) parti.push(panouEroare(info));
  else {
    var d = info.data || {};
    // The project's object is there but does not read: said first, in the page's language, with
    // the add-on's own account of it.
    if (d.pinsError) parti.push(el("div", { class: "panou eroare", role: "alert", id: "qv-proiect-ilizibil" },
      [el("p", { text: t("dateIlizibile") }), el("p", { class: "slab", text: String(d.pinsError) })]));
    parti.push(lista([
      [t("documentatie"), d.isUntitled ? t("fara") : saunestiut(d.projectGuid)],
      [t("tipPlan"), tipulPlanului(d), { id: "qv-tip-plan" }],
      [t("configurat"), daNu(d.configured)],
      [t("uat"), saunestiut(d.uat)],
      [t("judet"), saunestiut(d.judet)],
      [t("siruta"), saunestiut(d.siruta)],
      [t("dataAprob"), saunestiut(d.dataAprob)],
      [t("georef"), daNu(d.georeferenced)],
      [t("pregatit"), daNu(d.ready)],
      [t("pachet"), d.hasRulepack && d.rulepackId ? d.rulepackId : t("niciunul"), { id: "qv-pachet" }],
      [t("addOn"), saunestiut(d.addOn) + " " + saunestiut(d.version)]
    ]));
  }

  parti.push(el("h2", { text: t("straturi") }));
  // The counts grow as the pages of the list come in; the table is marked once all are read.
  var numere: Record<string, number> = {};
  var corp = el("tbody");
  var tabel = el("table", { id: "qv-straturi" }, [el("thead", {}, [el("tr", {}, [el("th", { text: t("strat") }), el("th", { text: t("numar") })])]), corp]);
  var incarcare = el("p", { id: "qv-straturi-incarcare", class: "slab", role: "status" });
  var locStraturi = el("div", {}, [tabel, incarcare]);
  function arataNumere() {
    var total = 0;
    corp.textContent = "";
    Object.keys(numere).sort().forEach(function (s) {
      total += numere[s];
      corp.appendChild(el("tr", { "data-strat": s }, [el("td", { text: s }), el("td", { text: String(numere[s]) })]));
    });
    corp.appendChild(el("tr", { "data-strat": "" }, [el("th", { text: t("total") }), el("th", { id: "qv-total", text: String(total) })]));
  }
  var vreoPagina = false;
  citesteInPagini(function (features, citite, total) {
    vreoPagina = true;
    numaraPeStraturi(numere, features);
    arataNumere();
    incarcare.textContent = citite < total ? t("incarcare") + " " + citite + " / " + total : "";
  }, function (eroare) {
    if (eroare && !vreoPagina) {
      locStraturi.replaceChildren(panouEroare(eroare));
      return;
    }
    incarcare.textContent = "";
    if (eroare) incarcare.appendChild(panouEroare(eroare));
    else tabel.setAttribute("data-gata", "true");
  }, function () { return tabel.isConnected; }, undefined, function () {
    // The plan changed while its list was read: counted again from the start.
    numere = {};
    arataNumere();
  });
  parti.push(locStraturi);

  parti.push(el("h2", { text: t("ultimaValidare") }));
  parti.push(rezumatValidare());

  parti.push(el("div", { class: "actiuni" }, [
    el("button", { class: "principal", id: "qv-actiune-valideaza", text: t("valideaza"), onclick: function () { comun.cereRulare = true; location.hash = "#/validare"; } }),
    el("button", { text: t("importaDate"), onclick: function () { location.hash = "#/wizard/import"; } }),
    el("button", { text: t("deschideHarta"), onclick: function () { location.hash = "#/harta"; } })
  ]));
  return parti;
}

// The last validation: the run started from this page when there is one, else the add-on's own
