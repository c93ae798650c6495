// The floor plan and the palettes in the host's window as a user meets them, in Debian's headless
// chromium against quorvia-host on its demo project with the add-on loaded: a click picks the
// smallest element under the pointer and further clicks there go through the larger ones; labels
// are readable at the full view; the zones wear the colours of the add-on's map; a palette is
// resized by its corner and keeps its size when closed and opened again; the page's navigation
// wraps in a narrow palette; the View menu's dark mode turns the page dark and back.
// Screenshots of each step go to the output folder.
//
// node plan-view.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed. A missing chromium or playwright-core is a set-up fault.

import { mkdirSync } from "node:fs";
import path from "node:path";

import {
  check, decodePng, failures, hexRgb, jsonCommandAddress, launchBrowser, loadChromium, runInTempFolder, sameColour,
  startHost, stopHost, until,
} from "./harness.mjs";

const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node plan-view.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
const { chromium, chromiumPath } = loadChromium();

let shot = 0;
async function screenshot(page, name) {
  shot += 1;
  await page.screenshot({ path: path.join(outDir, `plan-view-${String(shot).padStart(2, "0")}-${name}.png`) });
}

async function selectedInHost(json) {
  const r = await fetch(json, { method: "POST", body: JSON.stringify({ command: "API.GetSelectedElements", parameters: {} }) });
  const j = await r.json();
  if (!j.succeeded) throw new Error(`API.GetSelectedElements: ${JSON.stringify(j.error)}`);
  return j.result.elements.map((e) => e.elementId.guid);
}

// Where a model point is on the screen.
async function screenPoint(page, x, y) {
  const [sx, sy] = await page.evaluate(([mx, my]) => QVShell.view.toScreen(mx, my), [x, y]);
  const box = await page.locator("#plan").boundingBox();
  return [box.x + sx, box.y + sy];
}

// The elements of the page's mirror whose box holds a model point, smallest box first: what a
// click there goes through, worked out from the host's shapes, not from the shell's picking.
const elementsAt = (page, x, y) => page.evaluate(([px, py]) => [...QVShell.model.elements.values()]
  .filter((e) => e.b && e.b[0] <= px && px <= e.b[2] && e.b[1] <= py && py <= e.b[3])
  .map((e) => ({ g: e.g, t: e.t, area: (e.b[2] - e.b[0]) * (e.b[3] - e.b[1]) }))
  .sort((a, b) => a.area - b.area), [x, y]);

// Clicks at a model point once per element expected there, each time waiting for the host to hold
// the one expected.
async function clickThrough(page, json, x, y, expected, what) {
  const [sx, sy] = await screenPoint(page, x, y);
  for (let i = 0; i <= expected.length; ++i) {
    const want = expected[i % expected.length];
    await page.mouse.click(sx, sy);
    const got = await until(`${what}: click ${i + 1} picks the ${want.t}`, async () => {
      const s = await selectedInHost(json);
      return s.length === 1 && s[0] === want.g && s;
    }, 5000).catch(async () => selectedInHost(json));
    check(got.length === 1 && got[0] === want.g, `${what}: click ${i + 1} picks the ${want.t}`
      + (i === expected.length ? " again, round to the smallest" : ""), JSON.stringify(got));
  }
}

// Height in pixels of the dark marks (a text's letters) in a box of a screenshot.
function inkHeight(png, x0, y0, x1, y1) {
  let top = -1, bottom = -1;
  for (let y = Math.max(0, Math.round(y0)); y <= Math.min(png.height - 1, Math.round(y1)); ++y) {
    for (let x = Math.max(0, Math.round(x0)); x <= Math.min(png.width - 1, Math.round(x1)); ++x) {
      const [r, g, b] = png.rgb(x, y);
      if (r < 110 && g < 110 && b < 110) { if (top < 0) top = y; bottom = y; break; }
    }
  }
  return top < 0 ? 0 : bottom - top + 1;
}

// The main palette from the Window menu, and the frame of its page.
async function openPalette(shell) {
  const entry = shell.locator("#menu-window button", { hasText: "Atribute Quorvia" });
  await until("the Window menu's main palette", async () => {
    if (!(await entry.isVisible())) await shell.click("#menutitle-window");
    return entry.isVisible();
  }, 30000);
  await entry.click();
  const box = shell.locator("#windows .paneframe").first();
  await until("the palette's page box", async () => (await box.count()) > 0 && box.isVisible(), 30000);
  const frame = await until("the palette's page", async () => {
    const f = shell.frames().find((x) => x.url().includes("/pane/") && !x.url().includes("surface=window"));
    if (!f) return null;
    return (await f.evaluate(() => Boolean(document.getElementById("qv-vedere")?.getAttribute("data-ruta"))).catch(() => false)) && f;
  }, 30000);
  return { box, frame };
}

