// One vocabulary on the demo project, as a planner meets it in quorvia-host: the floor plan's zone
// labels, the page's map legend and the attribute editor's code chooser name every zone with the
// same official code; a code chosen from the chooser changes the zone's label and fill on the plan
// and passes the pack's own code checks; rule 44 compares the plan's hectares with the zones'
// square metres; validation findings and refusals read in the interface language with the error
// code only as a detail; a malformed SIRUTA is refused; pinning another pack says it is not there
// yet. Usage: node vocabulary.mjs <quorvia-host> <libquorvia.so> <output folder>

import path from "node:path";
import { mkdirSync } from "node:fs";
import {
  check, launchBrowser, loadChromium, openMainPalette, planLabels, runInTempFolder, startHost, stopHost, until,
} from "./harness.mjs";

const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.log("usage: node vocabulary.mjs <quorvia-host> <libquorvia.so> <output folder>");
  process.exit(2);
}
const { chromium, chromiumPath } = loadChromium();
const shots = path.join(outDir, "vocabulary");
mkdirSync(shots, { recursive: true });

const M2 = "5b0c4a8e-3f0d-4c61-9a51-0d1e6f2a7c03";   // the demo's mixed zone, ZF08
const PLAN = "5b0c4a8e-3f0d-4c61-9a51-0d1e6f2a7c04"; // the plan outline


// Selects `featureUuid` in the host and waits until the page has been told (the last event it
// received is "selectionChanged"), so that the attribute screen opened after it is not drawn anew
// under the test's typing when the event comes late.
async function selectAndWait(page, call, featureUuid) {
  await page.evaluate(() => document.body.removeAttribute("data-eveniment"));
  const selected = await call("selectFeature", { featureUuid });
  check(selected.ok === true, "the feature is selected", JSON.stringify(selected));
  await until("the page told of the selection", async () =>
    (await page.evaluate(() => document.body.getAttribute("data-eveniment"))) === "selectionChanged", 20000);
}

