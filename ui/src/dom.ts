import { t } from "./texts";
import { COD_INDISPONIBIL } from "./client";
import type { EroareQV } from "./client";
import { citestePreferinta, scriePreferinta } from "./prefs";

// Small DOM helpers. Attributes: "text" sets the text, "class" the class, "on…" adds a listener,
// anything else is set as an attribute.
export type Copil = Node | string | null | undefined;
export function el<K extends keyof HTMLElementTagNameMap>(tag: K, atribute?: Record<string, any>, copii?: Copil[]): HTMLElementTagNameMap[K] {
  const n = document.createElement(tag);
  Object.keys(atribute || {}).forEach((k) => {
    const v = (atribute as Record<string, any>)[k];
    if (k === "text") n.textContent = v;
    else if (k === "class") n.className = v;
    else if (k.slice(0, 2) === "on") n.addEventListener(k.slice(2), v);
    else n.setAttribute(k, v);
  });
  (copii || []).forEach((c) => { if (c !== null && c !== undefined) n.appendChild(typeof c === "string" ? document.createTextNode(c) : c); });
  return n;
}
// An error as the user reads it: what happened in the interface language (the add-on's own words,
// after the page's for the kind of error) and its code only as a small detail beside it.
export function textEroare(e: EroareQV, inainte?: string): string {
  // The page's own refusal of a missing function already says it in the interface language.
  if (e.code === COD_INDISPONIBIL && !inainte) return e.message;
  var fel = t("err_" + e.code);
  var lead = inainte || (fel === "err_" + e.code ? t("eroareApel") + ":" : fel);
  return (lead + " " + (e.message || "")).trim();
}
export function detaliuCod(cod: string): HTMLElement {
  return el("small", { class: "cod-eroare", title: t("codEroare"), text: cod });
}
export function mesajEroare(e: EroareQV, inainte?: string): Array<Node | string> {
  return [el("span", { class: "text-eroare", text: textEroare(e, inainte) }), " ", detaliuCod(e.code)];
}
// Replaces what `tinta` shows with the error.
export function arataEroare(tinta: HTMLElement, e: EroareQV, inainte?: string): void {
  tinta.replaceChildren(...mesajEroare(e, inainte));
  tinta.setAttribute("data-cod", e.code);
}
export function panouEroare(raspuns: { error: EroareQV }, inainte?: string): HTMLElement {
  return el("div", { class: "panou eroare", role: "alert", "data-cod": raspuns.error.code }, mesajEroare(raspuns.error, inainte));
}
export type Pereche = [string, unknown, Record<string, string>?];
export function lista(perechi: Pereche[]): HTMLElement {
  const dl = el("dl");
  perechi.forEach((p) => { dl.appendChild(el("dt", { text: p[0] })); dl.appendChild(el("dd", p[2] || {}, [String(p[1])])); });
  return dl;
}
export function daNu(v: unknown): string { return v === true ? t("da") : v === false ? t("nu") : t("nestiut"); }
export function saunestiut(v: unknown): string { return v === undefined || v === null || v === "" ? t("nestiut") : String(v); }

// A long list shown a page at a time: `deseneaza` gets the rows of the page and the index of its
// first row. The page size is the user's choice, kept for each list.
export interface Paginare { bara: HTMLElement; seteaza(lista: any[], pagina?: number): void; pagina(): number }
export const MARIMI_PAGINA = [10, 25, 50, 100, 200];
export function paginare(id: string, deseneaza: (bucata: any[], start: number) => void): Paginare {
  let lista: any[] = [];
  let pagina = 0;
  let marime = Number(citestePreferinta("randuriPePagina." + id)) || 50;
  if (MARIMI_PAGINA.indexOf(marime) < 0) marime = 50;
  const inapoi = el("button", { class: "inapoi", text: t("inapoi"), onclick: () => arata(pagina - 1) });
  const inainte = el("button", { class: "inainte", text: t("inainte"), onclick: () => arata(pagina + 1) });
  const eticheta = el("span", { class: "slab eticheta-pagina" });
  const alegere = el("select", { class: "marime-pagina", "aria-label": t("randuriAfisate"), onchange: (e: Event) => {
    marime = Number((e.target as HTMLSelectElement).value) || 50;
    scriePreferinta("randuriPePagina." + id, String(marime));
    arata(0);
  } }, MARIMI_PAGINA.map((m) => el("option", { value: String(m), text: String(m) })));
  alegere.value = String(marime);
  const bara = el("div", { class: "paginare", id: id }, [inapoi, eticheta, inainte, alegere]);
  function arata(p: number) {
    const pagini = Math.max(1, Math.ceil(lista.length / marime));
    pagina = Math.min(Math.max(0, p), pagini - 1);
    deseneaza(lista.slice(pagina * marime, (pagina + 1) * marime), pagina * marime);
    eticheta.textContent = t("pagina") + " " + (pagina + 1) + " " + t("din") + " " + pagini;
    inapoi.disabled = pagina === 0;
    inainte.disabled = pagina >= pagini - 1;
    bara.setAttribute("data-pagina", String(pagina + 1));
    bara.setAttribute("data-pagini", String(pagini));
  }
  return { bara: bara, seteaza: (noua: any[], p = 0) => { lista = noua; arata(p); }, pagina: () => pagina };
}
