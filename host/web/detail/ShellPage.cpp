#include "web/detail/WebUiRoutes.hpp"

namespace QV::Host::detail {

// The stand-in's screen: the add-on's menus, its open windows drawn from their item trees, and
// the pages of their browser items in frames. It polls the host's state; a frame is made once
// per page load address and kept, so that a page lives on while its window is hidden and only
// the page itself follows the add-on's later loads. A canvas is an image of the picture its owner
// last painted, fetched again when the picture's number changes; the pointer over it goes back as
// the canvas's mouse events, in the picture's own pixels, one request at a time and in order.
std::string_view shellPage() {
    return R"HTML(<!DOCTYPE html>
<html lang="ro"><head><meta charset="utf-8"><title>Quorvia – gazda</title>
<style>
body{font:13px sans-serif;margin:0;background:#eef0f4;color:#222}
header{background:#1a3c8f;color:#fff;padding:6px 10px}
#menus{display:flex;flex-wrap:wrap;gap:4px;padding:6px;background:#fff;border-bottom:1px solid #ccc}
#menus button{font:inherit}
#windows{display:flex;flex-wrap:wrap;gap:10px;padding:10px;align-items:flex-start}
.win{background:#fff;border:1px solid #999;box-shadow:0 1px 3px #0003}
.win>h2{font-size:13px;margin:0;padding:4px 8px;background:#dde3ee}
.items{padding:6px;display:flex;flex-direction:column;gap:4px}
.hidden{display:none}
iframe{border:0;display:block;background:#fff}
img.canvas{display:block;user-select:none;touch-action:none}
</style></head>
<body><header>Quorvia – gazda (interfața în browser)</header>
<nav id="menus"></nav><main id="windows"></main>
<script>
"use strict";
const base = location.pathname.replace(/[^/]*$/, "");
const frames = new Map();
let last = "";
function post(path, body) {
  return fetch(base + path, {method: "POST", headers: {"Content-Type": "text/plain;charset=UTF-8"}, body: body || ""});
}
function fire(win, item, kind, value) {
  post("event", JSON.stringify({window: win, item: item, kind: kind, value: value})).then(refresh);
}
// Pointer events wait for the one before them, so that the palette sees them in order; moves that
// pile up meanwhile collapse into the last. Their replies say nothing the shell needs.
const pointer = {busy: false, queue: []};
function sendPointer(win, item, kind, value) {
  const q = pointer.queue;
  const event = {window: win, item: item, kind: kind, value: value};
  if (kind === "mousemove" && q.length && q[q.length - 1].kind === "mousemove") q[q.length - 1] = event;
  else q.push(event);
  pumpPointer();
}
function pumpPointer() {
  if (pointer.busy || !pointer.queue.length) return;
  pointer.busy = true;
  post("event", JSON.stringify(pointer.queue.shift())).catch(() => {}).then(() => {
    pointer.busy = false;
    if (pointer.queue.length) pumpPointer(); else refresh();
  });
}
const pictures = new Map();
const kMoveEvery = 60;  // ms between two moves sent
function itemPoint(img, ev) {
  const r = img.getBoundingClientRect();
  const sx = img.naturalWidth && r.width ? img.naturalWidth / r.width : 1;
  const sy = img.naturalHeight && r.height ? img.naturalHeight / r.height : 1;
  return Math.max(0, Math.floor((ev.clientX - r.left) * sx)) + "," + Math.max(0, Math.floor((ev.clientY - r.top) * sy));
}
function pictureFor(win, item) {
  const key = win.refId + "/" + item.id;
  let c = pictures.get(key);
  if (!c) {
    c = {img: el("img"), shown: -1, timer: null, last: 0, move: ""};
    const img = c.img;
    img.className = "canvas"; img.draggable = false; img.alt = "";
    const live = () => c.item.enabled && c.win.enabled;
    const stopMove = () => { if (c.timer) { clearTimeout(c.timer); c.timer = null; } };
    img.addEventListener("pointermove", ev => {
      if (!live()) return;
      c.move = itemPoint(img, ev);
      if (c.timer) return;
      c.timer = setTimeout(() => {
        c.timer = null; c.last = Date.now();
        sendPointer(c.win.refId, c.item.id, "mousemove", c.move);
      }, Math.max(0, c.last + kMoveEvery - Date.now()));
    });
    const button = (kind) => ev => {
      const b = ev.button === 0 ? 1 : ev.button === 2 ? 2 : 0;
      if (!b || !live()) return;
      ev.preventDefault(); stopMove();
      sendPointer(c.win.refId, c.item.id, kind, itemPoint(img, ev) + "," + b);
    };
    img.addEventListener("pointerdown", button("mousedown"));
    img.addEventListener("pointerup", button("mouseup"));
    img.addEventListener("pointerleave", () => {
      stopMove();
      if (live()) sendPointer(c.win.refId, c.item.id, "mouseexit", "");
    });
    img.addEventListener("contextmenu", ev => ev.preventDefault());
    pictures.set(key, c);
  }
  c.win = win; c.item = item; c.seen = true;
  if (c.shown !== item.picture) {
    c.shown = item.picture;
    if (item.picture) c.img.src = base + "canvas/" + win.refId + "/" + item.id + ".png?n=" + item.picture;
    else c.img.removeAttribute("src");
  }
  c.img.classList.toggle("hidden", !item.visible);
  return c.img;
}
function el(tag, text) { const e = document.createElement(tag); if (text !== undefined) e.textContent = text; return e; }
const sections = new Map();
// Moving a frame in the document reloads its page: frames stay where they were made, in the
// frame box of their window, and only the other items are drawn anew.
function frameFor(win, item, box) {
  const key = win.refId + "/" + item.id;
  let f = frames.get(key);
  if (!f || f.dataset.page !== item.page) {
    if (f) f.remove();
    f = el("iframe");
    f.dataset.page = item.page;
    f.src = item.page;
    frames.set(key, f);
    box.appendChild(f);
  }
  f.width = win.width || 340;
  f.height = win.height || 520;
  f.dataset.seen = "1";
}
function drawItem(win, item, box) {
  let e;
  switch (item.kind) {
    case "button": case "iconbutton":
      e = el("button", item.text || item.value); e.onclick = () => fire(win.refId, item.id, "click", ""); break;
    case "splitbutton": case "customsplitbutton": {
      e = el("span"); const b = el("button", item.text || item.value);
      b.onclick = () => fire(win.refId, item.id, "click", "");
      const l = el("select"); l.append(el("option", "▾"));
      item.listItems.forEach(t => l.appendChild(el("option", t)));
      l.onchange = () => fire(win.refId, item.id, "change", l.value);
      b.disabled = l.disabled = !item.enabled || !win.enabled;
      e.append(b, l); break; }
    case "list": case "popup":
      e = el("select");
      item.listItems.forEach((t, i) => { const o = el("option", t); o.selected = i === item.selected; e.appendChild(o); });
      e.onchange = () => fire(win.refId, item.id, "change", e.value); break;
    case "checkbox": {
      e = el("label"); const c = el("input"); c.type = "checkbox"; c.checked = item.value === "1";
      c.disabled = !item.enabled || !win.enabled;
      c.onchange = () => fire(win.refId, item.id, "change", c.checked ? "1" : "0");
      e.append(c, " " + item.text); break; }
    case "edit": e = el("input"); e.value = item.value; e.onchange = () => fire(win.refId, item.id, "change", e.value); break;
    case "canvas": return pictureFor(win, item);
    case "browser":
      if (item.page) { frameFor(win, item, box); return null; }
      e = el("div", "(pagină goală)"); break;
    default: e = el("div", item.text || item.value);
  }
  e.disabled = !item.enabled || !win.enabled;
  if (!item.visible) e.classList.add("hidden");
  if (item.children.length) {
    const group = el("div"); group.className = "items"; group.appendChild(e);
    item.children.forEach(c => { const x = drawItem(win, c, box); if (x) group.appendChild(x); });
    return group;
  }
  return e;
}
function draw(state) {
  const menus = document.getElementById("menus");
  menus.replaceChildren();
  for (const m of state.menus) for (const it of m.items) {
    const b = el("button", (it.checked ? "✓ " : "") + it.text.split("^")[0]);
    b.onclick = () => post("menu/" + m.id + "/" + it.item).then(refresh);
    menus.appendChild(b);
  }
  const windows = document.getElementById("windows");
  const seen = new Set();
  frames.forEach(f => { f.dataset.seen = ""; });
  pictures.forEach(c => { c.seen = false; });
  for (const w of state.windows) {
    seen.add(w.refId);
    let s = sections.get(w.refId);
    if (!s) {
      s = {box: el("section"), title: el("h2"), items: el("div"), frames: el("div")};
      s.box.className = "win"; s.items.className = "items";
      s.box.append(s.title, s.items, s.frames);
      windows.appendChild(s.box);
      sections.set(w.refId, s);
    }
    s.box.classList.toggle("hidden", !w.visible);
    s.title.textContent = w.title;
    const drawn = [];
    w.items.forEach(i => { const x = drawItem(w, i, s.frames); if (x) drawn.push(x); });
    s.items.replaceChildren(...drawn);
  }
  frames.forEach((f, key) => { if (!f.dataset.seen) { f.remove(); frames.delete(key); } });
  pictures.forEach((c, key) => { if (!c.seen) { if (c.timer) clearTimeout(c.timer); c.img.remove(); pictures.delete(key); } });
  sections.forEach((s, ref) => { if (!seen.has(ref)) { s.box.remove(); sections.delete(ref); } });
}
function refresh() {
  return fetch(base + "state", {cache: "no-store"}).then(r => r.text()).then(t => {
    if (t !== last) { last = t; draw(JSON.parse(t)); }
  }).catch(() => {});
}
refresh(); setInterval(refresh, 1000);
</script></body></html>
)HTML";
}

}  // namespace QV::Host::detail