await runInTempFolder("qv-vocabulary-", async (work) => {
  const { child, ui } = await startHost(hostProgram, addOnLibrary, path.join(work, "data"));
  const browser = await launchBrowser(chromium, chromiumPath);
  try {
    const shell = await browser.newPage({ viewport: { width: 1200, height: 800 } });
    await shell.goto(ui);
    await until("the floor plan's zones", async () => (await planLabels(ui)).length >= 5, 30000);
    await shell.screenshot({ path: path.join(shots, "1-plan.png") });

    const { page, errors, call } = await openMainPalette(browser, ui, { width: 1000, height: 900 });
    const features = await until("the demo's zones in the store", async () => {
      const r = await call("mapFeatures", { symbology: true });
      const zones = r.ok ? r.data.features.filter((f) => /^ZF(Propusa|Existenta)$/.test(f.properties.layer)) : [];
      return zones.length >= 3 && zones;
    }, 30000);

    // Label, legend and chooser agree on every adopted zone.
    const vocab = await call("getVocabulary", { layerId: "ZFPropusa", column: "Cod_ZF" });
    const offered = vocab.ok ? vocab.data.entries.map((e) => e.code) : [];
    const labels = await planLabels(ui);
    for (const f of features) {
      const code = f.properties.Cod_ZF;
      const legendCode = f.symbology ? String(f.symbology.cheie).split(":")[0] : null;
      check(/^ZF\d\d$/.test(code) && legendCode === code && offered.includes(code) && labels.some((l) => l.code === code),
        `zone ${f.properties.featureUuid.slice(-2)}: plan label, map legend and code chooser all say ${code}`,
        `Cod_ZF ${code}, legend ${legendCode}, labels ${labels.map((l) => l.code)}, offered ${offered.length}`);
    }
    await page.evaluate(() => { location.hash = "#/harta"; });
    await until("the map's legend", async () => (await page.locator("text=Legendă").count()) + (await page.locator("text=Legend").count()) > 0, 20000);
    await page.screenshot({ path: path.join(shots, "2-legend.png") });

    // The mixed zone takes "ZF14" from the chooser, found by its name.
    await selectAndWait(page, call, M2);
    await page.evaluate(() => { location.hash = "#/atribute"; });
    await until("the code chooser", async () => (await page.locator("#qv-cod").count()) > 0, 20000);
    await page.fill("#qv-cod-cauta", "verzi");
    const found = await page.evaluate(() => [...document.querySelectorAll("#qv-cod option")].map((o) => o.value));
    check(JSON.stringify(found) === '["ZF14"]', "the chooser finds the green-space code by its name, and only official ZF codes", found.join(","));
    const all = await page.evaluate(() => { const s = document.getElementById("qv-cod-cauta"); s.value = ""; s.dispatchEvent(new Event("input")); return [...document.querySelectorAll("#qv-cod option")].map((o) => o.value); });
    check(all.length === 18 && all.every((c) => /^ZF\d\d$/.test(c)), "a functional zone is offered the eighteen ZF codes, no ZRS code", all.join(","));
    await page.fill("#qv-cod-cauta", "verzi");
    await page.selectOption("#qv-cod", "ZF14");
    await page.click("#qv-aplica-cod");
    await page.screenshot({ path: path.join(shots, "3-chooser.png") });
    const relabelled = await until("the plan label of the new code", async () => {
      const l = await planLabels(ui);
      return !l.some((x) => x.code === "ZF08") && l.find((x) => x.label === "ZF14 Zonă spații verzi, sport și agrement");
    }, 20000).catch(() => null);
    check(Boolean(relabelled), "the plan label follows the chosen code and its name", JSON.stringify(await planLabels(ui)));
    check(Boolean(relabelled) && relabelled.fill === "#a0ba4d", "the floor-plan fill follows: ZF14's official colour", relabelled && relabelled.fill);
    await shell.bringToFront();
    await shell.screenshot({ path: path.join(shots, "4-plan-after.png") });

    const after = await until("the store following the new code", async () => {
      const r = await call("mapFeatures", { symbology: true });
      const f = r.ok && r.data.features.find((x) => x.properties.featureUuid === M2);
      return f && f.properties.Cod_ZF === "ZF14" && f;
    }, 20000).catch(() => null);
    check(Boolean(after) && after.symbology && after.symbology.cheie === "ZF14", "the map legend shows the new code", JSON.stringify(after && after.symbology));

    // The pack's own checks accept the chosen code; rule 44 compares in one unit; the findings read
    // in the interface language.
    const run = await call("runValidation", {});
    const rows = run.ok ? run.data.validation.rows : [];
    const rule = (tip) => rows.find((r) => r.tip === tip) || {};
    check(run.ok && !rows.some((r) => /is not a known code|nu este un cod/.test(r.verifica || "")), "no row calls a chosen code unknown",
      JSON.stringify(rows.filter((r) => /known code|nu este un cod/.test(r.verifica || ""))));
    check(rule(39).status === "Pass", "rule 39 (type matches code) passes on the demo", JSON.stringify(rule(39)));
    check(!/Cod_ZF \[check_cod\]/.test(rule(23).verifica || ""), "rule 23 finds every Cod_ZF in the pack's code list", rule(23).verifica);
    check(/^PlanSpatial\.AriePlan=1\.930000 ha ≠ suma\(ZFPropusa\.Arie_ZF\)=\d\.\d+ ha$/.test(rule(44).verifica || ""),
      "rule 44 compares hectares with hectares", rule(44).verifica);
    const english = rows.filter((r) => /lack data|null\/missing|feature\(s\)|not implemented|uncorrelated/.test(r.verifica || ""));
    check(english.length === 0, "no English finding in a Romanian interface", JSON.stringify(english.map((r) => r.verifica)));
    const plain = rows.filter((r) => /\b(respectata|verificata|Exista|contine)\b/.test(`${r.mesaj} ${r.regula}`));
    check(plain.length === 0, "the pack's texts are written with diacritics", JSON.stringify(plain.map((r) => r.mesaj + " / " + r.regula)));
    await page.evaluate(() => { location.hash = "#/validare"; });
    await until("the validation screen", async () => (await page.locator("#qv-vedere").getAttribute("data-ruta")) === "#/validare", 10000);
    await page.click("#qv-ruleaza").catch(() => {});
    await until("the result table", async () => (await page.locator("#qv-rezultate").count()) > 0, 30000).catch(() => null);
    await page.screenshot({ path: path.join(shots, "5-validation.png"), fullPage: true });

    // A malformed SIRUTA is refused on its field: the message, then the code as a small detail.
    // (The screen is drawn anew when the host's selection event arrives: typed again until it stays.)
    await selectAndWait(page, call, PLAN);
    await page.evaluate(() => { location.hash = "#/atribute"; });
    const field = page.locator('.mesaj-camp[data-camp="SIRUTA"]');
    await until("the SIRUTA refusal", async () => {
      if ((await page.locator("#qv-camp-SIRUTA").count()) === 0) return false;
      await page.fill("#qv-camp-SIRUTA", "abc");
      await page.click("#qv-salveaza");
      return (await field.locator(".cod-eroare").count()) > 0;
    }, 20000).catch(() => null);
    const said = await field.locator(".text-eroare").textContent().catch(() => "");
    const detail = await field.locator(".cod-eroare").textContent().catch(() => "");
    check(/„abc” nu este un cod SIRUTA/.test(said) && !/E_INVALID/.test(said) && detail === "E_INVALID",
      "a malformed SIRUTA is refused in Romanian, the code only as a detail", `${said} | ${detail}`);
    const small = await field.locator(".cod-eroare").evaluate((n) => [n.tagName, parseFloat(getComputedStyle(n).fontSize)]).catch(() => []);
    const body = await field.locator(".text-eroare").evaluate((n) => parseFloat(getComputedStyle(n).fontSize)).catch(() => 0);
    check(small[0] === "SMALL" && small[1] < body, "the code is drawn smaller than the message", JSON.stringify([small, body]));
    await page.screenshot({ path: path.join(shots, "6-siruta.png") });
    await page.fill("#qv-camp-SIRUTA", "179132");
    await page.click("#qv-salveaza");
    const saved = await until("the SIRUTA saved", async () => {
      const f = await call("getFeature", { featureUuid: PLAN });
      return f.ok && f.data.attributes.SIRUTA === "179132";
    }, 10000).catch(() => false);
    check(Boolean(saved) && (await field.textContent()) === "", "a six-digit SIRUTA is saved and the refusal goes away");

    // Pinning another pack: said plainly, no raw route sentence.
    await page.evaluate(() => { location.hash = "#/wizard/setup"; });
    await until("the setup screen", async () => (await page.locator("#qv-vedere").getAttribute("data-ruta")) === "#/wizard/setup", 10000);
    await page.click("#qv-fixeaza");
    await until("the answer to pinning", async () => (await page.locator("#qv-fixare-indisponibila").count()) > 0, 10000).catch(() => null);
    await page.screenshot({ path: path.join(shots, "7-setup.png") });
    const note = await page.locator("#qv-fixare-indisponibila").textContent().catch(() => "");
    check(/nu este încă disponibilă/.test(note) && await page.locator("#qv-fixeaza").isDisabled(),
      "the setup screen says pinning another pack is not available yet", note);
    check(!/configureProject/.test(await page.locator("#qv-vedere").textContent()), "no route name on the setup screen");
    check(errors.length === 0, "the page ran without errors", errors.join("\n"));
  } finally {
    await browser.close();
    await stopHost(child);
  }
});
