// The user interface of quorvia-host in Debian's headless chromium, with the add-on loaded: the
// host's Window menu opens the add-on's main palette (this build's menus and toolbar list no
// route of it; the menu handler's route actions are checked in the add-on's own tests), the page
// gets window.QV, a call answers the add-on's exact reply text, an event raised in the host
// reaches the page, a click in the page's navigation moves it to another route, and without
// ui/index.html the palette shows the fallback page.
//
// node webui.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed (also when chromium or node_modules is missing).

import { copyFileSync, mkdirSync } from "node:fs";
import path from "node:path";

import { check, launchBrowser, loadChromium, mainPaletteFromWindowMenu, pagesOf, runInTempFolder, startHost, state,
  stopHost, until } from "./harness.mjs";

const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node webui.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
const { chromium, chromiumPath } = loadChromium();

const OPEN_ROUTE = "#/home";
const NEXT_ROUTE = "#/validare";
const PROJECT_OPENED = 4;

// What the page shows: the view of its route, its surface and theme, the last event it received.
const shown = (page) => page.evaluate(() => ({
  route: document.getElementById("qv-vedere").getAttribute("data-ruta"),
  surface: document.body.getAttribute("data-suprafata"),
  theme: document.body.getAttribute("data-tema"),
  event: document.body.getAttribute("data-eveniment"),
  payload: document.body.getAttribute("data-eveniment-date"),
}));

async function withTheWebApplication(work, browser) {
  const { child, ui } = await startHost(hostProgram, addOnLibrary, path.join(work, "data"));
  try {
    const origin = new URL(ui).origin;
    const route = OPEN_ROUTE;
    const address = new URL(await mainPaletteFromWindowMenu(browser, ui), origin);
    check(new RegExp(`/pane/-?\\d+/\\d+/index\\.html\\?surface=attributes${route}$`).test(address.pathname + address.search + address.hash),
      "the page is served at its route", address.href);

    const page = await browser.newPage({ viewport: { width: 420, height: 560 } });
    page.on("pageerror", (e) => console.log(`# page error: ${e.message}`));
    await page.goto(address.href);
    await until("the page's route", async () => (await shown(page)).route === route);
    check((await shown(page)).surface === "attributes", "the page sees its surface");

    const reply = await page.evaluate(() => window.QV.getHostTheme("{}"));
    check(reply === '{"data":{"mode":"light"},"ok":true}', "QV.getHostTheme answers the exact reply text", reply);
    check((await shown(page)).theme === "light", "the page shows the host's theme");

    // An event raised in the host for the add-on's palette. Every event the page shows is kept
    // (others, such as a background check's end, may come right after it).
    await page.evaluate(() => {
      window.qvSeen = [];
      // Several events may be shown within one task: the value each setting left is the old value
      // of the next record of its attribute, the last one the attribute's value now.
      new MutationObserver((records) => {
        const after = (name) => {
          const list = records.filter((r) => r.attributeName === name);
          return list.map((r, i) => (i + 1 < list.length ? list[i + 1].oldValue : document.body.getAttribute(name)));
        };
        const events = after("data-eveniment");
        const payloads = after("data-eveniment-date");
        events.forEach((event, i) => window.qvSeen.push({ event, payload: payloads[i] ?? null }));
      }).observe(document.body, { attributes: true, attributeOldValue: true, attributeFilter: ["data-eveniment", "data-eveniment-date"] });
    });
    child.stdin.write(`project-event ${PROJECT_OPENED}\n`);
    const seen = () => page.evaluate(() => window.qvSeen);
    const arrived = await until("the projectChanged event", async () => (await seen()).find((e) => e.event === "projectChanged"), 15000)
      .catch(() => null);
    check(Boolean(arrived), "an event reaches QV.emit", JSON.stringify(await seen()));
    check(Boolean(arrived) && arrived.payload === "{}", "the event's payload arrives", arrived && arrived.payload);

    await page.click(`#qv-nav a[data-ruta="${NEXT_ROUTE}"]`);
    const moved = await until("the hash navigation", async () => (await shown(page)).route === NEXT_ROUTE, 15000)
      .catch(() => false);
    check(moved, "a click in the page's navigation moves it to another route", (await shown(page)).route);
    await page.screenshot({ path: path.join(outDir, "webui-pane.png") });

    // The shell: menus, windows and the page in a frame.
    const shell = await browser.newPage({ viewport: { width: 1000, height: 700 } });
    await shell.goto(ui);
    await until("the shell's frame", async () => (await shell.locator("iframe").count()) > 0);
    check((await shell.locator("#menus button").count()) > 0, "the shell lists the add-on's menus");
    await shell.screenshot({ path: path.join(outDir, "webui-shell.png") });
    await Promise.all([page.close(), shell.close()]);
  } finally {
    await stopHost(child);
  }
}

async function withoutTheWebApplication(work, browser) {
  // The add-on alone in a folder without ui/: the palette, opened from the Window menu, falls back
  // to its built-in page.
  const bare = path.join(work, "bare");
  mkdirSync(bare, { recursive: true });
  const library = path.join(bare, path.basename(addOnLibrary));
  copyFileSync(addOnLibrary, library);
  const { child, ui } = await startHost(hostProgram, library, path.join(work, "data-bare"));
  try {
    const origin = new URL(ui).origin;
    const address = new URL(await mainPaletteFromWindowMenu(browser, ui), origin);
    const page = await browser.newPage({ viewport: { width: 420, height: 560 } });
    await page.goto(address.href);
    const body = await page.locator("body").textContent();
    check(body.includes("Fluxul de lucru") && body.includes("Add-on încărcat"), "the fallback page shows", body.slice(0, 200));
    await page.screenshot({ path: path.join(outDir, "webui-fallback.png") });
    await page.close();
  } finally {
    await stopHost(child);
  }
}

mkdirSync(outDir, { recursive: true });
await runInTempFolder("qv-webui-", async (work) => {
  const browser = await launchBrowser(chromium, chromiumPath);
  try {
    await withTheWebApplication(work, browser);
    await withoutTheWebApplication(work, browser);
  } finally {
    await browser.close();
  }
});
