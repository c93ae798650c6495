// How the map draws a feature: the official look the add-on answers with each feature ("symbology"
// of "mapFeatures"), turned into a fill, a stroke, dashes and a hatch. The map turns an Aspect into
// its canvas styles; the legend's samples are small SVGs drawn from the same Aspect.
const SVG = "http://www.w3.org/2000/svg";

export interface Simbol {
  cheie: string;
  denumire: string;
  stil: string;
  culoare: string | null;
  creion: number;
  culoareCreion: string | null;
  liniute: [number, number][];
}

export interface Aspect {
  fill: string;          // a colour or "none"; with a model, the colour under the hatch ("none" for none)
  stroke: string;        // a colour or "currentColor" (the page's text colour)
  strokeWidth: number;   // screen pixels
  dash: string;          // "" for a solid line; else screen pixels, dash and gap in turn
  model?: { fel: string; culoare: string };  // the hatch or bands the fill draws
}

const GRI = "#c0c4cc";
// Screen pixels per line-type unit of a dashed line.
const PIXELI_PE_UNITATE = 3;
// The mixed zone's bands: the ground and the band over it.
export const CULORI_BENZI = { fond: "#f4d7a1", banda: "#e0672b" };

function sigur(text: string): string { return text.replace(/[^A-Za-z0-9]/g, ""); }

// A legend sample's hatch or band pattern, made once per style and colour in its <defs>.
function model(defs: Element, fel: string, culoare: string, pas: number, prefix = "qv-model-"): string {
  const id = prefix + sigur(fel) + "-" + sigur(culoare);
  if (defs.querySelector("#" + id)) return "url(#" + id + ")";
  const p = document.createElementNS(SVG, "pattern");
  p.setAttribute("id", id);
  p.setAttribute("patternUnits", "userSpaceOnUse");
  p.setAttribute("width", String(pas));
  p.setAttribute("height", String(pas));
  const linie = (x1: number, y1: number, x2: number, y2: number, latime: number, culoareLinie: string) => {
    const l = document.createElementNS(SVG, "line");
    l.setAttribute("x1", String(x1)); l.setAttribute("y1", String(y1));
    l.setAttribute("x2", String(x2)); l.setAttribute("y2", String(y2));
    l.setAttribute("stroke", culoareLinie);
    l.setAttribute("stroke-width", String(latime));
    p.appendChild(l);
  };
  const subtire = pas / 10;
  if (fel === "benzi") {
    // The mixed zone: broad diagonal bands.
    const r = document.createElementNS(SVG, "rect");
    r.setAttribute("width", String(pas)); r.setAttribute("height", String(pas)); r.setAttribute("fill", CULORI_BENZI.fond);
    p.appendChild(r);
    linie(0, pas, pas, 0, pas / 3, CULORI_BENZI.banda);
  } else if (fel === "orizontale") linie(0, pas / 2, pas, pas / 2, subtire, culoare);
  else if (fel === "verticale") linie(pas / 2, 0, pas / 2, pas, subtire, culoare);
  else if (fel === "grila") { linie(0, pas / 2, pas, pas / 2, subtire, culoare); linie(pas / 2, 0, pas / 2, pas, subtire, culoare); }
  else if (fel === "romburi") { linie(0, 0, pas, pas, subtire, culoare); linie(0, pas, pas, 0, subtire, culoare); }
  else if (fel === "buline") {
    const c = document.createElementNS(SVG, "circle");
    c.setAttribute("cx", String(pas / 2)); c.setAttribute("cy", String(pas / 2)); c.setAttribute("r", String(pas / 6)); c.setAttribute("fill", culoare);
    p.appendChild(c);
  } else linie(0, pas, pas, 0, subtire, culoare);  // "diagonale" and any other hatch
  defs.appendChild(p);
  return "url(#" + id + ")";
}

// The look of one feature. `liniara` for line and point geometries.
export function aspect(s: Simbol | null | undefined, liniara: boolean): Aspect {
  const contur = "currentColor";
  if (!s) return { fill: liniara ? "none" : GRI, stroke: contur, strokeWidth: 1, dash: "" };
  const culoare = s.culoare || s.culoareCreion || GRI;
  const creion = s.culoareCreion || s.culoare || contur;
  const dash = (s.liniute || []).map((l) => [l[0] * PIXELI_PE_UNITATE || 1, l[1] * PIXELI_PE_UNITATE].join(" ")).join(" ");
  const stil = String(s.stil || "");
  if (stil === "umplere") return { fill: liniara ? "none" : culoare, stroke: liniara ? culoare : contur, strokeWidth: liniara ? 2 : 1, dash: "" };
  if (stil === "contur") return { fill: "none", stroke: creion, strokeWidth: 2.5, dash: "" };
  if (stil === "benzi") {
    return { fill: "none", stroke: contur, strokeWidth: 1, dash: "", model: liniara ? undefined : { fel: "benzi", culoare: "" } };
  }
  if (stil.indexOf("hasura:") === 0) {
    return { fill: "none", stroke: culoare, strokeWidth: 1, dash: "", model: liniara ? undefined : { fel: stil.slice(7), culoare: culoare } };
  }
  // Line styles ("linie:…") and symbol lines ("simbol:…"): drawn as the line or the outline.
  return { fill: "none", stroke: creion, strokeWidth: 2, dash: stil.indexOf("linie:") === 0 ? dash : "" };
}

function aplicaAspect(n: Element, a: Aspect): void {
  n.setAttribute("fill", a.fill);
  n.setAttribute("stroke", a.stroke);
  n.setAttribute("stroke-width", String(a.strokeWidth));
  if (a.dash) n.setAttribute("stroke-dasharray", a.dash);
  else n.removeAttribute("stroke-dasharray");
}

// A legend's sample: a small square (a line for line styles) drawn like the features it stands for.
export function mostra(a: Aspect, liniara: boolean): SVGSVGElement {
  const svg = document.createElementNS(SVG, "svg") as SVGSVGElement;
  svg.setAttribute("class", "mostra");
  svg.setAttribute("width", "22");
  svg.setAttribute("height", "14");
  svg.setAttribute("viewBox", "0 0 22 14");
  const defs = document.createElementNS(SVG, "defs");
  svg.appendChild(defs);
  // The map's patterns are in metres: the sample gets its own, in pixels.
  const fill = a.model ? model(defs, a.model.fel, a.model.culoare, 6, "qv-mostra-") : a.fill;
  const forma = document.createElementNS(SVG, liniara ? "line" : "rect");
  if (liniara) {
    forma.setAttribute("x1", "1"); forma.setAttribute("y1", "7"); forma.setAttribute("x2", "21"); forma.setAttribute("y2", "7");
  } else {
    forma.setAttribute("x", "1"); forma.setAttribute("y", "1"); forma.setAttribute("width", "20"); forma.setAttribute("height", "12");
  }
  aplicaAspect(forma, { fill: liniara ? "none" : fill, stroke: a.stroke, strokeWidth: Math.min(a.strokeWidth, 2), dash: a.dash });
  svg.appendChild(forma);
  return svg;
}
