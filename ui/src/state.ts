// What the screens share: the last validation run (started here or reported by the add-on), a
// run asked for from the home screen, the map's selection refresher, and the router's redraw.
export const comun = {
  ultimaRulare: null as any,
  cereRulare: false,
  // A validation run the add-on reported started and not yet ended.
  validareInCurs: false,
  ascultaHarta: null as null | (() => void),
  arataRuta: (): void => {},
  reparatieFacuta: "",
  // The map's framing of a box, while the map is shown; a box asked for before the map is drawn.
  incadreaza: null as null | ((c: { minX: number; minY: number; maxX: number; maxY: number }) => void),
  cutieCeruta: null as null | { minX: number; minY: number; maxX: number; maxY: number },
};
