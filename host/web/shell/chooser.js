// The host's folder and file choosers: a modal window over the shell while the host waits for the
// user's choice. The folder shown sits under its parent folders, from the machine's root, with its
// sub-folders and (for the file chooser) its files; a path may be typed instead. The file chooser
// shows only the files its chosen filter takes, all of them under "Toate fișierele". OK answers the
// path; Renunță (or Esc) cancels.
"use strict";
QVShell.chooser = (function () {
  const c = {};
  const el = (tag, text) => { const e = document.createElement(tag); if (text !== undefined) e.textContent = text; return e; };
  const join = (folder, name) => (folder === "/" ? "/" : folder + "/") + name;
  const kAllFiles = "Toate fișierele (*)";

  const layer = el("div"); layer.id = "chooser"; layer.className = "hidden";
  document.body.appendChild(layer);

  let shown = null;  // {id, kind, box, folder, selected, filter, path, tree, note, message, filters}

  function list(path) {
    return fetch(QVShell.base + "chooser/list?path=" + encodeURIComponent(path), {cache: "no-store"})
      .then(r => r.ok ? r.json() : r.text().then(t => ({error: r.status, message: t.trim()})));
  }

  function takesFile(name) {
    const f = shown.filters[shown.filter.selectedIndex];
    if (!f) return true;  // all files
    const lower = name.toLowerCase();
    return f.extensions.some(x => x === "*" || lower.endsWith("." + x.toLowerCase()));
  }

  function row(name, depth, kind, onClick) {
    const r = el("div"); r.className = "row " + kind; r.setAttribute("role", "treeitem");
    r.style.paddingLeft = (6 + depth * 14) + "px";
    const glyph = el("span"); glyph.className = "glyph " + (kind === "file" ? "file" : "folder");
    r.append(glyph, el("span", name));
    r.dataset.name = name; r.dataset.kind = kind === "file" ? "file" : "folder";
    r.onclick = onClick;
    return r;
  }

  // Shows `folder` (an absolute path) in the tree; answers false when it is not a folder.
  function open(folder) {
    const s = shown;
    return list(folder).then(r => {
      if (s !== shown) return false;
      if (r.error) {
        if (r.error !== 404) say(r.error === 403 ? "Dosarul nu se poate citi." : r.message);
        return false;
      }
      s.folder = r.path; s.selected = null; s.entries = r.entries; s.truncated = r.truncated;
      s.path.value = r.path;
      say("");
      draw();
      return true;
    }).catch(e => { say(String(e)); return false; });
  }

  function draw() {
    const s = shown;
    const rows = [];
    const parts = s.folder.split("/").filter(Boolean);
    rows.push(row("/", 0, parts.length ? "folder" : "open", () => open("/")));
    parts.forEach((p, i) => {
      const at = "/" + parts.slice(0, i + 1).join("/");
      rows.push(row(p, i + 1, i === parts.length - 1 ? "open" : "folder", () => open(at)));
    });
    rows[rows.length - 1].classList.add("current");
    const depth = parts.length + 1;
    let files = 0;
    for (const e of s.entries) {
      if (e.name.startsWith(".")) continue;
      if (e.kind === "folder") { rows.push(row(e.name, depth, "folder", () => open(join(s.folder, e.name)))); continue; }
      if (s.kind !== "file" || !takesFile(e.name)) continue;
      ++files;
      const r = row(e.name, depth, "file", () => select(r, join(s.folder, e.name)));
      r.ondblclick = () => { select(r, join(s.folder, e.name)); answer(); };
      if (s.selected === join(s.folder, e.name)) r.classList.add("selected");
      rows.push(r);
    }
    s.tree.replaceChildren(...rows);
    s.note.textContent = s.truncated ? "Dosarul are mai multe intrări decât se arată aici: scrie calea." :
      (s.kind === "file" && !files && s.entries.some(e => e.kind === "file" && !e.name.startsWith(".")))
        ? "Niciun fișier de tipul ales aici." : "";
  }

  function select(r, path) {
    shown.selected = path;
    shown.path.value = path;
    shown.tree.querySelectorAll(".row.selected").forEach(x => x.classList.remove("selected"));
    r.classList.add("selected");
    say("");
  }

  function say(text) { if (shown) shown.message.textContent = text || ""; }

  function reply(body) {
    const s = shown;
    return QVShell.postJson("chooser/" + s.id, body).then(r => {
      if (s !== shown) return;
      if (r.ok) { close(); return; }
      say(r.message || "Alegerea nu a fost primită.");
    });
  }
  function answer() { return reply({path: shown.path.value.trim()}); }
  function cancel() { return reply({cancel: true}); }

  // Enter in the typed path: a folder opens there, a file (file chooser) is answered.
  function typed() {
    const path = shown.path.value.trim();
    if (!path.startsWith("/")) { say("Scrie o cale întreagă, de la „/”."); return; }
    open(path).then(ok => { if (!ok && shown) (shown.kind === "file" ? answer() : say("Nu există dosarul „" + path + "”.")); });
  }

  function close() {
    layer.classList.add("hidden");
    layer.replaceChildren();
    shown = null;
  }

  function build(ch) {
    const d = el("div"); d.className = "dialog chooser"; d.setAttribute("role", "dialog"); d.setAttribute("aria-modal", "true");
    d.dataset.kind = ch.kind;
    const title = ch.title || (ch.kind === "folder" ? "Alege un dosar" : "Alege un fișier");
    const s = {id: ch.id, kind: ch.kind, folder: ch.start, selected: null, entries: [], truncated: false,
               filters: ch.kind === "file" ? ch.filters.concat([null]) : []};
    const pathRow = el("label"); pathRow.className = "pathrow";
    s.path = el("input"); s.path.type = "text"; s.path.spellcheck = false; s.path.setAttribute("aria-label", "Cale");
    pathRow.append(el("span", "Cale"), s.path);
    s.tree = el("div"); s.tree.className = "tree"; s.tree.setAttribute("role", "tree");
    s.note = el("div"); s.note.className = "note";
    s.filter = el("select"); s.filter.setAttribute("aria-label", "Tip");
    s.filters.forEach(f => s.filter.appendChild(el("option", f ? f.description : kAllFiles)));
    s.filter.onchange = () => draw();
    const filterRow = el("label"); filterRow.className = "filterrow";
    filterRow.append(el("span", "Tip"), s.filter);
    filterRow.classList.toggle("hidden", ch.kind !== "file");
    s.message = el("div"); s.message.className = "message"; s.message.setAttribute("role", "status");
    const body = el("div"); body.className = "body";
    body.append(pathRow, s.tree, s.note, filterRow, s.message);
    const buttons = el("div"); buttons.className = "buttons";
    const ok = el("button", "OK"); ok.className = "default"; ok.onclick = () => answer();
    const no = el("button", "Renunță"); no.onclick = () => cancel();
    buttons.append(ok, no);
    d.append(el("h2", title), body, buttons);
    s.box = d;
    return s;
  }

  // Keys belong to the chooser while it is open: Esc cancels, Enter in the path goes there; the
  // shell's own keys (Delete, Ctrl+Z …) never reach the plan behind it.
  window.addEventListener("keydown", ev => {
    if (!shown) return;
    if (ev.key === "Escape") { ev.preventDefault(); cancel(); }
    else if (ev.key === "Enter" && ev.target === shown.path) { ev.preventDefault(); typed(); }
    else if ((ev.ctrlKey || ev.metaKey) && /^[szy]$/i.test(ev.key)) ev.preventDefault();
    ev.stopPropagation();
  }, true);

  // The choosers the host has open, innermost last: the innermost shows.
  c.show = function (choosers) {
    const top = choosers.length ? choosers[choosers.length - 1] : null;
    if (!top) { if (shown) close(); return; }
    if (shown && shown.id === top.id) return;
    shown = build(top);
    layer.replaceChildren(shown.box);
    layer.classList.remove("hidden");
    shown.path.value = top.start;
    open(top.start).then(() => { if (shown) shown.path.focus(); });
  };
  return c;
})();
