// The plan on a canvas: model metres (y up) to screen pixels about a centre and a scale, drawing
// only what the view shows, redrawn at most once per animation frame.
"use strict";
QVShell.view = (function () {
  const model = QVShell.model;
  const v = {cx: 0, cy: 0, scale: 4, overlay: null, offset: null, drawn: 0, frames: 0};
  const canvas = document.getElementById("plan");
  const ctx = canvas.getContext("2d");
  let pending = false;
  let width = 0, height = 0, ratio = 1;
  const kLabelPixels = 12, kLeastTextPixels = 1;

  v.toScreen = (x, y) => [(x - v.cx) * v.scale + width / 2, height / 2 - (y - v.cy) * v.scale];
  v.toModel = (sx, sy) => [(sx - width / 2) / v.scale + v.cx, (height / 2 - sy) / v.scale + v.cy];
  v.canvas = canvas;

  function resize() {
    const r = canvas.getBoundingClientRect();
    ratio = window.devicePixelRatio || 1;
    width = r.width; height = r.height;
    canvas.width = Math.max(1, Math.round(width * ratio));
    canvas.height = Math.max(1, Math.round(height * ratio));
  }
  v.redraw = function () {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => { pending = false; draw(); });
  };
  v.fit = function () {
    resize();
    const [x0, y0, x1, y1] = model.extent();
    v.cx = (x0 + x1) / 2; v.cy = (y0 + y1) / 2;
    const w = Math.max(x1 - x0, 1), h = Math.max(y1 - y0, 1);
    v.scale = Math.min((width - 40) / w, (height - 40) / h);
    if (!(v.scale > 0)) v.scale = 1;
    v.redraw();
  };
  v.pan = function (dx, dy) { v.cx -= dx / v.scale; v.cy += dy / v.scale; v.redraw(); };
  // Zooms by `factor` keeping the model point under the screen point where it is.
  v.zoomAt = function (factor, sx, sy) {
    const [mx, my] = v.toModel(sx, sy);
    v.scale = Math.min(1e5, Math.max(1e-4, v.scale * factor));
    v.cx = mx - (sx - width / 2) / v.scale;
    v.cy = my - (height / 2 - sy) / v.scale;
    v.redraw();
  };
  v.center = () => [width / 2, height / 2];

  function path(pt, close) {
    ctx.moveTo((pt[0] - v.cx) * v.scale + width / 2, height / 2 - (pt[1] - v.cy) * v.scale);
    for (let i = 2; i < pt.length; i += 2) ctx.lineTo((pt[i] - v.cx) * v.scale + width / 2, height / 2 - (pt[i + 1] - v.cy) * v.scale);
    if (close) ctx.closePath();
  }
  function drawElement(e, selected, dx, dy) {
    const w = (e.b[2] - e.b[0]) * v.scale, h = (e.b[3] - e.b[1]) * v.scale;
    if (w < 4 && h < 4 && !e.p.some(p => p.k === "hs")) {
      // A speck at this zoom: its box in its colour says it is there, at a fraction of a path's cost.
      const [sx, sy] = v.toScreen(e.b[0] + dx, e.b[3] + dy);
      const area = e.p.find(p => p.k === "a");
      ctx.fillStyle = selected ? "#0a5cff" : (area && area.f) || (e.p[0] && e.p[0].c) || "#555";
      ctx.fillRect(sx, sy, Math.max(1, w), Math.max(1, h));
      return;
    }
    for (const p of e.p) {
      if (p.k === "a") {
        ctx.beginPath();
        for (const r of p.r) path(dx || dy ? shift(r, dx, dy) : r, true);
        if (p.f) { ctx.fillStyle = p.f; ctx.globalAlpha = 0.75; ctx.fill("evenodd"); ctx.globalAlpha = 1; }
        ctx.strokeStyle = selected ? "#0a5cff" : p.c;
        ctx.lineWidth = selected ? 3 : 1;
        ctx.stroke();
      } else if (p.k === "ln") {
        ctx.beginPath();
        path(dx || dy ? shift(p.pt, dx, dy) : p.pt, false);
        ctx.strokeStyle = selected ? "#0a5cff" : p.c;
        ctx.lineWidth = selected ? 3 : 1.2;
        ctx.stroke();
      } else if (p.k === "tx") {
        // A text keeps a readable size on screen; only where the plan is a speck does it go.
        const px = p.h * model.textScale * v.scale;
        if (px < kLeastTextPixels) continue;
        const [sx, sy] = v.toScreen(p.x + dx, p.y + dy);
        ctx.font = Math.min(Math.max(px, kLabelPixels), 200).toFixed(1) + "px sans-serif";
        ctx.fillStyle = selected ? "#0a5cff" : p.c;
        ctx.fillText(p.s, sx, sy);
      } else if (p.k === "hs") {
        // A hotspot keeps its size on screen at every zoom.
        const [sx, sy] = v.toScreen(p.x + dx, p.y + dy);
        ctx.beginPath();
        ctx.moveTo(sx - 5, sy); ctx.lineTo(sx + 5, sy); ctx.moveTo(sx, sy - 5); ctx.lineTo(sx, sy + 5);
        ctx.strokeStyle = selected ? "#0a5cff" : p.c;
        ctx.lineWidth = selected ? 2.5 : 1.2;
        ctx.stroke();
      }
    }
  }
  function shift(pt, dx, dy) {
    const out = new Array(pt.length);
    for (let i = 0; i < pt.length; i += 2) { out[i] = pt[i] + dx; out[i + 1] = pt[i + 1] + dy; }
    return out;
  }
  function draw() {
    const r = canvas.getBoundingClientRect();
    if (r.width !== width || r.height !== height) resize();
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.clearRect(0, 0, width, height);
    model.labelMetres = kLabelPixels / v.scale;
    const [x0, y0] = v.toModel(0, height);
    const [x1, y1] = v.toModel(width, 0);
    const sel = model.selection;
    const off = v.offset;
    let drawn = 0;
    ctx.lineJoin = "round";
    for (const e of model.ordered()) {
      if (!e.b || !model.shown(e)) continue;
      const moving = off && sel.has(e.g);
      const dx = moving ? off[0] : 0, dy = moving ? off[1] : 0;
      if (e.b[2] + dx < x0 || e.b[0] + dx > x1 || e.b[3] + dy < y0 || e.b[1] + dy > y1) continue;
      drawElement(e, sel.has(e.g), dx, dy);
      ++drawn;
    }
    if (model.survey) {
      const [sx, sy] = v.toScreen(model.survey.x, model.survey.y);
      ctx.strokeStyle = "#c01010"; ctx.lineWidth = 1.5;
      ctx.beginPath(); ctx.arc(sx, sy, 7, 0, 2 * Math.PI); ctx.moveTo(sx - 11, sy); ctx.lineTo(sx + 11, sy);
      ctx.moveTo(sx, sy - 11); ctx.lineTo(sx, sy + 11); ctx.stroke();
    }
    if (v.overlay) v.overlay(ctx);
    v.drawn = drawn;
    v.frames += 1;
    canvas.dataset.drawn = String(drawn);
    canvas.dataset.frames = String(v.frames);
    canvas.dataset.revision = String(model.revision);
  }
  window.addEventListener("resize", () => v.redraw());
  return v;
})();
