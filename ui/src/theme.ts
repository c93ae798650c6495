import { cheama } from "./client";
import { citestePreferinta, scriePreferinta } from "./prefs";

// The colours follow the host's light or dark theme ("getHostTheme") unless the user chose one.
export type Tema = "light" | "dark";
export type AlegereTema = "auto" | Tema;

let alegere: AlegereTema = (() => {
  const v = citestePreferinta("tema");
  return v === "light" || v === "dark" ? v : "auto";
})();

export function alegereTema(): AlegereTema { return alegere; }

function temaGazdei(): Tema {
  const r = cheama("getHostTheme", {});
  return r.ok && r.data && r.data.mode === "dark" ? "dark" : "light";
}

export function aplicaTema(): void {
  const mod: Tema = alegere === "auto" ? temaGazdei() : alegere;
  document.body.classList.toggle("dark", mod === "dark");
  document.body.setAttribute("data-tema", mod);
}

export function schimbaTema(noua: AlegereTema): void {
  alegere = noua;
  scriePreferinta("tema", noua === "auto" ? null : noua);
  aplicaTema();
}
