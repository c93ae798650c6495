import { t } from "./texts";
import type { EroareQV } from "./client";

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
export function panouEroare(raspuns: { error: EroareQV }): HTMLElement {
  return el("div", { class: "panou eroare", role: "alert", "data-cod": raspuns.error.code },
    [t("eroareApel") + " " + raspuns.error.code + ": " + raspuns.error.message]);
}
export type Pereche = [string, unknown, Record<string, string>?];
export function lista(perechi: Pereche[]): HTMLElement {
  const dl = el("dl");
  perechi.forEach((p) => { dl.appendChild(el("dt", { text: p[0] })); dl.appendChild(el("dd", p[2] || {}, [String(p[1])])); });
  return dl;
}
export function daNu(v: unknown): string { return v === true ? t("da") : v === false ? t("nu") : t("nestiut"); }
export function saunestiut(v: unknown): string { return v === undefined || v === null || v === "" ? t("nestiut") : String(v); }
