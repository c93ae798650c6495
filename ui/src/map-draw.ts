import { cheama } from "./client";

// ---- Map: the plan's features in Stereo 70 (EPSG:3844), drawn as SVG ------------------------
export var SVG = "http://www.w3.org/2000/svg";
export function inel(coordonate: any) {
  return coordonate.map(function (p: any, i: any) { return (i ? "L" : "M") + p[0] + " " + (-p[1]); }).join("") + "Z";
}
export function drumGeometrie(g: any) {
  if (!g) return "";
  if (g.type === "Polygon") return g.coordinates.map(inel).join("");
  if (g.type === "MultiPolygon") return g.coordinates.map(function (poli: any) { return poli.map(inel).join(""); }).join("");
  if (g.type === "LineString") return g.coordinates.map(function (p: any, i: any) { return (i ? "L" : "M") + p[0] + " " + (-p[1]); }).join("");
  return "";
}
export function cadruColectie(features: any) {
  var c = [Infinity, Infinity, -Infinity, -Infinity];
  function adauga(x: any) {
    if (typeof x[0] === "number") { c[0] = Math.min(c[0], x[0]); c[1] = Math.min(c[1], x[1]); c[2] = Math.max(c[2], x[0]); c[3] = Math.max(c[3], x[1]); }
    else x.forEach(adauga);
  }
  features.forEach(function (f: any) { if (f.geometry) adauga(f.geometry.coordinates); });
  return c[0] <= c[2] ? c : null;
}
// The official colour of each zone, as the coverage analysis of the zone layers gives it.
export function culoriZone() {
  var r = cheama("getAcoperire", {});
  var culori: Record<string, any> = {};
  if (r.ok && r.data && r.data.areAcoperire) {
    (r.data.straturi || []).forEach(function (s: any) { (s.zone || []).forEach(function (z: any) { if (z.culoare) culori[z.uuid] = { culoare: z.culoare, cod: z.nume || z.codZf }; }); });
  }
  return culori;
}

