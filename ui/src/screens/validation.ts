import { t } from "../texts";
import { cheama } from "../client";
import { el, panouEroare, lista, saunestiut, paginare, arataEroare } from "../dom";
import { comun } from "../state";
import { asculta } from "../events";

// Runs the add-on starts itself (its menu, the JSON command interface, a hand-in check) reach the
// page as events: while one runs the screen says so, and its result replaces the one shown.
function arataProgres(): void {
  var indicator = document.getElementById("qv-validare-progres");
  if (indicator) indicator.hidden = !comun.validareInCurs;
}
asculta("validationProgress", function (date) {
  comun.validareInCurs = !!(date && date.running);
  arataProgres();
});
asculta("validationFinished", function (date) {
  comun.validareInCurs = false;
  arataProgres();
  if (!date || !date.validation) return;
  comun.ultimaRulare = date.validation;
  var zona = document.getElementById("qv-validare-zona");
  if (zona) arataRezultat(zona);
});

export function rezumatValidare() {
  var cutie = el("div", { id: "qv-ultima-validare" });
  var stare = cheama("getValidationStatus", {});
  var cursor = stare.ok && stare.data ? stare.data.currentCursor : undefined;
  if (comun.ultimaRulare) {
    cutie.appendChild(lista([
      [t("pachetRulat"), saunestiut(comun.ultimaRulare.packId)],
      [t("rezultat"), comun.ultimaRulare.green ? t("verde") : t("blocaje") + ": " + comun.ultimaRulare.blockerCount, { class: comun.ultimaRulare.green ? "verde" : "Blocker" }],
      [t("avertismente"), String(comun.ultimaRulare.warningCount)],
      [t("respectate"), String(comun.ultimaRulare.passCount)],
      [t("cursor"), cursor === undefined ? t("nestiut") : String(cursor) + (cursor === comun.ultimaRulare.changeCursor ? " (" + t("valabila") + ")" : " (" + t("depasita") + ")")]
    ]));
    return cutie;
  }
  var loc = cheama("getVerificarePeLoc", {});
  if (!loc.ok) { cutie.appendChild(panouEroare(loc)); return cutie; }
  var v = loc.data || {};
  if (!v.areVerificare) { cutie.appendChild(el("p", { class: "slab", text: t("niciValidare") })); return cutie; }
  var randuri = v.randuri || [];
  var blocaje = randuri.filter(function (r: any) { return r.alerta === "Blocker"; }).length;
  cutie.appendChild(lista([
    [t("verificareLoc"), (v.valabila ? t("valabila") : t("depasita"))],
    [t("blocaje"), String(blocaje), { class: blocaje ? "Blocker" : "verde", id: "qv-loc-blocaje" }],
    [t("avertismente"), String(randuri.length - blocaje), { id: "qv-loc-avertismente" }],
    [t("respectate"), String((v.trec || []).length), { id: "qv-loc-respectate" }],
    [t("cursor"), saunestiut(cursor)]
  ]));
  return cutie;
}

var filtruValidare = { doarEsecuri: true, gravitate: "", coloana: "nr", crescator: true };

function ruleazaValidarea(zona: any, buton: any) {
  buton.disabled = true;
  buton.textContent = t("ruleazaAcum");
  // Let the button repaint before the synchronous call holds the page.
  setTimeout(function () {
    const r = cheama("runValidation", {});
    buton.disabled = false;
    buton.textContent = t("ruleaza");
    zona.textContent = "";
    if (!r.ok) { zona.appendChild(panouEroare(r)); return; }
    comun.ultimaRulare = r.data && r.data.validation ? r.data.validation : null;
    if (!comun.ultimaRulare) { zona.appendChild(panouEroare({ error: { code: "E_BAD_REPLY", message: "runValidation" } })); return; }
    arataRezultat(zona);
  }, 30);
}

