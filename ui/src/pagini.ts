import { cheama, type EroareQV } from "./client";

export type RaspunsEsuat = { ok: false; error: EroareQV };

// The plan's features read from "mapFeatures" a page at a time, without symbology: each call
// stays small, and between two calls the page is free (the next call waits for a later turn of
// the event loop). The first page is asked at once, so a small plan is whole when the screen is
// first drawn. `pePagina` gets each page's features with the count read so far and the plan's
// total; `laSfarsit` is called once, with null when everything was read or with the failed reply.
// The reading stops without a word once `viu` answers false (the screen was left).
export const PAGINA_LISTA = 2000;

export function citesteInPagini(pePagina: (features: any[], citite: number, total: number) => void,
  laSfarsit: (eroare: RaspunsEsuat | null) => void, viu: () => boolean, marime: number = PAGINA_LISTA): void {
  let citite = 0;
  let prima = true;
  function urmatoarea(): void {
    if (!prima && !viu()) return;
    prima = false;
    const r = cheama("mapFeatures", { offset: citite, limit: marime });
    if (!r.ok) { laSfarsit(r); return; }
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
