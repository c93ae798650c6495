import { t } from "./texts";

// The one client over window.QV. The host publishes one function per route, each taking one JSON
// text and answering the envelope text; every call here answers a parsed reply and never throws.
export interface EroareQV { code: string; message: string }
export type Raspuns<T = any> = { ok: true; data: T } | { ok: false; error: EroareQV };

type FunctieQV = (argument: string) => string;
export interface QVHost { [nume: string]: unknown; emit?: (nume: string, date: unknown) => void }

declare global {
  interface Window { QV?: QVHost; QVAsync?: (nume: string, argument: string) => Promise<string> }
}

// The host publishes window.QV before the page runs; opened on its own, the page still works.
export const qv: QVHost = window.QV || (window.QV = {});

export const COD_INDISPONIBIL = "E_NO_ENDPOINT";

export function areRuta(nume: string): boolean {
  try { return typeof qv[nume] === "function"; } catch { return false; }
}

export function cheama<T = any>(nume: string, argument?: unknown): Raspuns<T> {
  let functie: unknown;
  try { functie = qv[nume]; } catch { functie = undefined; }
  if (typeof functie !== "function") {
    return { ok: false, error: { code: COD_INDISPONIBIL, message: nume + " " + t("indisponibil") } };
  }
  let text: unknown;
  try {
    text = (functie as FunctieQV)(JSON.stringify(argument === undefined ? {} : argument));
  } catch (e) {
    return { ok: false, error: { code: "E_CALL", message: nume + ": " + String((e as Error)?.message || e) } };
  }
  return citesteRaspuns<T>(nume, text);
}

// A call that waits for the user in a window of the host (a file or folder chooser). Where the
// host's page offers the call's asynchronous form (window.QVAsync), the page and the window around
// it stay live while the user chooses; elsewhere it is the plain call.
export function cheamaAsteptand<T = any>(nume: string, argument?: unknown): Promise<Raspuns<T>> {
  const asincron = window.QVAsync;
  if (typeof asincron !== "function" || !areRuta(nume)) return Promise.resolve(cheama<T>(nume, argument));
  return asincron(nume, JSON.stringify(argument === undefined ? {} : argument)).then(
    (text) => citesteRaspuns<T>(nume, text),
    (e) => ({ ok: false, error: { code: "E_CALL", message: nume + ": " + String((e as Error)?.message || e) } }));
}

function citesteRaspuns<T>(nume: string, text: unknown): Raspuns<T> {
  try {
    const plic = JSON.parse(String(text));
    if (plic && plic.ok === true) return { ok: true, data: (plic.data === undefined ? null : plic.data) as T };
    if (plic && plic.ok === false && plic.error) {
      return { ok: false, error: { code: String(plic.error.code || "E_UNKNOWN"), message: String(plic.error.message || "") } };
    }
  } catch { /* reported below */ }
  return { ok: false, error: { code: "E_BAD_REPLY", message: nume + ": " + String(text).slice(0, 200) } };
}
