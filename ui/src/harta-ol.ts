// ---- The map component: features in Stereo 70 (EPSG:3844) on OpenLayers ----------------------
// One map for the Map screen and for Geometry's preview: a vector layer of GeoJSON features, each
// drawn in its Aspect (fill, outline, dashes in screen pixels, hatches as canvas patterns, points as
// circles), the selection drawn over them, pan and zoom, framing a box, the pointer's coordinates
// and a metric scale line. The view is in EPSG:3844 itself: the features are never reprojected.
import "ol/ol.css";
import OlMap from "ol/Map";
import View from "ol/View";
import Feature from "ol/Feature";
import VectorLayer from "ol/layer/Vector";
import VectorSource from "ol/source/Vector";
import GeoJSON from "ol/format/GeoJSON";
import ScaleLine from "ol/control/ScaleLine";
import Zoom from "ol/control/Zoom";
import { defaults as interactiuniImplicite } from "ol/interaction/defaults";
import { Style, Fill, Stroke, Circle } from "ol/style";
import { register } from "ol/proj/proj4";
import { get as proiectie } from "ol/proj";
import { buffer as extindeCadru, createEmpty, extend as adaugaLaCadru } from "ol/extent";
import type Geometry from "ol/geom/Geometry";
import type { FeatureLike } from "ol/Feature";
import type { Extent } from "ol/extent";
import proj4 from "proj4";
import { CULORI_BENZI, type Aspect } from "./simbol";
import { t } from "./texts";

export const STEREO70 = "EPSG:3844";
proj4.defs(STEREO70, "+proj=sterea +lat_0=46 +lon_0=25 +k=0.99975 +x_0=500000 +y_0=500000 +ellps=krass " +
  "+towgs84=33.4,-146.6,-76.3,-0.359,-0.053,0.844,-0.84 +units=m +no_defs");
register(proj4);

// One feature as the map takes it: its GeoJSON geometry and how it is drawn.
export interface IntrareHarta {
  uuid: string;
  strat: string;
  cheie: string;        // the official row's key ("" without one)
  geometrie: any;       // GeoJSON geometry, in Stereo 70 metres
  aspect: Aspect;
  titlu?: string;
}

// What the map shows of one drawn feature, read back from OpenLayers' own state.
export interface DesenEntitate {
  uuid: string; strat: string; cheie: string;
  fill: string; stroke: string; dash: number[]; selectata: boolean;
}

export interface HartaOL {
  element: HTMLElement;
  adauga(intrari: IntrareHarta[]): void;
  goleste(): void;                 // drops every feature drawn so far
  cadruDate(): Extent | null;
  incadreaza(c: Extent, margine?: number): void;
  potriveste(): void;
  seteazaSelectia(uuids: string[]): void;
  laMutare(f: () => void): void;   // called when the user moves the view
  desen(): DesenEntitate[];
  pixel(uuid: string): [number, number] | null;
}

const formatGeoJson = new GeoJSON({ dataProjection: STEREO70, featureProjection: STEREO70 });
const SELECTIE = "#d92d20";
// Hatches are drawn in screen pixels, this many apart.
const PAS_MODEL = 10;

