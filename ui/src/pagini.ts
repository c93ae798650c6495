import { cheama, type EroareQV } from "./client";

export type RaspunsEsuat = { ok: false; error: EroareQV };

// The plan's features read from "mapFeatures" a page at a time, without symbology: each call
// stays small, and between two calls the page is free (the next call waits for a later turn of
// the event loop). The first page is asked at once, so a small plan is whole when the screen is
// first drawn. `pePagina` gets each page's features with the count read so far and the plan's
// total; `laSfarsit` is called once, with null when everything was read or with the failed reply.
// The reading stops without a word once `viu` answers false (the screen was left).
//
// Every later page is asked at the change cursor of the first: when the plan changed in between
// ("E_LIST_CHANGED"), what was read belongs to another list, so `laReluare` is told to drop it and
// the list is read again from its first page (a few times at most, then the reply is the end).
export const PAGINA_LISTA = 2000;
export const RELUARI_LISTA = 5;

export function citesteInPagini(pePagina: (features: any[], citite: number, total: number) => void,
  laSfarsit: (eroare: RaspunsEsuat | null) => void, viu: () => boolean, marime: number = PAGINA_LISTA,
  laReluare: () => void = function () {}): void {
  let citite = 0;
  let prima = true;
  let cursor: number | null = null;
  let reluari = 0;
  function urmatoarea(): void {
    if (!prima && !viu()) return;
    prima = false;
    const cerere: Record<string, unknown> = { offset: citite, limit: marime };
    if (cursor !== null) cerere.cursor = cursor;
    const r = cheama("mapFeatures", cerere);
    if (!r.ok && r.error && r.error.code === "E_LIST_CHANGED" && reluari < RELUARI_LISTA) {
      reluari++;
      citite = 0;
      cursor = null;
      laReluare();
      setTimeout(urmatoarea, 0);
      return;
    }
    if (!r.ok) { laSfarsit(r); return; }
    if (r.data && typeof r.data.cursor === "number") cursor = r.data.cursor;
    const lista: any[] = (r.data && r.data.features) || [];
    const total: number = r.data && typeof r.data.total === "number" ? r.data.total : citite + lista.length;
    citite += lista.length;
    pePagina(lista, citite, Math.max(total, citite));
    // A page that comes back empty ends the list even when features went away meanwhile.
    if (!lista.length || citite >= total) { laSfarsit(null); return; }
    setTimeout(urmatoarea, 0);
  }
  urmatoarea();
}