var COLOANE = [["alerta", "gravitate"], ["nr", "regula"], ["strat", "strat"], ["featureUuids", "entitate"], ["mesaj", "mesaj"]];
function cheieSortare(rand: any, coloana: any) {
  if (coloana === "nr") return ("0000" + parseInt(rand.nr, 10)).slice(-5) + String(rand.nr);
  if (coloana === "featureUuids") return (rand.featureUuids || []).join(",");
  return String(rand[coloana] || "");
}

function arataRezultat(zona: any) {
  var v = comun.ultimaRulare;
  zona.textContent = "";
  zona.appendChild(el("div", { class: "panou", id: "qv-rezultat" }, [lista([
    [t("pachetRulat"), saunestiut(v.packId)],
    [t("rezultat"), v.green ? t("verde") : t("blocaje") + ": " + v.blockerCount, { class: v.green ? "verde" : "Blocker", id: "qv-rezultat-stare" }],
    [t("blocaje"), String(v.blockerCount), { id: "qv-rezultat-blocaje" }],
    [t("avertismente"), String(v.warningCount), { id: "qv-rezultat-avertismente" }],
    [t("respectate"), String(v.passCount), { id: "qv-rezultat-respectate" }],
    [t("raport"), saunestiut(v.reportPath)]
  ])]));

  var gravitati = el("select", { id: "qv-filtru-gravitate", onchange: function (e: any) { filtruValidare.gravitate = e.target.value; deseneaza(); } },
    [el("option", { value: "", text: t("toate") }), el("option", { value: "Blocker", text: t("blocaje") }), el("option", { value: "Warning", text: t("avertismente") })]);
  gravitati.value = filtruValidare.gravitate;
  var esecuri = el("input", { type: "checkbox", id: "qv-filtru-esecuri", onchange: function (e: any) { filtruValidare.doarEsecuri = e.target.checked; deseneaza(); } });
  esecuri.checked = filtruValidare.doarEsecuri;
  zona.appendChild(el("div", { class: "actiuni" }, [
    el("label", {}, [t("filtru") + " ", gravitati]),
    el("label", {}, [esecuri, " " + t("doarEsecuri")])
  ]));
  var mesajSelectie = el("p", { class: "slab", id: "qv-selectie-mesaj", text: t("clicRand") });
  var cap = el("tr", {}, COLOANE.map(function (c) {
    return el("th", { "data-coloana": c[0], text: t(c[1]), onclick: function () {
      if (filtruValidare.coloana === c[0]) filtruValidare.crescator = !filtruValidare.crescator;
      else { filtruValidare.coloana = c[0]; filtruValidare.crescator = true; }
      deseneaza();
    } });
  }));
  var corp = el("tbody");
  var numar = el("p", { class: "slab", id: "qv-randuri-numar" });
  // Long results are shown a page at a time; filters and sorting apply to the whole list.
  var pagini = paginare("qv-rezultate-pagini", function (bucata) {
    corp.textContent = "";
    bucata.forEach(function (r: any) {
      var uuids = r.featureUuids || [];
      var tr = el("tr", { class: "clic", "data-nr": String(r.nr), onclick: function () { selecteazaRand(r, mesajSelectie); } }, [
        el("td", { class: r.status === "Pass" ? "verde" : String(r.alerta), text: r.status === "Pass" ? t("respectate") : String(r.alerta) }),
        el("td", { text: String(r.nr) + (r.regula ? " · " + r.regula : "") }),
        el("td", { text: String(r.strat || "") }),
        el("td", uuids.length ? { class: "slab", "data-uuid": uuids[0], title: uuids.join("\n"),
          text: uuids[0].slice(0, 8) + (uuids.length > 1 ? " (+" + (uuids.length - 1) + ")" : "") } : { class: "slab", text: "—" }),
        el("td", { text: String(r.mesaj || "") + (r.verifica && r.verifica !== "-" ? " — " + r.verifica : "") })
      ]);
      corp.appendChild(tr);
    });
  });
  zona.appendChild(numar);
  zona.appendChild(el("div", { class: "fluid" }, [el("table", { id: "qv-rezultate" }, [el("thead", {}, [cap]), corp])]));
  zona.appendChild(pagini.bara);
  zona.appendChild(mesajSelectie);

  function deseneaza() {
    var randuri = (v.rows || []).filter(function (r: any) {
      if (filtruValidare.doarEsecuri && r.status === "Pass") return false;
      return !filtruValidare.gravitate || r.alerta === filtruValidare.gravitate;
    });
    var semn = filtruValidare.crescator ? 1 : -1;
    randuri.sort(function (a: any, b: any) {
      var x = cheieSortare(a, filtruValidare.coloana), y = cheieSortare(b, filtruValidare.coloana);
      return x < y ? -semn : x > y ? semn : 0;
    });
    pagini.seteaza(randuri);
    numar.textContent = randuri.length ? randuri.length + " " + t("randuriAfisate") : t("nimicDeAfisat");
    numar.setAttribute("data-total", String(randuri.length));
  }
  deseneaza();
}