// A hatch or the mixed zone's bands as a repeating canvas pattern; one per kind and colour.
const modele = new Map<string, CanvasPattern | string>();
function modelCanvas(fel: string, culoare: string): CanvasPattern | string {
  const cheie = fel + "|" + culoare;
  const gata = modele.get(cheie);
  if (gata) return gata;
  const pas = PAS_MODEL;
  const c = document.createElement("canvas");
  c.width = pas; c.height = pas;
  const g = c.getContext("2d");
  if (!g) return culoare || CULORI_BENZI.fond;
  const linie = (x1: number, y1: number, x2: number, y2: number, latime: number, culoareLinie: string) => {
    g.strokeStyle = culoareLinie; g.lineWidth = latime;
    g.beginPath(); g.moveTo(x1, y1); g.lineTo(x2, y2); g.stroke();
  };
  if (fel === "benzi") {
    g.fillStyle = CULORI_BENZI.fond; g.fillRect(0, 0, pas, pas);
    // The band and its continuations over the tile's corners, so that tiles join up.
    [-pas, 0, pas].forEach((d) => linie(d, pas, d + pas, 0, pas / 3, CULORI_BENZI.banda));
  } else if (fel === "orizontale") linie(0, pas / 2, pas, pas / 2, 1, culoare);
  else if (fel === "verticale") linie(pas / 2, 0, pas / 2, pas, 1, culoare);
  else if (fel === "grila") { linie(0, pas / 2, pas, pas / 2, 1, culoare); linie(pas / 2, 0, pas / 2, pas, 1, culoare); }
  else if (fel === "romburi") { linie(0, 0, pas, pas, 1, culoare); linie(0, pas, pas, 0, 1, culoare); }
  else if (fel === "buline") {
    g.fillStyle = culoare; g.beginPath(); g.arc(pas / 2, pas / 2, pas / 6, 0, 2 * Math.PI); g.fill();
  } else [-pas, 0, pas].forEach((d) => linie(d, pas, d + pas, 0, 1, culoare));  // "diagonale" and any other hatch
  const model = g.createPattern(c, "repeat") || culoare;
  modele.set(cheie, model);
  return model;
}

function dashDin(a: Aspect): number[] {
  return a.dash ? a.dash.split(/\s+/).map(Number).filter((n) => isFinite(n)) : [];
}

