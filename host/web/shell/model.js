// The mirror of the host model: the elements of every story with their shapes and bounds, the
// layers and stories, kept up to date from the event stream. Nothing here changes the host.
"use strict";
QVShell.model = (function () {
  const m = {elements: new Map(), layers: new Map(), stories: [], story: 0, survey: null, order: [], dirtyOrder: true,
             document: {name: "", modified: false, selection: [], alerts: []}, selection: new Set(), revision: 0};
  // Lower ranks are drawn first; the draw order the host keeps goes before it.
  const rank = {Zone: 0, Hatch: 1, Slab: 1, Mesh: 1, PolyLine: 3, Line: 3, Arc: 3, Text: 5, Label: 5};
  function bounds(e) {
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    const add = (x, y) => { if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y; };
    for (const p of e.p) {
      if (p.k === "a") { for (const r of p.r) for (let i = 0; i < r.length; i += 2) add(r[i], r[i + 1]); }
      else if (p.k === "ln") { for (let i = 0; i < p.pt.length; i += 2) add(p.pt[i], p.pt[i + 1]); }
      else if (p.k === "tx") { const h = p.h * m.textScale; add(p.x, p.y); add(p.x + h * 0.6 * p.s.length, p.y + h); }
      else if (p.k === "hs") add(p.x, p.y);
    }
    if (x0 === Infinity) return null;
    return [x0, y0, x1, y1];
  }
  m.textScale = 0.4;   // metres of text per millimetre of text size, about 1:400
  m.labelMetres = 0;   // the least height of a text on the plan as the view draws it now
  // Creation order breaks ties: elements come in it, and a new one goes on top.
  let arrivals = 0;
  function put(e) {
    const known = m.elements.get(e.g);
    e.n = known ? known.n : ++arrivals;
    e.b = bounds(e);
    e.rank = rank[e.t] === undefined ? 4 : rank[e.t];
    if (known && known.o === e.o && known.rank === e.rank) {
      // Same place in the drawing order: changed in place, so that 50,000 elements are not
      // sorted again for one edit.
      Object.assign(known, e);
      return;
    }
    m.elements.set(e.g, e);
    m.dirtyOrder = true;
  }
  m.setLayers = function (layers) { m.layers = new Map(layers.map(l => [l.index, l])); };
  m.setStories = function (stories) { m.stories = stories; };
  m.load = function (whole) {
    m.elements.clear();
    whole.elements.forEach(put);
    m.setLayers(whole.layers);
    m.setStories(whole.stories);
    if (!m.loaded) m.story = whole.currentStory;
    m.survey = whole.survey;
    m.revision = whole.revision;
    m.setDocument(whole.document);
    m.loaded = true;
  };
  m.apply = function (plan) {
    if (plan.layers) m.setLayers(plan.layers);
    if (plan.stories) m.setStories(plan.stories);
    plan.removed.forEach(g => { if (m.elements.delete(g)) m.dirtyOrder = true; });
    plan.changed.forEach(put);
    m.revision = plan.revision;
  };
  m.setDocument = function (d) {
    m.document = d;
    m.selection = new Set(d.selection);
  };
  // Elements of the current story in drawing order.
  m.ordered = function () {
    if (m.dirtyOrder) {
      m.order = Array.from(m.elements.values());
      m.order.sort((a, b) => (a.o - b.o) || (a.rank - b.rank) || (a.n - b.n));
      m.dirtyOrder = false;
    }
    return m.order;
  };
  m.layerOf = e => m.layers.get(e.l);
  m.shown = e => { const l = m.layerOf(e); return e.s === m.story && !(l && l.hidden); };
  m.pickable = e => { const l = m.layerOf(e); return m.shown(e) && !(l && l.locked); };
  // The extent of what the current story shows, with the survey point.
  m.extent = function () {
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    for (const e of m.elements.values()) {
      if (!e.b || !m.shown(e)) continue;
      x0 = Math.min(x0, e.b[0]); y0 = Math.min(y0, e.b[1]); x1 = Math.max(x1, e.b[2]); y1 = Math.max(y1, e.b[3]);
    }
    if (m.survey) { x0 = Math.min(x0, m.survey.x); y0 = Math.min(y0, m.survey.y); x1 = Math.max(x1, m.survey.x); y1 = Math.max(y1, m.survey.y); }
    return x0 === Infinity ? [-50, -50, 50, 50] : [x0, y0, x1, y1];
  };
  function inRing(r, x, y) {
    let inside = false;
    for (let i = 0, j = r.length - 2; i < r.length; j = i, i += 2) {
      const xi = r[i], yi = r[i + 1], xj = r[j], yj = r[j + 1];
      if ((yi > y) !== (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
  }
  function nearLine(pt, x, y, tol) {
    for (let i = 0; i + 3 < pt.length; i += 2) {
      const ax = pt[i], ay = pt[i + 1], bx = pt[i + 2], by = pt[i + 3];
      const dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
      let t = len ? ((x - ax) * dx + (y - ay) * dy) / len : 0;
      t = Math.max(0, Math.min(1, t));
      if (Math.hypot(ax + t * dx - x, ay + t * dy - y) <= tol) return true;
    }
    return false;
  }
  function hits(e, x, y, tol) {
    if (!e.b || x < e.b[0] - tol || x > e.b[2] + tol || y < e.b[1] - tol || y > e.b[3] + tol) return false;
    for (const p of e.p) {
      if (p.k === "a") {
        let inside = false;
        for (const r of p.r) if (inRing(r, x, y)) inside = !inside;
        if (inside) return true;
        for (const r of p.r) if (nearLine(r, x, y, tol)) return true;
      } else if (p.k === "ln") {
        if (nearLine(p.pt, x, y, tol)) return true;
      } else if (p.k === "tx") {
        const h = Math.max(p.h * m.textScale, m.labelMetres);
        if (x >= p.x - tol && x <= p.x + h * 0.6 * p.s.length + tol && y >= p.y - tol && y <= p.y + h + tol) return true;
      } else if (p.k === "hs") {
        if (Math.abs(x - p.x) <= tol && Math.abs(y - p.y) <= tol) return true;
      }
    }
    return false;
  }
  // How much of the plan an element covers: its box, at least as large as the pick tolerance,
  // so that a text or a hotspot counts smaller than any area it sits on.
  function size(e, tol) {
    return Math.max(e.b[2] - e.b[0], tol) * Math.max(e.b[3] - e.b[1], tol);
  }
  // Every element a user can pick at a model point (`tol` in metres), the smallest first; of two
  // of the same size the one drawn on top first.
  m.pickAll = function (x, y, tol) {
    const list = m.ordered();
    const found = [];
    for (let i = list.length - 1; i >= 0; --i) {
      const e = list[i];
      if (m.pickable(e) && hits(e, x, y, tol)) found.push({e: e, size: size(e, tol), order: found.length});
    }
    found.sort((a, b) => (a.size - b.size) || (a.order - b.order));
    return found.map(f => f.e);
  };
  // The element a click at a model point picks: the smallest one there.
  m.pick = function (x, y, tol) { return m.pickAll(x, y, tol)[0] || null; };
  // Any element under the point, pickable or not (to tell the user why nothing was picked).
  m.under = function (x, y, tol) {
    const list = m.ordered();
    for (let i = list.length - 1; i >= 0; --i) if (m.shown(list[i]) && hits(list[i], x, y, tol)) return list[i];
    return null;
  };
  m.inside = function (x0, y0, x1, y1) {
    const out = [];
    for (const e of m.ordered())
      if (e.b && m.pickable(e) && e.b[0] >= x0 && e.b[2] <= x1 && e.b[1] >= y0 && e.b[3] <= y1) out.push(e);
    return out;
  };
  return m;
})();
