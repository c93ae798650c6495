// The host's windows around the plan: the add-on's menus and windows drawn from their item trees
// (its toolbar with the icons it supplies, its palettes with their pages in frames, its canvases
// as pictures), the host's File, Edit and Window menus, and alerts and modal dialogs over it all.
"use strict";
QVShell.windows = (function () {
  const w = {state: null};
  const post = QVShell.post;
  const el = (tag, text) => { const e = document.createElement(tag); if (text !== undefined) e.textContent = text; return e; };
  const fire = (win, item, kind, value) => post("event", JSON.stringify({window: win, item: item, kind: kind, value: value}));

  // Host menus: one open at a time, closed by a click elsewhere.
  document.querySelectorAll(".menutitle").forEach(b => b.addEventListener("click", ev => {
    ev.stopPropagation();
    const menu = b.parentElement;
    const open = !menu.classList.contains("open");
    document.querySelectorAll(".menu.open").forEach(m => m.classList.remove("open"));
    if (open) menu.classList.add("open");
  }));
  document.addEventListener("click", () => document.querySelectorAll(".menu.open").forEach(m => m.classList.remove("open")));

  w.save = function () {
    return QVShell.tools.command("save").then(r => { if (r && r.ok) QVShell.say("Proiectul e salvat."); return r; });
  };
  document.getElementById("cmd-save").onclick = () => w.save();
  document.getElementById("cmd-undo").onclick = () => QVShell.tools.command("undo");
  document.getElementById("cmd-redo").onclick = () => QVShell.tools.command("redo");
  document.getElementById("cmd-delete").onclick = () => QVShell.tools.command("delete");
  window.addEventListener("beforeunload", ev => { if (QVShell.model.document.modified) { ev.preventDefault(); ev.returnValue = ""; } });

  // A modal window of the shell's own; resolves with the index of the button pressed.
  w.ask = function (heading, text, buttons) {
    return new Promise(resolve => {
      const box = document.getElementById("modal");
      const d = dialog(heading, text, buttons, i => { box.classList.add("hidden"); box.replaceChildren(); resolve(i); });
      box.replaceChildren(d);
      box.classList.remove("hidden");
    });
  };
  function dialog(heading, text, buttons, onButton) {
    const d = el("div"); d.className = "dialog"; d.setAttribute("role", "alertdialog");
    const body = el("div", text); body.className = "body";
    const row = el("div"); row.className = "buttons";
    buttons.forEach((b, i) => { const x = el("button", b); x.onclick = () => onButton(i); row.appendChild(x); });
    d.append(el("h2", heading), body, row);
    return d;
  }
  // The add-on's alerts: the innermost one shows; the button pressed is the add-on's answer.
  let alertShown = 0;
  w.showAlerts = function (alerts) {
    const box = document.getElementById("modal");
    const top = alerts.length ? alerts[alerts.length - 1] : null;
    if (!top) {
      if (alertShown) { box.classList.add("hidden"); box.replaceChildren(); alertShown = 0; }
      return;
    }
    if (alertShown === top.id) return;
    alertShown = top.id;
    const d = dialog(top.heading, top.text, [top.button || "OK"], () => {
      post("alert/" + top.id, JSON.stringify({button: 1}));
      box.classList.add("hidden"); box.replaceChildren();
    });
    d.id = "alert-" + top.id; d.classList.add("alert");
    box.replaceChildren(d);
    box.classList.remove("hidden");
    d.querySelector("button").focus();
  };

  // Tooltips, once per button and icon.
  const tooltips = new Map();
  function tooltipFor(win, item, button) {
    const key = win.refId + "/" + item.id + "/" + item.value;
    if (tooltips.has(key)) { button.title = tooltips.get(key); return; }
    tooltips.set(key, "");
    QVShell.getJson("tooltip/" + win.refId + "/" + item.id).then(r => {
      tooltips.set(key, r.text || item.text || "");
      button.title = tooltips.get(key);
      const g = button.querySelector(".glyph");
      if (g && r.text) g.textContent = r.text.trim().slice(0, 2);
    }).catch(() => {});
  }
  function iconButton(win, item) {
    const b = el("button"); b.className = "icon"; b.dataset.icon = item.value;
    const img = el("img"); img.alt = ""; img.src = QVShell.base + "icon/" + encodeURIComponent(item.value);
    // An icon the add-on does not supply: a neutral mark, never the resource number.
    img.onerror = () => { const g = el("span", "•"); g.className = "glyph"; img.replaceWith(g); };
    b.appendChild(img);
    tooltipFor(win, item, b);
    b.onclick = () => fire(win.refId, item.id, "click", "");
    return b;
  }

  // Pointer events on a canvas wait for the one before them, so that the palette sees them in
  // order; moves that pile up meanwhile collapse into the last.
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
    post("event", JSON.stringify(pointer.queue.shift())).catch(() => {}).then(() => { pointer.busy = false; pumpPointer(); });
  }
  const pictures = new Map();
  const kMoveEvery = 60;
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
        c.timer = setTimeout(() => { c.timer = null; c.last = Date.now(); sendPointer(c.win.refId, c.item.id, "mousemove", c.move); },
                             Math.max(0, c.last + kMoveEvery - Date.now()));
      });
      const button = kind => ev => {
        const b = ev.button === 0 ? 1 : ev.button === 2 ? 2 : 0;
        if (!b || !live()) return;
        ev.preventDefault(); stopMove();
        sendPointer(c.win.refId, c.item.id, kind, itemPoint(img, ev) + "," + b);
      };
      img.addEventListener("pointerdown", button("mousedown"));
      img.addEventListener("pointerup", button("mouseup"));
      img.addEventListener("pointerleave", () => { stopMove(); if (live()) sendPointer(c.win.refId, c.item.id, "mouseexit", ""); });
      img.addEventListener("contextmenu", ev => ev.preventDefault());
      pictures.set(key, c);
    }
    c.win = win; c.item = item; c.seen = true;
    if (c.shown !== item.picture) {
      c.shown = item.picture;
      if (item.picture) c.img.src = QVShell.base + "canvas/" + win.refId + "/" + item.id + ".png?n=" + item.picture;
      else c.img.removeAttribute("src");
    }
    c.img.classList.toggle("hidden", !item.visible);
    return c.img;
  }
  // Moving a frame in the document reloads its page: frames stay where they were made, in the
  // frame box of their window, and only the other items are drawn anew. A page sits in a box the
  // user resizes by its corner; each palette's page keeps the size it was given, in this browser,
  // for the next time it opens.
  const frames = new Map();
  const sizeKey = key => "quorvia-host.paletteSize." + key;
  function savedSize(key) {
    try {
      const v = JSON.parse(localStorage.getItem(sizeKey(key)) || "null");
      return Array.isArray(v) && v.length === 2 && v.every(n => Number.isFinite(n) && n >= 120 && n <= 4000) ? v : null;
    } catch { return null; }
  }
  function rememberSize(key, f) {
    const width = Math.round(f.offsetWidth), height = Math.round(f.offsetHeight);
    if (!f.isConnected || width < 120 || height < 120) return;  // hidden or going away: nothing to keep
    try { localStorage.setItem(sizeKey(key), JSON.stringify([width, height])); } catch { /* a full or refused store keeps nothing */ }
    fitWindowsColumn();
  }
  // The column of windows is as wide as its widest page, never narrower than its own width.
  function fitWindowsColumn() {
    let widest = 0;
    frames.forEach(f => { if (f.isConnected) widest = Math.max(widest, f.offsetWidth); });
    document.getElementById("windows").style.width = Math.max(370, widest + 30) + "px";
  }
  // The corner grip: a drag sets the box's size; the page under it takes no pointer meanwhile.
  function resizeBy(grip, f, done) {
    let start = null;
    grip.addEventListener("pointerdown", ev => {
      if (ev.button !== 0) return;
      ev.preventDefault();
      start = {x: ev.clientX, y: ev.clientY, w: f.offsetWidth, h: f.offsetHeight};
      grip.setPointerCapture(ev.pointerId);
      f.classList.add("resizing");
    });
    grip.addEventListener("pointermove", ev => {
      if (!start) return;
      f.style.width = Math.max(200, start.w + ev.clientX - start.x) + "px";
      f.style.height = Math.max(160, start.h + ev.clientY - start.y) + "px";
      fitWindowsColumn();
    });
    const end = () => { if (!start) return; start = null; f.classList.remove("resizing"); done(); };
    grip.addEventListener("pointerup", end);
    grip.addEventListener("pointercancel", end);
  }
  function frameFor(win, item, box) {
    const key = win.refId + "/" + item.id;
    let f = frames.get(key);
    if (!f || f.dataset.page !== item.page) {
      if (f) f.remove();
      f = el("div");
      f.className = "paneframe";
      f.dataset.page = item.page;
      const saved = savedSize(key);
      f.style.width = (saved ? saved[0] : win.width || 340) + "px";
      f.style.height = (saved ? saved[1] : win.height || 520) + "px";
      const frame = el("iframe");
      frame.src = item.page;
      const grip = el("span");
      grip.className = "grip"; grip.title = "Trage pentru a redimensiona";
      f.append(frame, grip);
      frames.set(key, f);
      box.appendChild(f);
      resizeBy(grip, f, () => rememberSize(key, f));
    }
    // The page's colour scheme is the host's mode.
    f.firstChild.style.colorScheme = w.dark ? "dark" : "light";
    f.dataset.seen = "1";
  }
  const isIcon = item => /^\d+$/.test(item.value || "") && !item.text;
  const controls = QVShell.controls;
  function drawItem(win, item, box) {
    let e = (item.kind === "button" && isIcon(item)) ? null : controls.draw(win, item);
    if (e) {
      if (e.tagName !== "DIV" && e.tagName !== "LABEL") e.disabled = !item.enabled || !win.enabled;
      else if (!item.enabled || !win.enabled) e.classList.add("disabled");
      e.classList.toggle("hidden", !item.visible);
      if (win.placed) controls.place(e, item);
      return e;
    }
    switch (item.kind) {
      case "button": case "iconbutton":
        if (isIcon(item)) { e = iconButton(win, item); break; }
        e = el("button", item.text || item.value); e.onclick = () => fire(win.refId, item.id, "click", ""); break;
      case "separator":
        e = el("span"); e.className = "separator"; break;
      case "splitbutton": case "customsplitbutton": case "customsplit": {
        e = el("span");
        const b = isIcon(item) ? iconButton(win, item) : el("button", item.text || item.value);
        if (!isIcon(item)) b.onclick = () => fire(win.refId, item.id, "click", "");
        const l = el("select"); l.append(el("option", "▾"));
        item.listItems.forEach(t => l.appendChild(el("option", t)));
        l.onchange = () => fire(win.refId, item.id, "change", l.value);
        b.disabled = l.disabled = !item.enabled || !win.enabled;
        e.append(b, l); break; }
      case "popup":
        e = el("select");
        item.listItems.forEach((t, i) => { const o = el("option", t); o.selected = i === item.selected; e.appendChild(o); });
        e.onchange = () => fire(win.refId, item.id, "change", e.value); break;
      case "canvas": return pictureFor(win, item);
      case "browser":
        if (item.page) { frameFor(win, item, box); return null; }
        e = el("div", "(pagină goală)"); break;
      default: e = el("div", item.text || item.value);
    }
    e.disabled = !item.enabled || !win.enabled;
    if (!item.visible) e.classList.add("hidden");
    if (win.placed) controls.place(e, item);
    if (item.children.length) {
      const group = el("div"); group.className = "items"; group.appendChild(e);
      item.children.forEach(c => { const x = drawItem(win, c, box); if (x) group.appendChild(x); });
      return group;
    }
    return e;
  }
  const sections = new Map();
  let modalShown = false;
  function drawWindows(state) {
    const aside = document.getElementById("windows");
    const seen = new Set();
    frames.forEach(f => { f.dataset.seen = ""; });
    pictures.forEach(c => { c.seen = false; });
    let modal = null;
    const active = document.activeElement;
    const typing = active && (active.tagName === "INPUT" || active.tagName === "TEXTAREA") && active.dataset.item
      ? {e: active, range: active.tagName === "TEXTAREA" || active.type === "text" ? [active.selectionStart, active.selectionEnd] : null}
      : null;
    for (const win of state.windows) {
      seen.add(win.refId);
      let s = sections.get(win.refId);
      if (!s) {
        s = {box: el("section"), title: el("h2"), name: el("span"), items: el("div"), frames: el("div"), close: el("button")};
        s.box.className = "win"; s.items.className = "items";
        s.box.dataset.ref = String(win.refId);
        s.close.className = "closebox"; s.close.title = "Închide";
        const ref = win.refId;
        s.close.onclick = () => controls.fire(ref, 0, "close", "");
        s.title.append(s.name, s.close);
        s.box.append(s.title, s.items, s.frames);
        // A click into a window brings it to the front; keys in a modal dialog go to the host.
        s.box.addEventListener("mousedown", () => { if (s.win && !s.win.active) controls.send("activate/" + ref); });
        s.box.addEventListener("keydown", ev => { if (s.win && s.win.type === "modal") controls.keydown(s.win, ev); });
        // A window as low as a row of buttons is a toolbar: it sits in the host's tool row.
        (win.height && win.height <= 40 ? document.getElementById("toolbar") : aside).appendChild(s.box);
        sections.set(win.refId, s);
      }
      s.win = win;
      s.box.classList.toggle("hidden", !win.visible);
      // A toolbar made from a dialog resource has no title: its row needs none.
      s.name.textContent = win.title;
      s.title.classList.toggle("hidden", !win.title);
      // A dialog and a palette close by their box; a palette's owner hides it.
      s.close.classList.toggle("hidden", win.type !== "modal" && !(win.type === "palette" && s.box.parentElement === aside));
      // A dialog whose items carry their places is drawn at its own size with them there.
      win.placed = win.type === "modal" && controls.placed(win);
      s.items.classList.toggle("placed", !!win.placed);
      s.items.style.width = win.placed ? win.width + "px" : "";
      s.items.style.height = win.placed ? win.height + "px" : "";
      const drawn = [];
      win.items.forEach(i => { const x = drawItem(win, i, s.frames); if (x) drawn.push(x); });
      s.items.replaceChildren(...drawn);
      // A modal dialog of the add-on sits over everything while it is shown.
      if (win.type === "modal" && win.visible) modal = s.box;
    }
    frames.forEach((f, key) => { if (!f.dataset.seen) { f.remove(); frames.delete(key); } });
    fitWindowsColumn();
    pictures.forEach((c, key) => { if (!c.seen) { if (c.timer) clearTimeout(c.timer); c.img.remove(); pictures.delete(key); } });
    sections.forEach((s, ref) => { if (!seen.has(ref)) { s.box.remove(); sections.delete(ref); } });
    const box = document.getElementById("modal");
    if (modal && !alertShown) {
      modal.classList.add("dialog");
      if (modal.parentElement !== box) box.replaceChildren(modal);
      box.classList.remove("hidden");
      modalShown = true;
    } else if (!modal && !alertShown && modalShown) {
      // The dialog closed: hidden, or gone with its window.
      const s = box.querySelector("section.win");
      if (s) { s.classList.remove("dialog"); aside.appendChild(s); }
      box.classList.add("hidden");
      modalShown = false;
    }
    // Drawing moves the fields: the one the user is typing in keeps the focus and the caret.
    if (typing && typing.e.isConnected && document.activeElement !== typing.e) {
      typing.e.focus();
      if (typing.range) typing.e.setSelectionRange(typing.range[0], typing.range[1]);
    }
    controls.afterDraw(state.windows);
  }
  function drawMenus(state) {
    const menus = document.getElementById("menus");
    menus.replaceChildren();
    for (const m of state.menus) for (const it of m.items) {
      const b = el("button", (it.checked ? "✓ " : "") + it.text.split("^")[0]);
      b.onclick = () => post("menu/" + m.id + "/" + it.item);
      menus.appendChild(b);
    }
    const win = document.getElementById("menu-window");
    win.replaceChildren();
    for (const p of state.palettes) {
      const b = el("button", (p.visible ? "✓ " : "") + p.title);
      b.dataset.ref = String(p.refId);
      b.onclick = () => post("palette/" + p.refId + "/open").then(r => r.json()).then(r => {
        if (!r.ok) QVShell.say("Paleta „" + p.title + "” nu se deschide (" + r.code + ")");
        else if (!r.opened) QVShell.say("Paleta „" + p.title + "” nu s-a deschis.");
      });
      win.appendChild(b);
    }
    if (!state.palettes.length) { const b = el("button", "(nicio paletă)"); b.disabled = true; win.appendChild(b); }
  }
  // The host's dark or light mode: the shell's own colours and its pages' colour scheme.
  w.setDark = function (dark) {
    w.dark = dark;
    document.body.classList.toggle("dark", dark);
    document.documentElement.style.colorScheme = dark ? "dark" : "light";
    const item = document.getElementById("cmd-dark");
    item.firstChild.textContent = (dark ? "✓ " : "") + "Mod întunecat ";
    frames.forEach(f => { f.firstChild.style.colorScheme = dark ? "dark" : "light"; });
  };
  document.getElementById("cmd-dark").onclick = () => QVShell.postJson("theme", {dark: !w.dark}).then(r => {
    if (r && r.ok) w.setDark(r.dark); else QVShell.say((r && r.message) || "Modul nu s-a schimbat.");
  });
  w.draw = function (state) {
    w.state = state;
    if (typeof state.dark === "boolean" && state.dark !== w.dark) w.setDark(state.dark);
    drawMenus(state);
    drawWindows(state);
  };
  w.document = function (d) {
    document.title = (d.modified ? "• " : "") + d.name + " – Quorvia gazda";
    document.getElementById("title").textContent = (d.modified ? "• " : "") + d.name;
    document.getElementById("cmd-undo").disabled = !d.undo;
    document.getElementById("cmd-redo").disabled = !d.redo;
    document.getElementById("cmd-undo").firstChild.textContent = d.undo ? "Anulează: " + d.undo + " " : "Anulează ";
    document.getElementById("cmd-redo").firstChild.textContent = d.redo ? "Refă: " + d.redo + " " : "Refă ";
    w.showAlerts(d.alerts || []);
    if (QVShell.chooser && d.choosers) QVShell.chooser.show(d.choosers);
  };
  return w;
})();