// Frames the plan on the row's feature and selects it; the add-on then asks the page's map to
// frame the same feature ("zoomToBox"), which brings the map up.
function selecteazaRand(rand: any, mesaj: any) {
  var uuid = (rand.featureUuids || [])[0];
  if (!uuid) { mesaj.textContent = t("nuAreEntitate"); return; }
  var zoom = cheama("zoomTo", { featureUuid: uuid });
  if (!zoom.ok) { arataEroare(mesaj, zoom.error); return; }
  var sel = cheama("selectFeature", { featureUuid: uuid });
  if (!sel.ok) { arataEroare(mesaj, sel.error); return; }
  mesaj.removeAttribute("data-cod");
  mesaj.textContent = t("selectata") + uuid;
  mesaj.setAttribute("data-uuid", uuid);
}

export function vedereValidare() {
  var zona = el("div", { id: "qv-validare-zona" });
  var buton = el("button", { class: "principal", id: "qv-ruleaza", text: t("ruleaza"), onclick: function () { ruleazaValidarea(zona, buton); } });
  if (comun.ultimaRulare) arataRezultat(zona);
  else zona.appendChild(rezumatValidare());
  var progres = el("span", { id: "qv-validare-progres", class: "slab", role: "status", text: t("ruleazaAcum") });
  progres.hidden = !comun.validareInCurs;
  if (comun.cereRulare) { comun.cereRulare = false; ruleazaValidarea(zona, buton); }
  return [el("h2", { text: t("validare") }), el("div", { class: "actiuni" }, [buton, progres]), zona, panouAcoperire()];
}

// The coverage analysis of the zone layers: what each layer leaves uncovered or covers twice.
function panouAcoperire() {
  var cutie = el("div", { id: "qv-acoperire" }, [el("h2", { text: t("acoperire") })]);
  const r = cheama("getAcoperire", {});
  if (!r.ok) { cutie.appendChild(panouEroare(r)); return cutie; }
  var a = r.data || {};
  if (!a.areAcoperire) {
    cutie.appendChild(el("p", { class: "slab", text: a.asteapta ? t("acoperireAsteapta") : t("acoperireLipsa") }));
    return cutie;
  }
  var FELURI = [["gol", "goluri"], ["suprapunere", "suprapuneri"], ["fasie", "fasii"], ["rost", "rosturi"], ["bucla", "bucle"]];
  var corp = el("tbody");
  (a.straturi || []).forEach(function (s: any) {
    var numere: Record<string, any> = {};
    (s.bucati || []).forEach(function (b: any) { numere[b.fel] = (numere[b.fel] || 0) + 1; });
    corp.appendChild(el("tr", { "data-strat": String(s.strat) }, [el("td", { text: String(s.strat) }), el("td", { text: String((s.zone || []).length) })]
      .concat(FELURI.map(function (f) { return el("td", { "data-fel": f[0], class: numere[f[0]] ? "Warning" : "", text: String(numere[f[0]] || 0) }); }))));
  });
  if (!a.valabila) cutie.appendChild(el("p", { class: "slab", text: t("acoperire") + t("veche") }));
  cutie.appendChild(el("div", { class: "fluid" }, [el("table", {}, [
    el("thead", {}, [el("tr", {}, [el("th", { text: t("strat") }), el("th", { text: t("zone") })]
      .concat(FELURI.map(function (f) { return el("th", { text: t(f[1]) }); })))]), corp])]));
  cutie.appendChild(reparatiiAcoperire(a));
  return cutie;
}

