// What the pointer and the keys do on the plan: the selection tool (click, Shift-click, a drag on
// empty ground for a rectangle, a drag on the selection to move it) and the zone and polyline
// tools. Every change goes to the host as one of its own operations; the picture follows the
// model through the event stream, not through the tool.
"use strict";
QVShell.tools = (function () {
  const model = QVShell.model, view = QVShell.view, canvas = view.canvas;
  const t = {tool: "select", points: [], drag: null, hover: null};
  const kDragPixels = 4, kPickPixels = 5;

  function report(result) {
    if (result && result.ok === false) QVShell.say(result.message || result.code || "refused");
    else QVShell.say("");
    return result;
  }
  t.select = (guids, add) => QVShell.postJson("plan/select", {guids: guids, add: add}).then(report);
  t.command = (what, body) => QVShell.postJson("plan/" + what, body || {}).then(report);

  t.setTool = function (name) {
    t.tool = name; t.points = []; t.drag = null;
    document.querySelectorAll("#tools .tool").forEach(b => b.classList.toggle("active", b.dataset.tool === name));
    view.redraw();
  };
  function local(ev) {
    const r = canvas.getBoundingClientRect();
    return [ev.clientX - r.left, ev.clientY - r.top];
  }
  function layer() { return Number(document.getElementById("layer").value); }

  function finishShape() {
    const kind = t.tool;
    const need = kind === "zone" ? 3 : 2;
    const pts = t.points.slice();
    t.points = [];
    view.redraw();
    if (pts.length < need) return;
    t.command("create", {kind: kind, layer: layer(), story: model.story, points: pts});
  }

  canvas.addEventListener("pointerdown", ev => {
    canvas.focus();
    const [sx, sy] = local(ev);
    const [mx, my] = view.toModel(sx, sy);
    if (ev.button === 1 || (ev.button === 0 && ev.altKey)) {
      t.drag = {kind: "pan", sx: sx, sy: sy};
      canvas.setPointerCapture(ev.pointerId);
      return;
    }
    if (ev.button !== 0) return;
    if (t.tool !== "select") {
      if (ev.detail > 1) return;  // the double click's second press ends the shape (dblclick)
      const first = t.points[0];
      if (t.tool === "zone" && first && t.points.length >= 3) {
        const [fx, fy] = view.toScreen(first[0], first[1]);
        if (Math.hypot(fx - sx, fy - sy) <= kPickPixels * 2) return finishShape();
      }
      t.points.push([mx, my]);
      view.redraw();
      return;
    }
    const under = model.pickAll(mx, my, kPickPixels / view.scale);
    // A drag moves the selection when it starts on it, whatever smaller element lies there too.
    const hit = under.find(e => model.selection.has(e.g)) || under[0] || null;
    t.drag = {kind: hit ? "move" : "rect", sx: sx, sy: sy, mx: mx, my: my, hit: hit, under: under, moved: false, shift: ev.shiftKey};
    canvas.setPointerCapture(ev.pointerId);
  });

  canvas.addEventListener("pointermove", ev => {
    const [sx, sy] = local(ev);
    const [mx, my] = view.toModel(sx, sy);
    document.getElementById("coords").textContent = "x " + mx.toFixed(2) + " m, y " + my.toFixed(2) + " m";
    t.hover = [mx, my];
    const d = t.drag;
    if (!d) { if (t.points.length) view.redraw(); return; }
    if (d.kind === "pan") { view.pan(sx - d.sx, sy - d.sy); d.sx = sx; d.sy = sy; return; }
    if (!d.moved && Math.hypot(sx - d.sx, sy - d.sy) < kDragPixels) return;
    d.moved = true;
    d.ex = mx; d.ey = my;
    if (d.kind === "move") {
      if (!model.selection.has(d.hit.g)) {
        // Dragging an element that is not selected moves it alone.
        model.selection = new Set([d.hit.g]);
        t.select([d.hit.g], false);
      }
      view.offset = [mx - d.mx, my - d.my];
    }
    view.redraw();
  });

  canvas.addEventListener("pointerup", ev => {
    const d = t.drag;
    t.drag = null;
    if (!d || d.kind === "pan") return;
    const [sx, sy] = local(ev);
    const [mx, my] = view.toModel(sx, sy);
    if (d.kind === "move" && d.moved) {
      const dx = mx - d.mx, dy = my - d.my;
      // Kept on screen until the host's change arrives, so that it does not jump back meanwhile.
      view.offset = [dx, dy];
      t.command("move", {dx: dx, dy: dy}).then(r => {
        if (r && r.ok) { view.offsetUntilChange = true; return; }
        view.offset = null; view.redraw();
      }, () => { view.offset = null; view.redraw(); });
      return;
    }
    if (d.kind === "rect" && d.moved) {
      const found = model.inside(Math.min(d.mx, mx), Math.min(d.my, my), Math.max(d.mx, mx), Math.max(d.my, my));
      t.select(found.map(e => e.g), d.shift);
      view.redraw();
      return;
    }
    // A click picks the smallest element under the pointer; another click at the same spot picks
    // the next larger one, round to the smallest again.
    if (d.hit) {
      const guids = d.under.map(e => e.g);
      const last = t.lastClick;
      const again = last && Math.hypot(sx - last.sx, sy - last.sy) <= kPickPixels && last.guids.join() === guids.join();
      const index = again ? (last.index + 1) % guids.length : 0;
      t.lastClick = {sx: sx, sy: sy, guids: guids, index: index};
      t.select([guids[index]], d.shift);
    } else {
      t.lastClick = null;
      const under = model.under(mx, my, kPickPixels / view.scale);
      const l = under && model.layerOf(under);
      const note = l && l.locked ? "Elementul e pe stratul blocat „" + l.name + "”: nu poate fi selectat." : "";
      (d.shift ? Promise.resolve() : t.select([], false)).then(() => { if (note) QVShell.say(note); });
    }
  });

  canvas.addEventListener("dblclick", ev => {
    if (t.tool !== "select") { ev.preventDefault(); finishShape(); }
  });

  canvas.addEventListener("wheel", ev => {
    ev.preventDefault();
    const [sx, sy] = local(ev);
    view.zoomAt(Math.pow(1.0015, -ev.deltaY), sx, sy);
  }, {passive: false});

  view.overlay = function (ctx) {
    const d = t.drag;
    if (d && d.kind === "rect" && d.moved) {
      const [ax, ay] = view.toScreen(d.mx, d.my), [bx, by] = view.toScreen(d.ex, d.ey);
      ctx.strokeStyle = "#0a5cff"; ctx.setLineDash([4, 3]); ctx.lineWidth = 1;
      ctx.strokeRect(Math.min(ax, bx), Math.min(ay, by), Math.abs(bx - ax), Math.abs(by - ay));
      ctx.setLineDash([]);
    }
    if (t.points.length) {
      ctx.beginPath();
      const all = t.hover ? t.points.concat([t.hover]) : t.points;
      all.forEach((p, i) => { const [x, y] = view.toScreen(p[0], p[1]); if (i) ctx.lineTo(x, y); else ctx.moveTo(x, y); });
      if (t.tool === "zone") { ctx.closePath(); ctx.fillStyle = "#0a5cff22"; ctx.fill(); }
      ctx.strokeStyle = "#0a5cff"; ctx.lineWidth = 1.5; ctx.stroke();
      for (const p of t.points) { const [x, y] = view.toScreen(p[0], p[1]); ctx.fillStyle = "#0a5cff"; ctx.fillRect(x - 3, y - 3, 6, 6); }
    }
  };

  // Keys: on the whole page except where the user types.
  document.addEventListener("keydown", ev => {
    const target = ev.target;
    if (target && (target.tagName === "INPUT" || target.tagName === "SELECT" || target.tagName === "TEXTAREA")) return;
    if (!document.getElementById("modal").classList.contains("hidden")) return;
    const ctrl = ev.ctrlKey || ev.metaKey;
    const key = ev.key;
    const step = 60;
    let handled = true;
    if (ctrl && (key === "z" || key === "Z") && !ev.shiftKey) t.command("undo");
    else if (ctrl && (key === "y" || key === "Y" || ((key === "z" || key === "Z") && ev.shiftKey))) t.command("redo");
    else if (ctrl && (key === "s" || key === "S")) QVShell.windows.save();
    else if (ctrl) handled = false;
    else if (key === "Delete") t.command("delete");
    else if (key === "Escape") { if (t.points.length) { t.points = []; view.redraw(); } else t.setTool("select"); }
    else if (key === "Enter") { if (t.tool !== "select") finishShape(); }
    else if (key === "ArrowLeft") view.pan(step, 0);
    else if (key === "ArrowRight") view.pan(-step, 0);
    else if (key === "ArrowUp") view.pan(0, step);
    else if (key === "ArrowDown") view.pan(0, -step);
    else if (key === "+" || key === "=") view.zoomAt(1.25, ...pointerOrCentre());
    else if (key === "-" || key === "_") view.zoomAt(0.8, ...pointerOrCentre());
    else if (key === "Home") view.fit();
    else handled = false;
    if (handled) ev.preventDefault();
  });
  function pointerOrCentre() {
    if (!t.hover) return view.center();
    return view.toScreen(t.hover[0], t.hover[1]);
  }

  document.querySelectorAll("#tools .tool").forEach(b => b.addEventListener("click", () => t.setTool(b.dataset.tool)));
  document.getElementById("fit").addEventListener("click", () => view.fit());
  return t;
})();
