// The add-on's page as a planner uses it: the main palette opened through the Window menu of
// quorvia-host's browser shell on the demo project, in Debian's headless chromium. Home shows the figures
// the add-on's routes answer (the feature total also against sqlite3 on work.gpkg), the Validation
// view runs the pinned pack and lists, filters, sorts and pages its rows, a click on a row selects
// its feature in the host and the add-on brings up the map framed on it, the map (OpenLayers, in
// EPSG:3844) draws the features in the official symbology the route answers (the styles it applies
// and the colours on screen, with its legend) and selects on a click at a feature's pixel, the
// attribute editor changes a zone's code in the store and its colour on the map, the import
// wizard adds a GeoPackage's features and imports a layer without a coordinate system once one is
// chosen, Geometry previews and applies a combine and shows a refusal, Setup lists the packs,
// routes of features still to come show Home with a note, the theme and language switches change
// the page, a page follows the add-on's language unless its user switched, a run the add-on starts
// itself shows its result in the Validation view, the map frames a box the add-on asks for, and
// the page logs no error.
// Screenshots of each screen go to the output folder.
//
// node app.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed (also when a tool it needs is missing).

import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { check, decodePng, failures, findStore, hexRgb, jsonCommandAddress, jsonCommandWithCurl, launchBrowser, loadChromium, needTools,
  openMainPalette, pagesOf, runInTempFolder, sameColour, startHost, state, stopHost, until } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node app.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
const { chromium, chromiumPath } = loadChromium();
needTools([["sqlite3", "sqlite3"], ["curl", "curl"]]);