// The repairs the coverage route offers for the pieces it found: a sliver joins a neighbouring zone
// (or the roads), an overlap goes to one of its two zones, a loop is removed. Each command names
// the layer, the piece and the choice by their places in the analysis' lists.
function reparatiiAcoperire(a: any): HTMLElement {
  var cutie = el("div", { id: "qv-reparatii" });
  var mesaj = el("div", { id: "qv-reparatie-mesaj", role: "status" });
  function repara(comanda: string) {
    const r = cheama("reparaAcoperirea", { comanda: comanda, cursor: a.cursor });
    if (!r.ok) {
      mesaj.textContent = "";
      mesaj.appendChild(panouEroare(r, t("reparatieRefuzata").trim()));
      return;
    }
    comun.reparatieFacuta = t("reparatieFacuta") + String(r.data && r.data.zone);
    comun.arataRuta();
  }
  var randuri: Node[] = [];
  (a.straturi || []).forEach(function (s: any) {
    var zone = s.zone || [];
    var numeZona = (k: number) => { var z = zone[k]; return z ? String(z.nume || z.codZf || z.uuid) : "#" + k; };
    (s.bucati || []).forEach(function (b: any, i: any) {
      var baza = "acoperire:" + s.strat + ":" + i + ":";
      var butoane: HTMLElement[] = [];
      if (b.fel === "fasie") {
        (b.zone || []).forEach((k: number) => butoane.push(el("button", { "data-comanda": baza + k, text: t("lipesteDe") + numeZona(k), onclick: () => repara(baza + k) })));
        butoane.push(el("button", { "data-comanda": baza + "drumuri", text: t("laDrumuri"), onclick: () => repara(baza + "drumuri") }));
      } else if (b.fel === "suprapunere" && (b.zone || []).length === 2) {
        (b.zone || []).forEach((k: number) => butoane.push(el("button", { "data-comanda": baza + k, text: t("daZonei") + numeZona(k), onclick: () => repara(baza + k) })));
      } else if (b.fel === "bucla") {
        butoane.push(el("button", { "data-comanda": baza + "bucla", text: t("scoateBucla"), onclick: () => repara(baza + "bucla") }));
      }
      if (!butoane.length) return;
      randuri.push(el("tr", { "data-strat": String(s.strat), "data-bucata": String(i) }, [el("td", { text: String(s.strat) }),
        el("td", { text: t("fel_" + b.fel) }), el("td", { text: Number(b.arieMp || 0).toFixed(2) }), el("td", {}, [el("div", { class: "actiuni" }, butoane)])]));
    });
  });
  if (comun.reparatieFacuta) { mesaj.appendChild(el("p", { class: "verde", text: comun.reparatieFacuta })); comun.reparatieFacuta = ""; }
  if (!randuri.length) { cutie.appendChild(mesaj); return cutie; }
  cutie.append(el("h2", { text: t("reparatii") }), el("div", { class: "fluid" }, [el("table", {}, [
    el("thead", {}, [el("tr", {}, [el("th", { text: t("strat") }), el("th", { text: t("bucata") }), el("th", { text: t("arie") }), el("th")])]),
    el("tbody", {}, randuri)])]), mesaj);
  return cutie;
}