const background = (frame) => frame.evaluate(() => getComputedStyle(document.body).backgroundColor);

async function run(work) {
  const { child, ui } = await startHost(hostProgram, addOnLibrary, path.join(work, "data"));
  const json = jsonCommandAddress();
  const browser = await launchBrowser(chromium, chromiumPath);
  try {
    // No colour scheme of the browser's own: the page's scheme is the one the shell gives it.
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, colorScheme: null });
    const shell = await context.newPage();
    shell.on("pageerror", (e) => failures.push(`shell page error: ${e.message}`));
    await shell.goto(ui);
    await until("the plan", async () => Number(await shell.locator("#plan").getAttribute("data-drawn")) > 20);
    await shell.click("#fit");

    // Picking: in a parcel the parcel first, then the zone it lies in, then the plan's outline.
    const inParcel = (await elementsAt(shell, -55, 45)).filter((e) => e.t !== "Text");
    check(inParcel.map((e) => e.t).join() === "Hatch,Zone,Zone", "a parcel, its zone and the plan's outline lie at the spot",
      JSON.stringify(inParcel));
    await clickThrough(shell, json, -55, 45, inParcel, "in a parcel");
    await screenshot(shell, "picked-in-parcel");
    // On the street, where no parcel lies: the street's zone, not the plan's outline over it.
    const onStreet = await elementsAt(shell, -40, -5);
    check(onStreet.length === 2, "the street's zone and the plan's outline lie on the street", JSON.stringify(onStreet));
    await clickThrough(shell, json, -40, -5, onStreet, "on the street");
    // A click elsewhere starts again from the smallest.
    const [px, py] = await screenPoint(shell, -55, 45);
    await shell.mouse.click(px, py);
    await until("the parcel picked first again", async () => (await selectedInHost(json)).join() === inParcel[0].g, 5000)
      .then(() => check(true, "a click at another spot picks the smallest element there"))
      .catch(() => check(false, "a click at another spot picks the smallest element there"));
    await shell.keyboard.press("Escape");

    // Labels at the full view: a parcel's number is 12 pixel letters, its digits at least 7 pixels
    // tall (the plan's own text size would make them 4).
    await shell.click("#fit");
    await shell.mouse.move(5, 5);
    await until("a fresh picture", async () => shell.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(true)))));
    const full = decodePng(await shell.screenshot());
    const [lx, ly] = await screenPoint(shell, -50, 30);  // "IE 201341", left end of its base line
    const [edge] = await screenPoint(shell, -40, 30);      // the parcel's east side
    const height = inkHeight(full, lx, ly - 30, Math.min(lx + 50, edge - 3), ly + 6);
    check(height >= 7 && height <= 16, "a parcel's number is readable at the full view", `${height} px`);
    await screenshot(shell, "full-view");

    // The zones' fills are the map's colours: the add-on's symbol of each zone with a solid
    // official fill against the fill the floor plan draws for the zone of that code.
    const { box, frame } = await openPalette(shell);
    const map = JSON.parse(await frame.evaluate(() => window.QV.mapFeatures(JSON.stringify({ symbology: true, offset: 0, limit: 100 }))));
    const zoneFills = await shell.evaluate(() => [...QVShell.model.elements.values()].filter((e) => e.t === "Zone").map((e) => ({
      label: (e.p.find((p) => p.k === "tx") || {}).s || "", fill: (e.p.find((p) => p.k === "a") || {}).f || null,
    })));
    let compared = 0;
    for (const f of (map.data && map.data.features) || []) {
      const symbol = f.symbology;
      const code = f.properties.Cod_ZF;
      if (!symbol || symbol.stil !== "umplere" || !symbol.culoare || !code) continue;
      const zone = zoneFills.find((z) => z.label.startsWith(`${code} `));
      if (!zone) continue;
      compared += 1;
      check(zone.fill && sameColour(hexRgb(zone.fill), hexRgb(symbol.culoare), 1),
        `the floor plan fills ${code} with the map's colour`, `${zone.fill} against ${symbol.culoare}`);
    }
    check(compared >= 2, "the map's solid zones are on the floor plan", `${compared} compared`);
    // And on screen: the housing zone's yellow shows between the parcels.
    const planShot = decodePng(await shell.screenshot());
    const [hx, hy] = await screenPoint(shell, 0, 52.5);
    const housing = zoneFills.find((z) => z.label.startsWith("ZF11 "));
    check(housing && sameColour(planShot.rgb(hx, hy), hexRgb(housing.fill), 50), "the housing zone shows its yellow",
      `${planShot.rgb(hx, hy)} against ${housing && housing.fill}`);

    // Resize the palette by its corner; close it and open it again: it keeps its size.
    const before = await box.boundingBox();
    await shell.mouse.move(before.x + before.width - 3, before.y + before.height - 3);
    await shell.mouse.down();
    await shell.mouse.move(before.x + before.width + 60, before.y + before.height + 40, { steps: 6 });
    await shell.mouse.move(before.x + before.width + 117, before.y + before.height + 77, { steps: 6 });
    await shell.mouse.up();
    const resized = await box.boundingBox();
    check(Math.abs(resized.width - before.width - 120) <= 4 && Math.abs(resized.height - before.height - 80) <= 4,
      "the palette's corner resizes it", `${before.width}×${before.height} → ${resized.width}×${resized.height}`);
    await screenshot(shell, "palette-resized");
    const section = shell.locator("#windows section.win", { has: shell.locator(".paneframe") });
    await section.locator(".closebox").click();
    await until("the palette closed", async () => !(await section.isVisible()));
    check(true, "the palette's close box closes it");
    const again = await openPalette(shell);
    const reopened = await again.box.boundingBox();
    check(Math.abs(reopened.width - resized.width) <= 1 && Math.abs(reopened.height - resized.height) <= 1,
      "the palette opens again at the size it was given", `${reopened.width}×${reopened.height}`);
    // A new visit of the shell (the browser closed and opened) finds the size too.
    const second = await context.newPage();
    await second.goto(ui);
    const secondBox = second.locator("#windows .paneframe").first();
    await until("the palette in a new visit", async () => (await secondBox.count()) > 0 && secondBox.isVisible(), 30000);
    const kept = await secondBox.boundingBox();
    check(Math.abs(kept.width - resized.width) <= 1 && Math.abs(kept.height - resized.height) <= 1,
      "a new visit of the shell shows the palette at its size", `${kept.width}×${kept.height}`);
    await second.close();

    // A narrow palette: the navigation wraps, every tab whole inside the page.
    const narrow = await again.box.boundingBox();
    await shell.mouse.move(narrow.x + narrow.width - 3, narrow.y + narrow.height - 3);
    await shell.mouse.down();
    await shell.mouse.move(narrow.x + 240, narrow.y + narrow.height - 3, { steps: 8 });
    await shell.mouse.up();
    const small = await again.box.boundingBox();
    check(small.width <= 250, "the palette narrows", `${small.width} px`);
    const tabs = await until("the navigation laid out", async () => {
      const t = await again.frame.evaluate(() => {
        const width = document.documentElement.clientWidth;
        return { width, links: [...document.querySelectorAll("#qv-nav a")].map((a) => {
          const r = a.getBoundingClientRect();
          return { text: a.textContent, left: r.left, right: r.right, top: r.top };
        }) };
      });
      return t.width <= 250 && t;
    });
    const cut = tabs.links.filter((l) => l.left < 0 || l.right > tabs.width + 0.5);
    check(tabs.links.length >= 5 && cut.length === 0, "no tab of the navigation is cut off", JSON.stringify(cut));
    check(new Set(tabs.links.map((l) => Math.round(l.top))).size > 1, "the navigation wraps onto more rows");
    await screenshot(shell, "palette-narrow");

    // Dark mode from the View menu: the page's colours follow the host's, and come back.
    const frame2 = again.frame;
    const light = await background(frame2);
    check(light === "rgb(255, 255, 255)", "the page is light with the host", light);
    await shell.click("#menutitle-view");
    await shell.click("#cmd-dark");
    const dark = await until("the page dark", async () => { const b = await background(frame2); return b !== light && b; }, 10000)
      .catch(() => light);
    check(dark === "rgb(30, 34, 40)", "the page goes dark with the host", dark);
    check(await shell.evaluate(() => document.body.classList.contains("dark")), "the shell shows its dark mode");
    check((await shell.locator("#cmd-dark").textContent()).startsWith("✓"), "the View menu ticks dark mode");
    const route = JSON.parse(await frame2.evaluate(() => window.QV.getHostTheme("{}")));
    check(route.ok && route.data && route.data.mode === "light", "the host theme route keeps its answer", JSON.stringify(route));
    await screenshot(shell, "dark");
    await shell.click("#menutitle-view");
    await shell.click("#cmd-dark");
    const back = await until("the page light again", async () => { const b = await background(frame2); return b === light && b; }, 10000)
      .catch(async () => background(frame2));
    check(back === light, "the page comes back to light with the host", back);
    await screenshot(shell, "light-again");
  } finally {
    await browser.close();
    await stopHost(child);
  }
}

mkdirSync(outDir, { recursive: true });
await runInTempFolder("qv-plan-view-", run);
