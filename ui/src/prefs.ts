// The user's choices on the page (theme, language), kept in the browser's storage when it has one.
export function citestePreferinta(cheie: string): string | null {
  try { return window.localStorage.getItem("qv." + cheie); } catch { return null; }
}
export function scriePreferinta(cheie: string, valoare: string | null): void {
  try {
    if (valoare === null) window.localStorage.removeItem("qv." + cheie);
    else window.localStorage.setItem("qv." + cheie, valoare);
  } catch { /* no storage here: the choice lasts until the page reloads */ }
}
