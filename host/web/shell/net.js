// Requests to the host: every address sits under the per-run secret the page was loaded from.
"use strict";
const QVShell = {};
QVShell.base = location.pathname.replace(/[^/]*$/, "");
QVShell.post = function (path, body) {
  return fetch(QVShell.base + path, {method: "POST", headers: {"Content-Type": "text/plain;charset=UTF-8"},
                                     body: body === undefined ? "" : (typeof body === "string" ? body : JSON.stringify(body))});
};
QVShell.postJson = function (path, body) {
  return QVShell.post(path, body).then(r => r.ok ? r.json() : r.text().then(t => ({ok: false, message: t.trim()})));
};
QVShell.getJson = function (path) {
  return fetch(QVShell.base + path, {cache: "no-store"}).then(r => { if (!r.ok) throw new Error(path + ": " + r.status); return r.json(); });
};
// What the host refused, in the status bar; an empty text clears it.
QVShell.say = function (text) {
  const m = document.getElementById("message");
  m.textContent = text || "";
  if (text) console.log("quorvia-host: " + text);
};
// One stream of changes: the model's, the windows' and the document's (title, undo, selection,
// alerts). `onEvent` gets each parsed event.
QVShell.openStream = function (revision, onEvent) {
  if (QVShell.stream) QVShell.stream.close();
  const s = new EventSource(QVShell.base + "events?since=" + revision + "&state=0&doc=0");
  s.onmessage = ev => { try { onEvent(JSON.parse(ev.data)); } catch (e) { console.error(e); } };
  QVShell.stream = s;
};
