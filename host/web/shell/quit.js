// File > Quit. The host says whether the project has unsaved changes; then the shell asks, as a
// modal window, whether to save them first ("Salvează"), to leave them ("Nu salva") or to stay
// ("Renunță", or Escape). A save that fails keeps the host running and says why.
"use strict";
QVShell.quit = (function () {
  const q = {};
  const request = answer => QVShell.postJson("plan/quit", answer ? {unsaved: answer} : {});

  function ended() {
    QVShell.say("Gazda s-a închis. Poți închide pagina.");
    if (QVShell.stream) QVShell.stream.close();
  }

  function ask() {
    const name = QVShell.model.document.name || "Fără titlu";
    const answer = QVShell.windows.ask("Salvezi modificările?",
      "Proiectul „" + name + "” are modificări nesalvate. Le salvezi înainte de ieșire?",
      ["Salvează", "Nu salva", "Renunță"]);
    const box = document.getElementById("modal");
    const d = box.querySelector(".dialog");
    if (d) {
      d.id = "quit-prompt";
      const buttons = d.querySelectorAll(".buttons button");
      d.addEventListener("keydown", ev => { if (ev.key === "Escape") buttons[2].click(); });
      buttons[0].focus();
    }
    return answer;
  }

  q.start = async function () {
    const first = await request(null);
    if (first.ok) return ended();
    if (first.code !== "unsaved") return QVShell.say(first.message || first.code);
    const choice = await ask();
    if (choice === 2) return;
    const r = await request(choice === 0 ? "save" : "discard");
    if (r.ok) return ended();
    QVShell.say(r.message || r.code);
  };

  document.getElementById("cmd-quit").onclick = () => { q.start().catch(e => QVShell.say(String(e))); };
  return q;
})();