export function creeazaHarta(optiuni: {
  id: string;
  laClic?: (uuid: string) => void;
  coordonate?: HTMLElement;   // receives "E …  N …" under the pointer
  scara?: HTMLElement;        // receives the scale line
  inspectie?: boolean;        // exposes the drawing on window.qvHarta
}): HartaOL {
  const element = document.createElement("div");
  element.id = optiuni.id;
  element.className = "harta-ol";
  element.setAttribute("data-randat", "false");
  const sursa = new VectorSource<Feature<Geometry>>();
  let alese = new Set<string>();
  let cadruDate: Extent = createEmpty();

  // The page's text colour stands in for "currentColor"; read again when the theme changes.
  let culoareText = "";
  const text = () => culoareText || (culoareText = getComputedStyle(element).color || "#222");
  const stiluri = new Map<string, Style>();
  // `cheie` names the aspect and kind; features keep theirs, so drawing looks styles up by it.
  function stilDe(a: Aspect, punct: boolean, cheie: string): Style {
    let s = stiluri.get(cheie);
    if (s) return s;
    const creion = a.stroke === "currentColor" ? text() : a.stroke;
    const fill = a.model ? modelCanvas(a.model.fel, a.model.culoare) : a.fill !== "none" ? a.fill : null;
    if (punct) {
      const culoare = a.stroke === "currentColor" ? (a.fill !== "none" ? a.fill : text()) : a.stroke;
      s = new Style({ image: new Circle({ radius: 4, fill: new Fill({ color: culoare }), stroke: new Stroke({ color: text(), width: 1 }) }), zIndex: 3 });
    } else {
      const liniute = dashDin(a);
      s = new Style({
        fill: fill ? new Fill({ color: fill }) : undefined,
        stroke: new Stroke({ color: creion, width: a.strokeWidth, lineDash: liniute.length ? liniute : undefined }),
        // Filled zones under hatches, outlines and lines.
        zIndex: fill && !a.model ? 0 : a.fill === "none" && !a.model ? 2 : 1,
      });
    }
    stiluri.set(cheie, s);
    return s;
  }
  const selectiePoligon = new Style({ stroke: new Stroke({ color: SELECTIE, width: 3 }), zIndex: 10 });
  const selectiePunct = new Style({ image: new Circle({ radius: 6, stroke: new Stroke({ color: SELECTIE, width: 3 }) }), zIndex: 10 });
  function stilEntitate(f: FeatureLike): Style[] {
    const punct = f.get("punct") as boolean;
    const baza = stilDe(f.get("aspect") as Aspect, punct, f.get("cheieStil") as string);
    return alese.has(String(f.getId())) ? [baza, punct ? selectiePunct : selectiePoligon] : [baza];
  }
  const strat = new VectorLayer({ source: sursa, style: stilEntitate, updateWhileAnimating: false, updateWhileInteracting: false });
  // Once the map has been shown and left, it lets go of the page.
  let aratata = false;
  const temaObservata = new MutationObserver(() => {
    if (element.isConnected) aratata = true;
    else if (aratata) { temaObservata.disconnect(); harta.setTarget(undefined); return; }
    culoareText = ""; stiluri.clear(); strat.changed();
  });
  temaObservata.observe(document.body, { attributes: true, attributeFilter: ["class", "data-tema"] });

  const controale = [new Zoom({ zoomInTipLabel: t("mareste"), zoomOutTipLabel: t("micsoreaza") })];
  const harta = new OlMap({
    target: element,
    layers: [strat],
    view: new View({ projection: proiectie(STEREO70)!, center: [0, 0], resolution: 1 }),
    controls: controale,
    interactions: interactiuniImplicite({ altShiftDragRotate: false, pinchRotate: false }),
  });
  if (optiuni.scara) harta.addControl(new ScaleLine({ units: "metric", target: optiuni.scara }));

  const scrieCadru = () => {
    const m = harta.getSize();
    if (!m || !m[0] || !m[1]) return;
    element.setAttribute("data-cadru", harta.getView().calculateExtent(m).map((v) => v.toFixed(3)).join(" "));
  };
  // OpenLayers sends no "moveend" for its first frame: the finished drawing writes it too.
  harta.on("moveend", scrieCadru);
  harta.on("rendercomplete", () => { aratata = aratata || element.isConnected; scrieCadru(); element.setAttribute("data-randat", "true"); });

  const mutari: (() => void)[] = [];
  let deLaProgram = false;
  // The user's pan and zoom: every interaction and control of OpenLayers marks the view as
  // interacting or animating while it moves it ("change"); this component's own framing does not.
  harta.getView().on("change", () => { if (!deLaProgram) mutari.forEach((f) => f()); });

  if (optiuni.coordonate) {
    const tinta = optiuni.coordonate;
    harta.on("pointermove", (ev) => {
      const c = ev.coordinate;
      tinta.textContent = "E " + c[0].toFixed(2) + "  N " + c[1].toFixed(2);
    });
  }
  const laClic = optiuni.laClic;
  if (laClic) {
    harta.on("click", (ev) => {
      const f = harta.forEachFeatureAtPixel(ev.pixel, (x) => x, { hitTolerance: 3, layerFilter: (l) => l === strat });
      if (f) laClic(String(f.getId()));
    });
    harta.on("pointermove", (ev) => {
      if (ev.dragging) return;
      element.classList.toggle("peste-entitate", harta.hasFeatureAtPixel(ev.pixel, { hitTolerance: 3, layerFilter: (l) => l === strat }));
    });
  }

  function pregatita(): boolean {
    harta.updateSize();
    const m = harta.getSize();
    return Boolean(m && m[0] > 0 && m[1] > 0);
  }
  function incadreaza(c: Extent, margine = 0.05) {
    if (!pregatita()) return;
    const m = Math.max(c[2] - c[0], c[3] - c[1]) * margine || 10;
    deLaProgram = true;
    try { harta.getView().fit(extindeCadru(c, m), { size: harta.getSize() }); } finally { deLaProgram = false; }
  }

  const api: HartaOL = {
    element,
    adauga(intrari) {
      const noi: Feature<Geometry>[] = [];
      intrari.forEach((i) => {
        if (!i.geometrie) return;
        let g: Geometry;
        try { g = formatGeoJson.readGeometry(i.geometrie) as Geometry; } catch { return; }
        const f = new Feature<Geometry>({ geometry: g });
        f.setId(i.uuid);
        const punct = /Point$/.test(g.getType());
        f.setProperties({ strat: i.strat, cheie: i.cheie, aspect: i.aspect, titlu: i.titlu || "", punct,
          cheieStil: JSON.stringify(i.aspect) + (punct ? "|p" : "") });
        adaugaLaCadru(cadruDate, g.getExtent());
        noi.push(f);
      });
      element.setAttribute("data-randat", "false");
      sursa.addFeatures(noi);
      element.setAttribute("data-entitati", String(sursa.getFeatures().length));
    },
    goleste() {
      sursa.clear();
      cadruDate = createEmpty();
      element.setAttribute("data-entitati", "0");
    },
    cadruDate: () => (isFinite(cadruDate[0]) ? cadruDate.slice() : null),
    incadreaza,
    potriveste() { const c = api.cadruDate(); if (c) incadreaza(c); },
    seteazaSelectia(uuids) { alese = new Set(uuids); strat.changed(); },
    laMutare(f) { mutari.push(f); },
    desen() {
      return sursa.getFeatures().map((f) => {
        const stil = stilEntitate(f)[0];
        const umplere = stil.getFill() ? stil.getFill()!.getColor() : null;
        const imagine = stil.getImage() as Circle | null;
        const creion = stil.getStroke() || (imagine ? imagine.getFill() : null);
        const a = f.get("aspect") as Aspect;
        return {
          uuid: String(f.getId()), strat: String(f.get("strat")), cheie: String(f.get("cheie")),
          fill: umplere === null ? "none" : typeof umplere === "string" ? umplere : a.model ? "model:" + a.model.fel : "model",
          stroke: creion ? String(creion.getColor()) : "none",
          dash: (stil.getStroke() && stil.getStroke()!.getLineDash()) || [],
          selectata: alese.has(String(f.getId())),
        };
      });
    },
    pixel(uuid) {
      const f = sursa.getFeatureById(uuid);
      const g = f && f.getGeometry();
      if (!f || !g) return null;
      const candidati: number[][] = [];
      const t = g.getType();
      if (t === "Polygon") candidati.push((g as any).getInteriorPoint().getCoordinates());
      else if (t === "MultiPolygon") candidati.push(...(g as any).getInteriorPoints().getCoordinates());
      else if (t === "LineString") candidati.push((g as any).getCoordinateAt(0.5));
      else if (t === "MultiLineString") (g as any).getLineStrings().forEach((l: any) => candidati.push(l.getCoordinateAt(0.5)));
      else if (t === "Point") candidati.push((g as any).getCoordinates());
      else if (t === "MultiPoint") candidati.push(...(g as any).getCoordinates());
      // Other points inside the feature, for where something else is drawn over the first.
      if (/Polygon$/.test(t)) {
        const e = g.getExtent();
        for (let i = 1; i < 12; ++i) for (let j = 1; j < 12; ++j) {
          const c = [e[0] + (e[2] - e[0]) * i / 12, e[1] + (e[3] - e[1]) * j / 12];
          if (g.intersectsCoordinate(c)) candidati.push(c);
        }
      }
      const r = element.getBoundingClientRect();
      let primul: [number, number] | null = null;
      for (const c of candidati) {
        const p = harta.getPixelFromCoordinate(c);
        if (!p || p[0] < 0 || p[1] < 0 || p[0] >= r.width || p[1] >= r.height) continue;
        const ecran: [number, number] = [r.left + p[0], r.top + p[1]];
        if (!primul) primul = ecran;
        // The one OpenLayers finds on top there, as a click would.
        const sus = harta.forEachFeatureAtPixel(p, (x) => x, { hitTolerance: 0, layerFilter: (l) => l === strat });
        if (sus === f) return ecran;
      }
      return primul;
    },
  };
  if (optiuni.inspectie) {
    (window as any).qvHarta = Object.freeze({
      desen: () => api.desen(),
      numar: () => sursa.getFeatures().length,
      pixel: (uuid: string) => api.pixel(uuid),
      cadru: () => (element.getAttribute("data-cadru") || "").split(" ").map(Number),
      proiectie: () => harta.getView().getProjection().getCode(),
      randat: () => element.getAttribute("data-randat") === "true",
    });
  }
  return api;
}

// Whether any of the GeoJSON features has a geometry the map can draw.
export function areDeDesenat(features: any[]): boolean {
  return features.some((f) => {
    if (!f || !f.geometry) return false;
    try { return isFinite((formatGeoJson.readGeometry(f.geometry) as Geometry).getExtent()[0]); } catch { return false; }
  });
}
