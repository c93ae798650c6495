import "./style.css";
import { t, limbaCurenta, schimbaLimba, type Limba } from "./texts";
import { cheama } from "./client";
import { asculta } from "./events";
import { el } from "./dom";
import { aplicaTema, alegereTema, schimbaTema, type AlegereTema } from "./theme";
import { citestePreferinta, scriePreferinta } from "./prefs";
import { comun } from "./state";
import { vedereAcasa } from "./screens/home";
import { vedereValidare } from "./screens/validation";
import { vedereHarta } from "./screens/map";
import { vedereAtribute } from "./screens/attributes";
import { vedereImport } from "./screens/import";
import { vedereConfigurare } from "./screens/setup";
import { vedereGeometrie } from "./screens/geometry";

const SPA_VERSION = "0.3.0";
const vedere = document.getElementById("qv-vedere") as HTMLElement;

interface Ruta { ruta: string; cheie?: string; meniu?: boolean; vedere?: () => Node[] }

// The routes of the toolbar and menus. "meniu" marks the ones the navigation lists; the ones of
// features still to come show the home screen with a note.
const RUTE: Ruta[] = [
  { ruta: "#/home", cheie: "acasa", meniu: true, vedere: function () { return vedereAcasa(null); } },
  { ruta: "#/validare", cheie: "validare", meniu: true, vedere: vedereValidare },
  { ruta: "#/harta", cheie: "harta", meniu: true, vedere: vedereHarta },
  { ruta: "#/atribute", cheie: "atribute", meniu: true, vedere: vedereAtribute },
  { ruta: "#/geometrie", cheie: "geometrie", meniu: true, vedere: vedereGeometrie },
  { ruta: "#/wizard/import", cheie: "importa", meniu: true, vedere: vedereImport },
  { ruta: "#/wizard/setup", cheie: "configurare", meniu: true, vedere: vedereConfigurare },
  { ruta: "#/rlu" }, { ruta: "#/spune" }, { ruta: "#/parcela" }, { ruta: "#/traseu3d" }
];

function construiesteMeniu() {
  const nav = document.getElementById("qv-nav") as HTMLElement;
  nav.textContent = "";
  RUTE.filter((r) => r.meniu).forEach((r) => {
    nav.appendChild(el("a", { href: r.ruta, "data-ruta": r.ruta, text: t(r.cheie || "") }));
  });
  construiesteComutatoare();
}

// The theme and language switches at the right of the header.
function construiesteComutatoare() {
  const cutie = document.getElementById("qv-comutatoare") as HTMLElement;
  cutie.textContent = "";
  const tema = el("select", { id: "qv-tema", title: t("temaOk"), "aria-label": t("temaOk"),
    onchange: (e: Event) => { schimbaTema((e.target as HTMLSelectElement).value as AlegereTema); } },
    [el("option", { value: "auto", text: t("temaGazda") }), el("option", { value: "light", text: t("temaLuminoasa") }),
     el("option", { value: "dark", text: t("temaIntunecata") })]);
  tema.value = alegereTema();
  const limba = el("select", { id: "qv-limba", title: t("limba"), "aria-label": t("limba"),
    onchange: (e: Event) => {
      const noua = (e.target as HTMLSelectElement).value as Limba;
      scriePreferinta("limba", noua);
      schimbaLimba(noua);
      construiesteMeniu();
      arataRuta();
    } },
    [el("option", { value: "ro", text: "Română" }), el("option", { value: "en", text: "English" })]);
  limba.value = limbaCurenta();
  cutie.append(tema, limba);
}

function arataRuta() {
  var hash = location.hash || "#/home";
  var ruta = RUTE.filter(function (r) { return r.ruta === hash; })[0];
  var parti: Node[];
  if (!ruta) parti = vedereAcasa(null);
  else if (!ruta.cheie || !ruta.vedere) parti = vedereAcasa(t("nuExista"));
  else parti = ruta.vedere();
  vedere.textContent = "";
  vedere.setAttribute("data-ruta", ruta ? ruta.ruta : "#/home");
  parti.forEach(function (p) { vedere.appendChild(p); });
  Array.prototype.forEach.call(document.querySelectorAll("#qv-nav a"), function (a) {
    a.classList.toggle("activ", a.getAttribute("data-ruta") === hash);
  });
}

function webgl() {
  try {
    var canvas = document.createElement("canvas");
    var gl = (canvas.getContext("webgl2") || canvas.getContext("webgl")) as WebGLRenderingContext | null;
    if (!gl) return { supported: false };
    return { supported: true, version: String(gl.getParameter(gl.VERSION)) };
  } catch (e) {
    return { supported: false };
  }
}

// The last event stays on the page's body: what arrived is visible to anyone inspecting it.
asculta("*", function (date, nume) {
  document.body.setAttribute("data-eveniment", String(nume));
  document.body.setAttribute("data-eveniment-date", JSON.stringify(date === undefined ? null : date));
});

comun.arataRuta = arataRuta;
window.addEventListener("hashchange", arataRuta);
window.addEventListener("load", function () {
  var suprafata = new URLSearchParams(location.search).get("surface");
  document.body.setAttribute("data-suprafata", suprafata === "window" ? "window" : "attributes");
  // The surface window shows only the view its route asks for.
  if (suprafata === "window") (document.getElementById("qv-nav") as HTMLElement).hidden = true;
  // The add-on answers the ready call with its interface language; the page speaks it unless
  // the user chose one here.
  var gata = cheama("uiReady", { spaVersion: SPA_VERSION, webgl: webgl() });
  if (!gata.ok) console.warn("uiReady: " + gata.error.code);
  const limbaAleasa = citestePreferinta("limba");
  const limbaAddOn = gata.ok && gata.data ? gata.data.limba : null;
  if (limbaAleasa === "ro" || limbaAleasa === "en") schimbaLimba(limbaAleasa);
  else if (limbaAddOn === "ro" || limbaAddOn === "en") schimbaLimba(limbaAddOn);
  document.body.setAttribute("data-limba-addon", limbaAddOn === "ro" || limbaAddOn === "en" ? limbaAddOn : "");
  aplicaTema();
  construiesteMeniu();
  arataRuta();
});
