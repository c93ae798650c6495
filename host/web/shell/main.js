// Start-up: the whole model once, then the event stream for everything after it.
"use strict";
(function () {
  const model = QVShell.model, view = QVShell.view, windows = QVShell.windows;
  const layerPicker = document.getElementById("layer");
  const storyPicker = document.getElementById("story");

  function drawPickers() {
    const keep = layerPicker.value;
    layerPicker.replaceChildren();
    for (const l of model.layers.values()) {
      if (l.hidden || l.locked) continue;
      const o = document.createElement("option");
      o.value = String(l.index); o.textContent = l.name;
      layerPicker.appendChild(o);
    }
    if ([...layerPicker.options].some(o => o.value === keep)) layerPicker.value = keep;
    document.getElementById("storybox").classList.toggle("hidden", model.stories.length < 2);
    storyPicker.replaceChildren();
    for (const s of model.stories) {
      const o = document.createElement("option");
      o.value = String(s.index); o.textContent = s.index + ": " + s.name;
      storyPicker.appendChild(o);
    }
    storyPicker.value = String(model.story);
  }
  storyPicker.addEventListener("change", () => { model.story = Number(storyPicker.value); view.redraw(); });

  function counts() {
    let shown = 0;
    for (const e of model.elements.values()) if (model.shown(e)) ++shown;
    document.getElementById("counts").textContent = shown + " elemente pe nivel, " + model.selection.size + " selectate";
    view.canvas.dataset.elements = String(model.elements.size);
  }

  function loadModel(fit) {
    return QVShell.getJson("plan/model").then(whole => {
      model.load(whole);
      drawPickers();
      windows.document(model.document);
      counts();
      if (fit) view.fit(); else view.redraw();
      return whole.revision;
    });
  }

  function onEvent(ev) {
    if (ev.reload) { loadModel(false); }
    if (ev.plan) {
      model.apply(ev.plan);
      if (ev.plan.layers || ev.plan.stories) drawPickers();
      if (view.offsetUntilChange) { view.offset = null; view.offsetUntilChange = false; }
      counts();
      view.redraw();
    }
    if (ev.document) {
      model.setDocument(ev.document);
      windows.document(ev.document);
      counts();
      view.redraw();
    }
    if (ev.state) windows.draw(ev.state);
  }

  loadModel(true).then(revision => QVShell.openStream(revision, onEvent)).catch(e => QVShell.say(String(e)));
})();
