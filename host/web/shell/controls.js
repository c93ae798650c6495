// The dialog controls of the add-on's windows as the host dumps them: texts with their styles,
// edits of one or several lines with the keyboard focus, check boxes, radio groups, default
// buttons and lists with tab columns that scroll past their shown rows. Keys pressed in a modal
// dialog (Return, Enter, Escape) go back to the host.
"use strict";
QVShell.controls = (function () {
  const c = {};
  const el = (tag, text) => { const e = document.createElement(tag); if (text !== undefined) e.textContent = text; return e; };
  // The host's key codes.
  c.keys = {Return: -3, Enter: -4, Escape: -5};

  // Events go out one after another, so that a field's change reaches the host before the click
  // that follows it. An event that opens a modal dialog is answered only when the dialog closes:
  // the next one waits for it a moment, never longer.
  const kOrderWaitMs = 300;
  let previous = Promise.resolve();
  c.send = function (path, body) {
    const waited = Promise.race([previous, new Promise(r => setTimeout(r, kOrderWaitMs))]);
    const sent = waited.then(() => QVShell.post(path, body === undefined ? "" : JSON.stringify(body))).catch(() => {});
    previous = sent;
    return sent;
  };
  c.fire = (win, item, kind, value) => c.send("event", {window: win, item: item, kind: kind, value: value});
  c.key = (win, key) => c.send("key", {window: win, key: key});

  function styleText(e, item) {
    if (item.bold) e.classList.add("bold");
    if (item.fontSize === 4) e.classList.add("small");
    if (item.color) e.style.color = item.color;
    if (item.align && item.align !== "left") e.style.textAlign = item.align;
  }

  // Fields keep their element between draws, so that what the user is typing stays.
  const fields = new Map();
  function field(win, item) {
    const key = win.refId + "/" + item.id + (item.multiLine ? "/m" : "");
    let f = fields.get(key);
    if (!f) {
      f = item.multiLine ? el("textarea") : el("input");
      f.dataset.item = String(item.id);
      f.addEventListener("change", () => c.fire(win.refId, item.id, "change", f.value));
      fields.set(key, f);
      f.value = item.value;
    } else if (document.activeElement !== f && f.value !== item.value) {
      f.value = item.value;
    }
    f.seen = true;
    return f;
  }

  function radio(win, item) {
    const e = el("label"); e.className = "radio";
    const r = el("input"); r.type = "radio"; r.name = "radio-" + win.refId + "-" + item.group;
    r.checked = item.checked; r.disabled = !item.enabled || !win.enabled;
    r.dataset.item = String(item.id);
    r.onclick = () => c.fire(win.refId, item.id, "click", "");
    e.append(r, " " + item.text);
    return e;
  }

  function checkbox(win, item) {
    const e = el("label"); e.className = "checkbox";
    const b = el("input"); b.type = "checkbox"; b.checked = item.checked;
    b.disabled = !item.enabled || !win.enabled;
    b.dataset.item = String(item.id);
    b.onchange = () => c.fire(win.refId, item.id, "change", b.checked ? "1" : "0");
    e.append(b, " " + item.text);
    return e;
  }

  const scrolled = new Map();
  // A list of rows; with tab columns each cell sits in its column, justified and cut at its end
  // as the column says.
  function list(win, item) {
    const box = el("div"); box.className = "listbox";
    box.dataset.item = String(item.id);
    const rowHeight = item.rowHeight || 18;
    box.style.height = (item.shownRows || 3) * rowHeight + "px";
    const width = item.itemWidth || 0;
    (item.rows || []).forEach((cells, i) => {
      const row = el("div"); row.className = "row";
      row.style.height = rowHeight + "px";
      if (i === item.selected) row.classList.add("selected");
      if (item.tabs && item.tabs.length) {
        if (width) row.style.width = width + "px";
        item.tabs.forEach((t, k) => {
          const cell = el("span", cells[k] || ""); cell.className = "cell";
          cell.style.left = t.start + "px";
          cell.style.width = Math.max(0, t.end - t.start) + "px";
          cell.style.textAlign = t.justify;
          if (t.truncate) cell.classList.add("truncate");
          if (t.separator) cell.classList.add("sep");
          row.appendChild(cell);
        });
      } else {
        row.textContent = cells.join(" ");
      }
      row.onclick = () => { if (item.enabled && win.enabled) c.fire(win.refId, item.id, "select", String(i)); };
      box.appendChild(row);
    });
    // The host's first shown row when it changes it; else where the user scrolled to.
    const key = win.refId + "/" + item.id;
    const last = scrolled.get(key);
    const hostTop = (item.scroll || 0) * rowHeight;
    const top = last && last.host === hostTop ? last.top : hostTop;
    scrolled.set(key, {host: hostTop, top: top});
    box.addEventListener("scroll", () => { scrolled.get(key).top = box.scrollTop; });
    requestAnimationFrame(() => { box.scrollTop = top; });
    return box;
  }

  // The element of a dialog control, or null for kinds the windows draw themselves.
  c.draw = function (win, item) {
    let e = null;
    switch (item.kind) {
      case "text": case "static": e = el("div", item.text); e.className = "static"; break;
      case "edit": e = field(win, item); break;
      case "radio": e = radio(win, item); break;
      case "checkbox": e = checkbox(win, item); break;
      case "list": e = list(win, item); break;
      case "button":
        e = el("button", item.text || item.value);
        if (item.isDefault) e.classList.add("default");
        e.onclick = () => c.fire(win.refId, item.id, "click", "");
        break;
      default: return null;
    }
    styleText(e, item);
    e.dataset.item = String(item.id);
    return e;
  };

  // Items placed where the add-on put them, when it did.
  c.placed = win => win.items.some(i => i.rect && (i.rect.width > 0 || i.rect.height > 0));
  c.place = function (e, item) {
    if (!item.rect || (!item.rect.width && !item.rect.height)) return;
    e.style.position = "absolute";
    e.style.left = item.rect.x + "px";
    e.style.top = item.rect.y + "px";
    if (item.rect.width) e.style.width = item.rect.width + "px";
    if (item.kind !== "list" && item.rect.height) e.style.height = item.rect.height + "px";
  };

  // After a draw: the focus the add-on gave, once per change of it, and the fields gone.
  const focused = new Map();
  c.afterDraw = function (windows) {
    for (const win of windows) {
      const mark = win.visible ? win.focus + (win.selectAll ? "/all" : "") : "";
      if (focused.get(win.refId) === mark) continue;
      focused.set(win.refId, mark);
      if (!win.visible || !win.focus) continue;
      const f = fields.get(win.refId + "/" + win.focus) || fields.get(win.refId + "/" + win.focus + "/m");
      if (f) { f.focus(); if (win.selectAll) f.select(); }
    }
    fields.forEach((f, key) => { if (!f.seen) fields.delete(key); f.seen = false; });
  };

  // Keys in the running modal dialog: Escape, Return and Enter (the keypad's) go to the host;
  // Return stays a line break in a field of several lines.
  c.keydown = function (win, ev) {
    if (ev.key === "Escape") { ev.preventDefault(); c.key(win.refId, c.keys.Escape); return; }
    if (ev.key !== "Enter") return;
    if (ev.target && ev.target.tagName === "TEXTAREA") return;
    ev.preventDefault();
    // A field's new text first, as leaving it would send it.
    if (ev.target && ev.target.tagName === "INPUT" && ev.target.dataset.item)
      c.fire(win.refId, Number(ev.target.dataset.item), "change", ev.target.value);
    c.key(win.refId, ev.location === 3 ? c.keys.Enter : c.keys.Return);
  };
  return c;
})();
