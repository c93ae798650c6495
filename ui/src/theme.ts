import { cheama } from "./client";
import { citestePreferinta, scriePreferinta } from "./prefs";

// The colours follow the host's light or dark theme unless the user chose one. The host tells its
// mode through the pane's colour scheme (the page's "prefers-color-scheme"), which changes while
// the page is open; "getHostTheme" is asked as well, and either one saying dark makes it dark.
export type Tema = "light" | "dark";
export type AlegereTema = "auto" | Tema;

let alegere: AlegereTema = (() => {
  const v = citestePreferinta("tema");
  return v === "light" || v === "dark" ? v : "auto";
})();

export function alegereTema(): AlegereTema { return alegere; }

const schemaPanoului: MediaQueryList | null =
  typeof window.matchMedia === "function" ? window.matchMedia("(prefers-color-scheme: dark)") : null;

function temaGazdei(): Tema {
  if (schemaPanoului && schemaPanoului.matches) return "dark";
  const r = cheama("getHostTheme", {});
  return r.ok && r.data && r.data.mode === "dark" ? "dark" : "light";
}

export function aplicaTema(): void {
  const mod: Tema = alegere === "auto" ? temaGazdei() : alegere;
  document.body.classList.toggle("dark", mod === "dark");
  document.body.setAttribute("data-tema", mod);
}

// The host's mode changed: the page follows it at once while the user left the choice to it.
if (schemaPanoului) {
  const urmeaza = () => { if (alegere === "auto") aplicaTema(); };
  if (typeof schemaPanoului.addEventListener === "function") schemaPanoului.addEventListener("change", urmeaza);
  else if (typeof schemaPanoului.addListener === "function") schemaPanoului.addListener(urmeaza);
}

export function schimbaTema(noua: AlegereTema): void {
  alegere = noua;
  scriePreferinta("tema", noua === "auto" ? null : noua);
  aplicaTema();
}