mkdirSync(outDir, { recursive: true });
await runInTempFolder("qv-app-", async (work) => {
  const dataRoot = path.join(work, "data");
  const { child, ui } = await startHost(hostProgram, addOnLibrary, dataRoot);
  try {
    const origin = new URL(ui).origin;
    const browser = await launchBrowser(chromium, chromiumPath);
    try {
      // The main palette through the host's Window menu; the add-on's own replies are asked over
      // the same page object the page uses.
      const { page, errors, call, address } = await openMainPalette(browser, ui, { width: 760, height: 900 });
      const shot = (name) => page.screenshot({ path: path.join(outDir, `app-${name}.png`), fullPage: true });
      // The background check of the pinned pack runs once the demo opened; Home shows it after.
      await until("the demo's background check", async () => (await call("getVerificarePeLoc")).data.areVerificare === true, 30000);
      await page.reload();
      await until("the home screen's figures", async () => (await page.locator("#qv-loc-blocaje").count()) > 0);

      // Home: the features by layer, the pinned pack and the last check, as the routes answer them.
      const map = await call("mapFeatures");
      const want = {};
      map.data.features.forEach((f) => { want[f.properties.layer] = (want[f.properties.layer] || 0) + 1; });
      const shownLayers = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll("#qv-straturi tbody tr[data-strat]")]
        .filter((r) => r.dataset.strat !== "").map((r) => [r.dataset.strat, Number(r.cells[1].textContent)])));
      check(JSON.stringify(shownLayers) === JSON.stringify(Object.fromEntries(Object.entries(want).sort())),
        "Home counts the map's features by layer", `${JSON.stringify(shownLayers)} vs ${JSON.stringify(want)}`);
      const store = findStore(dataRoot);
      const active = Number(execFileSync("sqlite3", [store, "SELECT count(*) FROM qv_features WHERE state = 'active'"], { encoding: "utf8" }).trim());
      const total = Number(await page.locator("#qv-total").textContent());
      check(total === active && active > 0, "Home's total is the store's count of active features (sqlite3)", `page ${total}, sqlite3 ${active}`);
      const info = await call("getProjectInfo");
      check((await page.locator("#qv-pachet").textContent()) === info.data.rulepackId, "Home names the pinned rule pack", info.data.rulepackId);
      const pinnedPack = (await call("listRulepacks")).data.rulepacks.find((p) => p.rulepackId === info.data.rulepackId);
      const kindShown = await page.locator("#qv-tip-plan").textContent();
      check(Boolean(pinnedPack) && kindShown === pinnedPack.planType && /^(PUG|PUZ|PUD|PATJ)$/.test(kindShown),
        "Home names the document's kind, the pinned pack's plan type", `${kindShown} vs ${JSON.stringify(pinnedPack)}`);
      const onSite = (await call("getVerificarePeLoc")).data;
      const blockers = onSite.randuri.filter((r) => r.alerta === "Blocker").length;
      const figures = [
        ["#qv-loc-blocaje", blockers],
        ["#qv-loc-avertismente", onSite.randuri.length - blockers],
        ["#qv-loc-respectate", onSite.trec.length],
      ];
      for (const [selector, figure] of figures) {
        const text = await page.locator(selector).textContent();
        check(Number(text) === figure, `Home shows the last check's ${selector.slice(8)}`, `${text} vs ${figure}`);
      }
      await shot("home");

      // Validation from Home's action: the run's counts, its rows through the filters and sorting.
      await page.click("#qv-actiune-valideaza");
      await until("the validation result", async () => (await page.locator("#qv-rezultat").count()) > 0, 30000);
      const count = async (selector) => Number(await page.locator(selector).textContent());
      const [b, w, p] = [await count("#qv-rezultat-blocaje"), await count("#qv-rezultat-avertismente"), await count("#qv-rezultat-respectate")];
      // The filtered list's length; the table shows one page of it.
      const rowCount = async () => Number(await page.locator("#qv-randuri-numar").getAttribute("data-total"));
      const runPacks = await page.locator("#qv-rezultat dd").first().textContent();
      check(runPacks.startsWith(info.data.rulepackId), "the run used the pinned pack", runPacks);
      check(b > 0 && (await rowCount()) === b + w, "failures only: one row per blocker and warning", `${await rowCount()} rows, ${b}+${w}`);
      const filters = [
        ["Blocker", true, b],
        ["Warning", true, w],
        ["", false, b + w + p],
      ];
      for (const [severity, failuresOnly, rows] of filters) {
        await page.selectOption("#qv-filtru-gravitate", severity);
        await page.setChecked("#qv-filtru-esecuri", failuresOnly);
        check((await rowCount()) === rows, `filter "${severity || "all"}"${failuresOnly ? ", failures only" : ""} shows ${rows} rows`, String(await rowCount()));
      }
      // All rows, ten to a page: the pages hold the whole list, each row once.
      await page.selectOption("#qv-rezultate-pagini select.marime-pagina", "10");
      const everyRow = b + w + p;
      const pageCount = Number(await page.locator("#qv-rezultate-pagini").getAttribute("data-pagini"));
      const seen = [];
      for (let k = 0; k < pageCount; ++k) {
        seen.push(...await page.evaluate(() => [...document.querySelectorAll("#qv-rezultate tbody tr")].map((r) => r.dataset.nr)));
        if (k + 1 < pageCount) await page.click("#qv-rezultate-pagini button.inainte");
      }
      check(everyRow > 10 && pageCount === Math.ceil(everyRow / 10) && seen.length === everyRow,
        "a long result is shown ten rows to a page, every row on one of them", `${seen.length} rows on ${pageCount} pages, ${everyRow} in all`);
      check(await page.locator("#qv-rezultate-pagini button.inainte").isDisabled(), "the last page has no next one");
      await page.selectOption("#qv-rezultate-pagini select.marime-pagina", "50");
      const ruleNumbers = async () => page.evaluate(() => [...document.querySelectorAll("#qv-rezultate tbody tr")].map((r) => parseInt(r.dataset.nr, 10)));
      const ascending = await ruleNumbers();
      check(ascending.every((n, i) => i === 0 || ascending[i - 1] <= n), "rows sort by rule number", ascending.join(","));
      await page.click('#qv-rezultate th[data-coloana="nr"]');
      const descending = await ruleNumbers();
      check(descending.every((n, i) => i === 0 || descending[i - 1] >= n), "a second click on the header reverses the order", descending.join(","));
      await shot("validare");

      // A row with features: the host selects its first one, and the add-on has the page's map
      // frame it.
      const boundsOf = (g) => {
        const b = [Infinity, Infinity, -Infinity, -Infinity];
        const walk = (c) => { if (typeof c[0] === "number") { b[0] = Math.min(b[0], c[0]); b[1] = Math.min(b[1], c[1]); b[2] = Math.max(b[2], c[0]); b[3] = Math.max(b[3], c[1]); } else c.forEach(walk); };
        walk(g.coordinates);
        return b;
      };
      // The map view's extent as OpenLayers has it after its last move: minE minN maxE maxN.
      const framing = async () => ((await page.locator("#qv-harta").getAttribute("data-cadru").catch(() => null)) || "").split(" ").map(Number);
      // The view holds the box, and the box fills it across or down (the other way the view's
      // shape leaves room), with a margin of a twentieth and at least 10 m.
      const frames = (e, [minE, minN, maxE, maxN]) => e.length === 4 && e.every(Number.isFinite) && e[0] <= minE && e[1] <= minN &&
        e[2] >= maxE && e[3] >= maxN && (e[2] - e[0] <= 1.15 * (maxE - minE) + 21 || e[3] - e[1] <= 1.15 * (maxN - minN) + 21);
      await page.setChecked("#qv-filtru-esecuri", true);
      const withFeature = await page.evaluate(() => [...document.querySelectorAll("#qv-rezultate tbody tr")]
        .findIndex((r) => r.cells[3].hasAttribute("data-uuid")));
      check(withFeature >= 0, "a failing row names a feature");
      if (withFeature >= 0) {
        const row = page.locator("#qv-rezultate tbody tr").nth(withFeature);
        const uuid = await row.locator("td").nth(3).getAttribute("data-uuid");
        await row.click();
        const selection = await call("getSelection");
        check(selection.ok && selection.data.features.some((f) => f.featureUuid === uuid),
          "a click on a row selects its feature in the host", JSON.stringify(selection).slice(0, 200));
        const feature = map.data.features.find((f) => f.properties.featureUuid === uuid);
        const box = feature ? boundsOf(feature.geometry) : [0, 0, 0, 0];
        const shown = await until("the map framing the row's feature", async () =>
          (await page.evaluate(() => document.getElementById("qv-vedere").getAttribute("data-ruta"))) === "#/harta" && frames(await framing(), box), 15000)
          .catch(() => false);
        check(Boolean(shown), "the click brings up the map framed on the row's feature", `${await framing()} for ${box}`);
        await shot("validare-rand-harta");
        await page.evaluate(() => { location.hash = "#/validare"; });
      }

      // The coverage analysis comes with a background check the Validation view asked for.
      const coverage = await until("the coverage analysis", async () => { const c = await call("getAcoperire"); return c.data.areAcoperire && c.data; }, 30000)
        .catch(() => null);
      check(Boolean(coverage), "the Validation view's request leads to a coverage analysis");
      if (coverage) {
        await page.evaluate(() => { location.hash = "#/home"; });
        await page.evaluate(() => { location.hash = "#/validare"; });
        const shownCoverage = await page.evaluate(() => [...document.querySelectorAll("#qv-acoperire tbody tr")].map((r) =>
          [r.dataset.strat, ...[...r.querySelectorAll("td[data-fel]")].map((c) => `${c.dataset.fel}=${c.textContent}`)].join(" ")));
        const wantCoverage = coverage.straturi.map((s) => [s.strat, ...["gol", "suprapunere", "fasie", "rost", "bucla"]
          .map((f) => `${f}=${s.bucati.filter((b) => b.fel === f).length}`)].join(" "));
        check(shownCoverage.length > 0 && JSON.stringify(shownCoverage) === JSON.stringify(wantCoverage),
          "the Validation view lists the coverage analysis by layer", `${JSON.stringify(shownCoverage)} vs ${JSON.stringify(wantCoverage)}`);
        await shot("validare-acoperire");
      }

      // Screens of this version and routes of features still to come.
      // The map: one drawn feature per feature the route lists, each in the official look the route
      // answers, read from OpenLayers' own state and from the screen's pixels; the pointer's
      // Stereo 70 coordinates fall inside the feature under it, and a click there selects it.
      await page.goto(address.replace(/#.*$/, "#/harta"));
      const mapLoaded = () => until("the map drawn", async () => (await page.locator('#qv-harta-incarcare[data-gata="true"]').count()) > 0 &&
        page.evaluate(() => window.qvHarta.randat()), 15000).catch(() => null);
      await mapLoaded();
      const drawing = () => page.evaluate(() => Object.fromEntries(window.qvHarta.desen().map((d) => [d.uuid, d])));
      const drawnLooks = await drawing();
      const drawn = Object.keys(drawnLooks).sort();
      const listed = (await call("mapFeatures")).data.features.map((f) => f.properties.featureUuid).sort();
      check(JSON.stringify(drawn) === JSON.stringify(listed) && drawn.length === active,
        "the map draws every feature of the route, as many as sqlite3 counts", `${drawn.length} drawn, ${listed.length} listed, ${active} stored`);
      check(await page.evaluate(() => window.qvHarta.proiectie()) === "EPSG:3844", "the map's view is in Stereo 70 (EPSG:3844)");
      // What the screen shows at a feature's pixel (a screenshot of the viewport, decoded).
      const screenAt = async (uuid) => {
        const at = await page.evaluate((u) => window.qvHarta.pixel(u), uuid);
        if (!at) return null;
        const png = decodePng(await page.screenshot());
        return { at, rgb: png.rgb(at[0], at[1]) };
      };
      // The official look: each zone filled with the colour the route answers from the symbology
      // table (the style OpenLayers applies, and the pixel on screen), hatches as patterns,
      // official dashes drawn dashed, and the legend lists every row drawn.
      const styled = (await call("mapFeatures", { symbology: true })).data.features;
      const filled = styled.filter((f) => f.symbology && f.symbology.stil === "umplere" && /Polygon$/.test(f.geometry.type));
      const wrongFill = filled.filter((f) => drawnLooks[f.properties.featureUuid].fill !== f.symbology.culoare);
      check(filled.length > 0 && wrongFill.length === 0, "each zone is filled with the official colour the route answers",
        `${filled.length} filled, wrong: ${JSON.stringify(wrongFill.map((f) => [f.symbology.cheie, drawnLooks[f.properties.featureUuid]]))}`);
      const wrongPixels = [];
      for (const f of filled) {
        const seen = await screenAt(f.properties.featureUuid);
        if (!seen || !sameColour(seen.rgb, hexRgb(f.symbology.culoare))) wrongPixels.push([f.symbology.cheie, f.symbology.culoare, seen]);
      }
      check(filled.length > 0 && wrongPixels.length === 0, "on screen, each filled zone shows its official colour", JSON.stringify(wrongPixels));
      const hatched = styled.filter((f) => f.symbology && /^(hasura:|benzi$)/.test(f.symbology.stil) && /Polygon$/.test(f.geometry.type));
      const wrongHatch = hatched.filter((f) => drawnLooks[f.properties.featureUuid].fill !== `model:${f.symbology.stil.replace(/^hasura:/, "")}`);
      check(wrongHatch.length === 0, "hatched zones and the mixed zone's bands are filled with their pattern",
        `${hatched.length} hatched, wrong: ${JSON.stringify(wrongHatch.map((f) => [f.symbology.stil, drawnLooks[f.properties.featureUuid].fill]))}`);
      const dashed = styled.filter((f) => f.symbology && f.symbology.liniute.length > 0 && /^linie:/.test(f.symbology.stil));
      check(dashed.every((f) => drawnLooks[f.properties.featureUuid].dash.length > 0), "official dashed line styles are drawn dashed", String(dashed.length));
      const legendKeys = await page.evaluate(() => [...new Set([...document.querySelectorAll("#qv-legenda [data-simbol]")].map((d) => d.dataset.simbol).filter(Boolean))].sort());
      const wantKeys = [...new Set(styled.filter((f) => f.symbology && f.symbology.cheie).map((f) => f.symbology.cheie))].sort();
      check(legendKeys.length > 0 && JSON.stringify(legendKeys) === JSON.stringify(wantKeys), "the legend lists every official row drawn",
        `${legendKeys} vs ${wantKeys}`);
      const scale = await page.locator("#qv-scara").textContent();
      check(/^\d+(\.\d+)? (m|km|mm)$/.test(scale.trim()), "the scale line shows a metric length", scale);
      const target = map.data.features.find((f) => f.properties.layer === "ZFPropusa");
      const ring = target.geometry.coordinates[0];
      const [minE, maxE] = [Math.min(...ring.map((c) => c[0])), Math.max(...ring.map((c) => c[0]))];
      const [minN, maxN] = [Math.min(...ring.map((c) => c[1])), Math.max(...ring.map((c) => c[1]))];
      const inside = await page.evaluate((u) => window.qvHarta.pixel(u), target.properties.featureUuid);
      await page.mouse.move(inside[0], inside[1]);
      const pointer = (await page.locator("#qv-coordonate").textContent()).match(/^E ([\d.]+)  N ([\d.]+)$/);
      check(pointer && Number(pointer[1]) > minE && Number(pointer[1]) < maxE && Number(pointer[2]) > minN && Number(pointer[2]) < maxN,
        "the pointer's Stereo 70 coordinates fall inside the feature under it", `${pointer && pointer[0]} in ${[minE, minN, maxE, maxN]}`);
      const hostSelected = () => call("getSelection");
      await page.mouse.click(inside[0], inside[1]);
      const picked = await until("the host's selection", async () => {
        const r = await hostSelected();
        return r.ok && r.data.features.length === 1 && r.data.features[0].featureUuid === target.properties.featureUuid && r;
      }, 10000).catch(() => null);
      const marked = await until("the selection drawn", async () => (await drawing())[target.properties.featureUuid].selectata, 5000).catch(() => false);
      const othersMarked = Object.values(await drawing()).filter((d) => d.selectata).length;
      check(Boolean(picked) && marked && othersMarked === 1, "a click on the map selects the feature in the host and marks it",
        JSON.stringify(await hostSelected()).slice(0, 200));
      // The host's own answer over the JSON command interface: its one selected element is the
      // feature's element. The interface writes a GUID in its fields' order, the add-on's routes
      // as its sixteen bytes in memory order (the first three fields little-endian): compared as
      // bytes.
      const guidBytes = (text) => {
        const h = String(text).replace(/-/g, "").toUpperCase();
        const swap = (s) => s.match(/../g).reverse().join("");
        return swap(h.slice(0, 8)) + swap(h.slice(8, 12)) + swap(h.slice(12, 16)) + h.slice(16);
      };
      const elementsSelected = jsonCommandWithCurl(jsonCommandAddress(), "API.GetSelectedElements").elements.map((e) => guidBytes(e.elementId.guid));
      const wantElement = picked ? String(picked.data.features[0].acGuid).replace(/-/g, "").toUpperCase() : "";
      check(elementsSelected.length === 1 && elementsSelected[0] === wantElement, "the host's selection (JSON command interface) is the clicked feature's element",
        `${elementsSelected} vs ${wantElement}`);
      // A selection made elsewhere in the host reaches the map through its selection event.
      const other = Object.values(drawnLooks).find((d) => d.strat === "ZFPropusa" && d.uuid !== target.properties.featureUuid) ||
        Object.values(drawnLooks).find((d) => d.uuid !== target.properties.featureUuid);
      const selectedElsewhere = await call("selectFeature", { featureUuid: other.uuid });
      const mapFollowed = await until("the map following the host's selection", async () => {
        const d = await drawing();
        return d[other.uuid].selectata && !d[target.properties.featureUuid].selectata;
      }, 5000).catch(() => false);
      check(selectedElsewhere.ok && mapFollowed, "the map shows the host's selection as it changes", JSON.stringify(selectedElsewhere).slice(0, 200));
      await call("selectFeature", { featureUuid: target.properties.featureUuid });
      const colourBefore = await screenAt(target.properties.featureUuid);
      await shot("harta");
      // The attribute editor of the feature just selected: a date checked as typed, then a zone code
      // found by its name and applied, read back from work.gpkg with sqlite3.
      await page.evaluate(() => { location.hash = "#/atribute"; });
      await until("the attribute editor", async () => (await page.locator("#qv-cod").count()) > 0, 10000).catch(() => null);
      await page.fill("#qv-camp-Data_aprob", "2026-13");
      const dateMessage = await page.locator('.mesaj-camp[data-camp="Data_aprob"]').textContent();
      check(dateMessage.length > 0 && (await page.locator("#qv-camp-Data_aprob").getAttribute("class")) === "gresit",
        "a malformed date is flagged as it is typed", dateMessage);
      await page.fill("#qv-cod-cauta", "verzi");
      const offered = await page.evaluate(() => [...document.querySelectorAll("#qv-cod option")].map((o) => o.value));
      check(JSON.stringify(offered) === '["ZF14"]', "searching the vocabulary by name offers its code", offered.join(","));
      await page.selectOption("#qv-cod", "ZF14");
      await page.click("#qv-aplica-cod");
      const storedCode = () => execFileSync("sqlite3", [store,
        `SELECT json_extract(attrs, '$.Cod_ZF') FROM qv_features WHERE feature_uuid = '${target.properties.featureUuid}'`], { encoding: "utf8" }).trim();
      const stored = await until("the new code in work.gpkg", async () => storedCode() === "ZF14", 20000).catch(() => false);
      check(Boolean(stored), "the applied zone code reaches the working store (sqlite3)", storedCode());
      await page.fill("#qv-camp-Data_aprob", "2026-03-15");
      await page.fill("#qv-camp-HILUCS_N1", "1_PrimaryProduction");
      await page.click("#qv-salveaza");
      const storedFields = () => execFileSync("sqlite3", [store, "SELECT json_extract(attrs, '$.Data_aprob') || ' ' || json_extract(attrs, '$.HILUCS_N1') " +
        `FROM qv_features WHERE feature_uuid = '${target.properties.featureUuid}'`], { encoding: "utf8" }).trim();
      const saved = await until("the saved fields in work.gpkg", async () => storedFields() === "2026-03-15 1_PrimaryProduction", 20000).catch(() => false);
      check(Boolean(saved), "saved fields reach the working store (sqlite3)", `${storedFields()} / ${await page.locator("#qv-atribute-stare").textContent()}`);
      await shot("atribute");
      // The map draws the zone in its new code's official colour.
      const styledBefore = styled.find((f) => f.properties.featureUuid === target.properties.featureUuid).symbology;
      await page.evaluate(() => { location.hash = "#/harta"; });
      await mapLoaded();
      const styledAfter = (await call("mapFeatures", { symbology: true })).data.features.find((f) => f.properties.featureUuid === target.properties.featureUuid).symbology;
      const fillAfter = (await drawing())[target.properties.featureUuid].fill;
      check(Boolean(styledAfter) && fillAfter === styledAfter.culoare && (styledBefore === null || styledBefore.cheie === styledAfter.cheie || fillAfter !== drawnLooks[target.properties.featureUuid].fill),
        "the edited zone is drawn in its new code's official colour", `${JSON.stringify(styledBefore)} -> ${JSON.stringify(styledAfter)}, drawn ${fillAfter}`);
      const colourAfter = await screenAt(target.properties.featureUuid);
      check(Boolean(styledAfter && colourBefore && colourAfter) && sameColour(colourAfter.rgb, hexRgb(styledAfter.culoare)) &&
        (styledBefore === null || styledBefore.culoare === styledAfter.culoare || !sameColour(colourAfter.rgb, colourBefore.rgb)),
        "on screen, the edited zone's colour changes to its new code's", `${JSON.stringify(colourBefore)} -> ${JSON.stringify(colourAfter)}, want ${styledAfter && styledAfter.culoare}`);
      const nav = await page.evaluate(() => [...document.querySelectorAll("#qv-nav a")].map((a) => a.getAttribute("href")));
      check(!nav.some((h) => ["#/rlu", "#/spune", "#/parcela", "#/traseu3d"].includes(h)) && nav.includes("#/validare"),
        "the navigation lists no route of a feature still to come", nav.join(" "));
      for (const route of ["#/rlu", "#/traseu3d", "#/nicaieri"]) {
        await page.evaluate((r) => { location.hash = r; }, route);
        await until(`home for ${route}`, async () => (await page.locator("#qv-straturi").count()) > 0, 5000).catch(() => null);
        const note = (await page.locator("#qv-nota").count()) > 0;
        check((await page.locator("#qv-straturi").count()) > 0 && note === (route !== "#/nicaieri"),
          `${route} shows the home screen${route === "#/nicaieri" ? "" : " with a note"}`);
      }

      // A route this build lacks is named on screen, never a blank view.
      await page.evaluate(() => { window.qvKept = window.QV.mapFeatures; delete window.QV.mapFeatures; location.hash = "#/home"; window.dispatchEvent(new HashChangeEvent("hashchange")); });
      const refused = await page.locator('#qv-vedere [data-cod="E_NO_ENDPOINT"]').textContent().catch(() => "");
      check(/mapFeatures (nu este disponibil|not available)/.test(refused), "a missing QV function is reported on screen", refused);
      await page.evaluate(() => { window.QV.mapFeatures = window.qvKept; });

      // The import wizard on a small GeoPackage: its layers listed, the proposed mapping run, and
      // the features it reports created are on the map and in the store.
      const files = path.join(work, "files");
      mkdirSync(files, { recursive: true });
      execFileSync("/usr/bin/python3", [path.join(here, "..", "fixtures", "import", "make-sources.py"), files]);
      const before = (await call("mapFeatures")).data.features.length;
      await page.evaluate(() => { location.hash = "#/wizard/import"; });
      await page.fill("#qv-import-cale", path.join(files, "sources.gpkg"));
      await page.click("#qv-import-citeste");
      const sourceLayers = await page.locator("#qv-import-straturi tbody tr").count();
      const inventory = await call("importInspect", { path: path.join(files, "sources.gpkg") });
      check(sourceLayers > 0 && sourceLayers === inventory.data.inventory.layers.length, "the wizard lists the source's layers", String(sourceLayers));
      await page.click("#qv-import-ruleaza");
      const created = Number(await page.locator('#qv-import-raport dd[data-total="created"]').textContent().catch(() => "-1"));
      const after = (await call("mapFeatures")).data.features.length;
      const storedAfter = Number(execFileSync("sqlite3", [store, "SELECT count(*) FROM qv_features WHERE state = 'active'"], { encoding: "utf8" }).trim());
      check(created > 0 && after - before === created && storedAfter - active === created,
        "the features the import report creates are on the map and in the store", `created ${created}, map +${after - before}, store +${storedAfter - active}`);
      await shot("import");
      await page.fill("#qv-import-cale", path.join(files, "absent.gpkg"));
      await page.click("#qv-import-citeste");
      check((await page.locator("#qv-import-zona .eroare").count()) === 1, "a source that cannot be read is reported on screen");

      // The coordinate system of a layer that names none: without one its features are not
      // imported; with EPSG:3844 chosen they land at their own coordinates.
      const onlyPlain = async () => {
        for (const select of await page.locator("#qv-import-straturi select[data-sursa]").all())
          await select.selectOption((await select.getAttribute("data-sursa")) === "fara_crs" ? "ZFPropusa" : "");
      };
      const runReport = async () => {
        await page.click("#qv-import-ruleaza");
        return Number(await page.locator('#qv-import-raport dd[data-total="created"]').textContent({ timeout: 5000 }).catch(() => "0"));
      };
      await page.fill("#qv-import-cale", path.join(files, "sources.gpkg"));
      await page.fill("#qv-import-sistem", "");
      await page.click("#qv-import-citeste");
      await onlyPlain();
      const withoutSystem = await runReport();
      check(withoutSystem === 0, "a layer without a coordinate system imports nothing until one is chosen", String(withoutSystem));
      await page.fill("#qv-import-sistem", "Stereo");
      check((await page.locator("#qv-import-sistem-mesaj").textContent()).length > 0, "a system that is no EPSG code is flagged as typed");
      await page.fill("#qv-import-sistem", "epsg:3844");
      await page.locator("#qv-import-sistem").press("Tab");
      const systemShown = await page.locator('#qv-import-straturi tr[data-sursa="fara_crs"] td[data-sistem]').textContent();
      check(/^EPSG:3844 \((atribuit|assigned)\)$/.test(systemShown), "the chosen system is shown as the layer's", systemShown);
      const knownBefore = new Set((await call("mapFeatures")).data.features.map((f) => f.properties.featureUuid));
      const kept = await page.locator('#qv-import-straturi select[data-sursa="fara_crs"]').inputValue();
      check(kept === "ZFPropusa", "reading the source again for its new system keeps the chosen targets", kept);
      const withSystem = await runReport();
      const placed = (await call("mapFeatures")).data.features.filter((f) => !knownBefore.has(f.properties.featureUuid));
      const placedXy = placed.length === 1 ? JSON.stringify(placed[0].geometry.coordinates).match(/-?[\d.e]+/g).map(Number) : [];
      check(withSystem === 1 && placed.length === 1 && Math.min(...placedXy) >= -1e-6 && Math.max(...placedXy) <= 1 + 1e-6,
        "with EPSG:3844 chosen, the layer's square is imported at its own coordinates", `created ${withSystem}, ${JSON.stringify(placed.map((f) => f.geometry))}; report: ${await page.locator("#qv-import-raport").textContent()}`);
      await shot("import-sistem");

      // The lists read "mapFeatures" in pages: with each page cut to two features, Home's counts,
      // Geometry's zones and lines and the wizard's target layers still cover the whole plan, each
      // call asks for the next offset without symbology, and the page is free between two calls
      // (a timer set at one call has run before the next).
      {
        await page.evaluate(() => {
          const real = window.QV.mapFeatures;
          window.qvPaged = { real, calls: [], busy: false };
          window.QV.mapFeatures = (text) => {
            const a = JSON.parse(text || "{}");
            window.qvPaged.calls.push({ offset: a.offset, symbology: a.symbology, sameTurn: window.qvPaged.busy });
            window.qvPaged.busy = true;
            setTimeout(() => { window.qvPaged.busy = false; }, 0);
            return real(JSON.stringify(typeof a.limit === "number" ? { ...a, limit: Math.min(a.limit || 2, 2) } : a));
          };
        });
        const plan = (await call("mapFeatures")).data.features;
        const pagedOpen = async (route, done, before = async () => {}) => {
          await page.evaluate(() => { location.hash = "#/wizard/setup"; });
          await until("a screen that lists no features", async () => page.evaluate(() => document.getElementById("qv-vedere").getAttribute("data-ruta") === "#/wizard/setup"));
          await page.evaluate(() => { window.qvPaged.calls = []; });
          await page.evaluate((r) => { location.hash = r; }, route);
          await before();
          const read = await until(`${route} read to the end of the list`, async () => (await page.locator(done).count()) > 0, 30000).catch(() => false);
          const calls = await page.evaluate(() => window.qvPaged.calls);
          const inPages = calls.length === Math.ceil(plan.length / 2) && calls.every((c, i) => c.offset === 2 * i && !c.symbology && (i === 0 || !c.sameTurn));
          check(Boolean(read) && inPages, `${route} reads the list in pages, one call a turn`, `${calls.length} calls for ${plan.length} features: ${JSON.stringify(calls.slice(0, 4))}`);
        };
        await pagedOpen("#/home", "#qv-straturi[data-gata]");
        const byLayer = {};
        plan.forEach((f) => { byLayer[f.properties.layer] = (byLayer[f.properties.layer] || 0) + 1; });
        const pagedLayers = await page.evaluate(() => Object.fromEntries([...document.querySelectorAll("#qv-straturi tbody tr[data-strat]")]
          .filter((r) => r.dataset.strat !== "").map((r) => [r.dataset.strat, Number(r.cells[1].textContent)])));
        check(JSON.stringify(pagedLayers) === JSON.stringify(Object.fromEntries(Object.entries(byLayer).sort())) &&
          Number(await page.locator("#qv-total").textContent()) === plan.length, "Home's counts read in pages cover the whole plan", JSON.stringify(pagedLayers));
        await pagedOpen("#/geometrie", "#qv-geometrie-pagini[data-gata]");
        const listed = plan.filter((f) => f.properties.featureUuid && (/^ZF/.test(f.properties.layer) || /LineString$/.test((f.geometry || {}).type || ""))).length;
        const perPage = Number(await page.locator("#qv-geometrie-pagini select").inputValue());
        const pagesShown = Number(await page.locator("#qv-geometrie-pagini").getAttribute("data-pagini"));
        const rowsShown = await page.locator("#qv-geometrie-zone tbody tr").count();
        check(pagesShown === Math.max(1, Math.ceil(listed / perPage)) && rowsShown === Math.min(listed, perPage),
          "Geometry lists every zone and line read in pages", `${rowsShown} rows on ${pagesShown} pages of ${perPage} for ${listed}`);
        await pagedOpen("#/wizard/import", "#qv-import-straturi[data-gata]", async () => {
          await page.fill("#qv-import-cale", path.join(files, "sources.gpkg"));
          await page.evaluate(() => { window.qvPaged.calls = []; });
          await page.click("#qv-import-citeste");
        });
        const offered = await page.evaluate(() => [...document.querySelectorAll("#qv-import-straturi select[data-sursa]")]
          .map((s) => [...s.options].map((o) => o.value)));
        const planLayers = Object.keys(byLayer);
        check(offered.length > 0 && offered.every((o) => planLayers.every((l) => o.includes(l))),
          "the wizard offers every layer of the plan read in pages as a target", `${JSON.stringify(offered[0])} vs ${planLayers}`);
        await page.evaluate(() => { window.QV.mapFeatures = window.qvPaged.real; });
      }

      // Geometry: combining two zones that do not touch is refused on screen; the two halves of a
      // split zone preview as one zone of the whole's area, and applying it leaves one feature.
      const L1A = "5b0c4a8e-3f0d-4c61-9a51-0d1e6f2a7c01";
      const M2 = "5b0c4a8e-3f0d-4c61-9a51-0d1e6f2a7c03";
      const tick = async (uuids) => {
        await page.evaluate(() => { location.hash = "#/home"; });
        await page.evaluate(() => { location.hash = "#/geometrie"; });
        for (const u of uuids) await page.check(`#qv-geometrie-zone tr[data-uuid="${u}"] input`);
        await page.click("#qv-geometrie-previzualizeaza");
      };
      await tick([L1A, M2]);
      check((await page.locator('#qv-geometrie-rezultat [data-cod="E_INVALID"]').count()) === 1 && await page.locator("#qv-geometrie-aplica").isDisabled(),
        "a refused combine is named on screen and cannot be applied", await page.locator("#qv-geometrie-rezultat").textContent());
      const split = await call("geomApply", { kind: "splitByLine", features: [L1A], geometries: [{ type: "LineString", coordinates: [[0, 0], [0, 60]] }] });
      const halves = split.ok ? [...new Set([split.data.survivorUuid, ...split.data.createdFeatures].filter((u) => typeof u === "string"))] : [];
      check(halves.length === 2, "the demo's L1a zone splits in two", JSON.stringify(split).slice(0, 200));
      await tick(halves);
      const areas = await page.evaluate(() => [...document.querySelectorAll("#qv-geometrie-rezultat dd[data-arie]")].map((d) => Number(d.dataset.arie)));
      check(areas.length === 1 && Math.abs(areas[0] - 5980) < 1e-6, "the halves preview as one zone of the whole's area", JSON.stringify(areas));
      const previewDrawn = await until("the preview drawn", async () => (await page.locator('#qv-previzualizare[data-randat="true"]').count()) === 1 &&
        page.locator("#qv-previzualizare").getAttribute("data-entitati"), 5000).catch(() => null);
      check(previewDrawn === "1", "the preview's map draws the one resulting zone", String(previewDrawn));
      await shot("geometrie");
      const beforeApply = (await call("mapFeatures")).data.features.length;
      await page.click("#qv-geometrie-aplica");
      const afterApply = (await call("mapFeatures")).data.features.length;
      check((await page.locator("#qv-geometrie-rezultat .verde").count()) === 1 && afterApply === beforeApply - 1,
        "the applied combine leaves one feature where there were two", `${beforeApply} -> ${afterApply}`);

      // Setup lists the installed packs with the pinned one chosen; pinning, which this build does
      // not have yet, is said to be not available, never shown as the route's raw refusal.
      await page.evaluate(() => { location.hash = "#/wizard/setup"; });
      const packsShown = await page.evaluate(() => [...document.querySelectorAll("#qv-pachete tbody tr")].map((r) =>
        `${r.dataset.pachet}:${r.querySelector("input").checked}`));
      const packsListed = (await call("listRulepacks")).data.rulepacks.map((p) => `${p.rulepackId}:${p.rulepackId === info.data.rulepackId}`);
      check(JSON.stringify(packsShown) === JSON.stringify(packsListed), "Setup lists the installed packs, the pinned one chosen", packsShown.join(" "));
      const pinReply = await call("configureProject", { rulepackId: info.data.rulepackId });
      await page.click("#qv-fixeaza");
      const pinShown = pinReply.ok ? await page.locator("#qv-configurare-rezultat .verde").count()
        : pinReply.error.code === "E_UNAVAILABLE" ? await page.locator("#qv-configurare-rezultat #qv-fixare-indisponibila").count()
          : await page.locator(`#qv-configurare-rezultat [data-cod="${pinReply.error.code}"]`).count();
      check(pinShown === 1, "pinning shows the route's answer", JSON.stringify(pinReply));
      await shot("setup");

      // The theme switch: dark and light whatever the host says, then the host's own again; the
      // page's colours change with it.
      await page.evaluate(() => { location.hash = "#/home"; });
      const hostMode = (await call("getHostTheme")).data.mode;
      const looks = () => page.evaluate(() => [document.body.dataset.tema, getComputedStyle(document.body).backgroundColor]);
      await page.selectOption("#qv-tema", "dark");
      const dark = await looks();
      await shot("tema-intunecata");
      await page.selectOption("#qv-tema", "light");
      const light = await looks();
      await page.selectOption("#qv-tema", "auto");
      const host = await looks();
      check(dark[0] === "dark" && light[0] === "light" && dark[1] !== light[1] && host[0] === hostMode,
        "the theme switch turns the page dark and light, and back to the host's theme", JSON.stringify([dark, light, host, hostMode]));
      // The map follows a switch made while it is shown: the filled zones' outlines are drawn in the
      // page's text colour, light and dark.
      await page.evaluate(() => { location.hash = "#/harta"; });
      await mapLoaded();
      // Framed on the demo's plan (the imported square lies far from it).
      const demoBounds = map.data.features.map((f) => boundsOf(f.geometry)).reduce((a, b) =>
        [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])]);
      await page.evaluate(([minX, minY, maxX, maxY]) => window.QV.emit("zoomToBox", { minX, minY, maxX, maxY }), demoBounds);
      const outlines = async (mode) => {
        await page.selectOption("#qv-tema", mode);
        await until("the map drawn again", async () => page.evaluate(() => window.qvHarta.randat()), 5000).catch(() => null);
        const drawnNow = await drawing();
        return { text: await page.evaluate(() => getComputedStyle(document.body).color),
          strokes: [...new Set(filled.map((f) => drawnNow[f.properties.featureUuid]).filter(Boolean).map((d) => d.stroke))] };
      };
      const darkMap = await outlines("dark");
      await shot("harta-intunecata");
      const lightMap = await outlines("light");
      await shot("harta-luminoasa");
      await page.selectOption("#qv-tema", "auto");
      check(darkMap.strokes.length === 1 && lightMap.strokes.length === 1 && darkMap.strokes[0] === darkMap.text &&
        lightMap.strokes[0] === lightMap.text && darkMap.text !== lightMap.text, "the map's outlines follow the theme as it switches",
        JSON.stringify([darkMap, lightMap]));

      // The language switch: the navigation and the view speak Romanian, then English again.
      await page.selectOption("#qv-limba", "ro");
      const inRomanian = [await page.locator("#qv-nav a").first().textContent(), await page.evaluate(() => document.documentElement.lang)];
      await shot("limba-romana");
      await page.selectOption("#qv-limba", "en");
      const inEnglish = [await page.locator("#qv-nav a").first().textContent(), await page.evaluate(() => document.documentElement.lang)];
      check(inRomanian.join() === "Acasă,ro" && inEnglish.join() === "Home,en", "the language switch changes the page's texts",
        `${inRomanian} / ${inEnglish}`);

      // A box the add-on asks the map to frame: the page opens the map and frames that box.
      const box = { minX: minE, minY: minN, maxX: maxE, maxY: maxN };
      await page.evaluate((b) => window.QV.emit("zoomToBox", b), box);
      const framedBox = await until("the map framing the box", async () => frames(await framing(), [minE, minN, maxE, maxN]), 10000).catch(() => false);
      check(Boolean(framedBox), "the map frames the box the add-on asks for", `${await framing()} for ${JSON.stringify(box)}`);
      await shot("harta-cutie");

      // An operation that needs a line, asked without one, says so before any call.
      await page.evaluate(() => { location.hash = "#/geometrie"; });
      const offeredOps = await page.evaluate(() => [...document.querySelectorAll("#qv-geometrie-operatie option")].map((o) => o.value));
      check(["combine", "splitByLine", "subtractCorridor", "corridorFromAxis", "bandFromArea"].every((k) => offeredOps.includes(k)),
        "Geometry offers the zone operations of the routes", offeredOps.join(","));
      const widthShown = async (kind) => { await page.selectOption("#qv-geometrie-operatie", kind); return page.locator("#qv-geometrie-latime").isVisible(); };
      check(!(await widthShown("combine")) && (await widthShown("corridorFromAxis")), "the width field shows only for the operations that take one");
      await page.selectOption("#qv-geometrie-operatie", "splitByLine");
      await page.locator("#qv-geometrie-zone input[data-fel=zona]").first().check();
      await page.click("#qv-geometrie-previzualizeaza");
      const needLine = await page.locator("#qv-geometrie-rezultat .eroare").textContent().catch(() => "");
      check(/line/.test(needLine) && await page.locator("#qv-geometrie-aplica").isDisabled(), "a split without a line is refused on screen", needLine);

      // The surface window shows its route's view without the navigation.
      child.stdin.write("open-surface #/validare\n");
      const surface = await until("the surface window", async () => {
        const p = pagesOf(await state(ui)).filter((a) => a.includes("surface=window"));
        return p.length && p[0];
      });
      const second = await browser.newPage({ viewport: { width: 600, height: 500 }, locale: "en-US" });
      second.on("pageerror", (e) => errors.push(`page error: ${e.message}`));
      second.on("console", (m) => { if (m.type() === "error") errors.push(`console: ${m.text()}`); });
      await second.goto(origin + surface);
      await until("the surface's view", async () => (await second.locator("#qv-ruleaza").count()) > 0, 10000).catch(() => null);
      check((await second.locator("#qv-ruleaza").count()) === 1 && !(await second.locator("#qv-nav").isVisible()),
        "the surface window shows the Validation view without the navigation");
      // A page whose user chose no language speaks the add-on's (Romanian on a fresh data root),
      // whatever the browser's; the user's own choice stays on the page where it was made.
      const [english, romanian] = [await page.locator("#qv-nav a").first().textContent(), await second.locator("#qv-ruleaza").textContent()];
      check(english === "Home" && romanian === "Rulează validarea", "the page follows the add-on's language unless the user switched it",
        `${english} / ${romanian}`);
      await second.screenshot({ path: path.join(outDir, "app-surface.png") });

      // The add-on's language switch in the host's menus: a page opened afterwards speaks English.
      const shell = await browser.newPage({ viewport: { width: 1200, height: 800 } });
      await shell.goto(ui);
      const languageItem = shell.locator("#menus button", { hasText: "Interface in English" });
      await until("the add-on's menus", async () => (await languageItem.count()) === 1, 15000).catch(() => null);
      await languageItem.click();
      const alert = shell.locator(".dialog.alert");
      await until("the add-on's alert", async () => alert.isVisible(), 10000).catch(() => null);
      await alert.locator("button", { hasText: "OK" }).click().catch(() => null);
      const third = await browser.newPage({ viewport: { width: 600, height: 500 }, locale: "ro-RO" });
      third.on("pageerror", (e) => errors.push(`page error: ${e.message}`));
      await third.goto(origin + surface);
      await until("the surface's view", async () => (await third.locator("#qv-ruleaza").count()) > 0, 10000).catch(() => null);
      const followed = [await third.locator("#qv-ruleaza").textContent().catch(() => ""), await third.evaluate(() => document.body.dataset.limbaAddon)];
      check(followed.join() === "Run validation,en", "after the add-on switches to English, a new page speaks English", followed.join());
      await third.screenshot({ path: path.join(outDir, "app-surface-engleza.png") });

      // A run the add-on starts itself (the background check after an edit made elsewhere) reaches
      // the Validation view: its result replaces what was shown, and the view says when it ends.
      await page.evaluate(() => { location.hash = "#/validare"; });
      await until("the Validation view", async () => (await page.locator("#qv-ruleaza").count()) > 0, 10000).catch(() => null);
      await page.evaluate(() => { document.getElementById("qv-validare-zona").textContent = ""; });
      const edited = await call("setAttributes", { featureUuid: target.properties.featureUuid, attributes: { Data_aprob: "2026-03-16" } });
      const blockersOfCheck = async () => ((await call("getVerificarePeLoc")).data.randuri || []).filter((r) => r.alerta === "Blocker").length;
      const shownAfterRun = await until("the add-on's run on the page", async () => {
        const shown = await page.locator("#qv-rezultat-blocaje").textContent({ timeout: 500 }).catch(() => null);
        return shown !== null && !(await page.locator("#qv-validare-progres").isVisible()) && shown === String(await blockersOfCheck()) && shown;
      }, 30000).catch(() => null);
      check(edited.ok && shownAfterRun !== null, "a run the add-on started shows its result in the Validation view",
        `${JSON.stringify(edited).slice(0, 200)}; shown ${shownAfterRun}, check ${await blockersOfCheck()}, last event ${await page.evaluate(() => document.body.dataset.eveniment)}`);

      // A plan of more than one page of features (5,000 to a page): once every page has come the
      // view is framed on the whole plan, unless the add-on framed a box meanwhile, which later
      // pages leave alone.
      execFileSync("/usr/bin/python3", [path.join(here, "..", "fixtures", "import", "make-sources.py"), files, "5100", "3844"]);
      const many = path.join(files, "many3844.gpkg");
      const manyMapping = (await call("importInspect", { path: many })).data.mapping;
      for (const l of manyMapping.layers) if (l.source === "parcele") Object.assign(l, { action: "materialize", targetLayer: "ZFPropusa" });
      const manyRun = await call("importRun", { path: many, mappingSpec: manyMapping });
      const everything = (await call("mapFeatures")).data.features;
      const whole = everything.map((f) => boundsOf(f.geometry)).reduce((a, b) =>
        [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])]);
      check(manyRun.ok && everything.length > 5000, "the plan's features take two pages", `${everything.length} features; ${JSON.stringify(manyRun).slice(0, 200)}`);
      const loadMap = async () => {
        await page.evaluate(() => { location.hash = "#/home"; });
        await page.evaluate(() => { location.hash = "#/harta"; });
        return until("every page on the map", async () => (await page.locator('#qv-harta-incarcare[data-gata="true"]').count()) > 0 &&
          page.evaluate(() => window.qvHarta.randat() && window.qvHarta.numar()), 60000).catch(() => 0);
      };
      const drawnAll = await loadMap();
      const centre = (e) => [(e[0] + e[2]) / 2, (e[1] + e[3]) / 2];
      const [shownCentre, wholeCentre] = [centre(await framing()), centre(whole)];
      check(drawnAll === everything.length && Math.abs(shownCentre[0] - wholeCentre[0]) < 2 && Math.abs(shownCentre[1] - wholeCentre[1]) < 2,
        "page after page, the map draws every feature and ends framed on the whole plan", `${drawnAll} drawn; centre ${shownCentre} vs ${wholeCentre}`);
      await page.evaluate(() => { location.hash = "#/home"; });
      await page.evaluate(([minX, minY, maxX, maxY]) => window.QV.emit("zoomToBox", { minX, minY, maxX, maxY }), [minE, minN, maxE, maxN]);
      await until("every page on the map", async () => (await page.locator('#qv-harta-incarcare[data-gata="true"]').count()) > 0 &&
        page.evaluate(() => window.qvHarta.randat()), 60000).catch(() => null);
      check(frames(await framing(), [minE, minN, maxE, maxN]), "a box the add-on framed stays framed while later pages come",
        `${await framing()} for ${[minE, minN, maxE, maxN]}`);

      check(errors.length === 0, "the page logs no error", errors.join(" | "));
    } finally {
      await browser.close();
    }
  } finally {
    await stopHost(child);
  }
});
