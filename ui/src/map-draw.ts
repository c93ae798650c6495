// ---- Map: the plan's features in Stereo 70 (EPSG:3844), drawn as SVG ------------------------
export var SVG = "http://www.w3.org/2000/svg";
export function inel(coordonate: any) {
  return coordonate.map(function (p: any, i: any) { return (i ? "L" : "M") + p[0] + " " + (-p[1]); }).join("") + "Z";
}
function linie(coordonate: any) {
  return coordonate.map(function (p: any, i: any) { return (i ? "L" : "M") + p[0] + " " + (-p[1]); }).join("");
}
export function esteLiniara(g: any): boolean {
  return Boolean(g) && /(LineString|Point)$/.test(String(g.type));
}
export function drumGeometrie(g: any) {
  if (!g) return "";
  if (g.type === "Polygon") return g.coordinates.map(inel).join("");
  if (g.type === "MultiPolygon") return g.coordinates.map(function (poli: any) { return poli.map(inel).join(""); }).join("");
  if (g.type === "LineString") return linie(g.coordinates);
  if (g.type === "MultiLineString") return g.coordinates.map(linie).join("");
  // A point is a zero-length stroke: its round cap draws the dot.
  if (g.type === "Point") return "M" + g.coordinates[0] + " " + (-g.coordinates[1]) + "l0 0";
  if (g.type === "MultiPoint") return g.coordinates.map(function (p: any) { return "M" + p[0] + " " + (-p[1]) + "l0 0"; }).join("");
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
