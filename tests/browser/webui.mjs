// The user interface of quorvia-host in Debian's headless chromium, with the add-on loaded: the
// add-on's own menu or toolbar opens its main palette at a route, the page gets window.QV, a call
// answers the add-on's exact reply text, an event raised in the host reaches the page, a menu or
// toolbar button moves it to another route, and without ui/index.html the palette shows the
// fallback page. A build whose menus and toolbar open no palette fails; the checks after that go
// on with the palette as the Window menu opens it.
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

// What opens the add-on's main palette and moves it to another route, in the order tried: its
// menu items ("Atributele zonei", "Verifica planul") and its toolbar's route buttons (by icon).
const OPEN_ROUTE = "#/atribute";
const NEXT_ROUTE = "#/validare";
const OPENERS = [{ menuText: "Atributele zonei" }, { icon: "32423" }];
const MOVERS = [{ menuText: "Verifica planul" }, { icon: "32426" }];
const PROJECT_OPENED = 4;

async function choose(ui, menu) {
  const r = await fetch(ui + menu, { method: "POST", body: "" });
  return r.json();
}

// Does what a user does to reach `what`: picks the menu item or clicks the toolbar button; false
// when this build has neither.
async function trigger(ui, ways) {
  const s = await state(ui);
  for (const way of ways) {
    for (const m of s.menus) for (const it of m.items) {
      if (way.menuText && it.text.split("^")[0] === way.menuText) return (await choose(ui, `menu/${m.id}/${it.item}`)).ok;
    }
    for (const w of s.windows) for (const item of w.items) {
      if (way.icon && item.kind.endsWith("button") && item.value === way.icon && item.enabled && item.visible) {
        const r = await fetch(ui + "event", { method: "POST", body: JSON.stringify({ window: w.refId, item: item.id, kind: "click", value: "" }) });
        return (await r.json()).ok;
      }
    }
  }
  return false;
}

// What the page shows: the view of its route, its surface and theme, the last event it received.
const shown = (page) => page.evaluate(() => ({
  route: document.getElementById("qv-vedere").getAttribute("data-ruta"),
  surface: document.body.getAttribute("data-suprafata"),
  theme: document.body.getAttribute("data-tema"),
  event: document.body.getAttribute("data-eveniment"),
  payload: document.body.getAttribute("data-eveniment-date"),
}));

// The add-on's main palette opened from its own menu or toolbar: its page's address, or null when
// nothing there opens it.
async function openFromAddOn(ui) {
  if (!(await trigger(ui, OPENERS))) return null;
  const pages = await until("the palette's page", async () => pagesOf(await state(ui)).length && pagesOf(await state(ui)), 10000)
    .catch(() => null);
  return pages ? pages[0] : null;
}

async function withTheWebApplication(work, browser) {
  const { child, ui } = await startHost(hostProgram, addOnLibrary, path.join(work, "data"));
  try {
    const origin = new URL(ui).origin;
    const own = await openFromAddOn(ui);
    check(own !== null, "the add-on's menu or toolbar opens its main palette",
      `nothing of ${JSON.stringify(OPENERS)} is in this build's menus or toolbar`);
    const route = own ? OPEN_ROUTE : "#/home";
    const address = new URL(own || (await mainPaletteFromWindowMenu(browser, ui)), origin);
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

    // An event raised in the host for the add-on's palette.
    child.stdin.write(`project-event ${PROJECT_OPENED}\n`);
    const arrived = await until("the projectChanged event", async () => (await shown(page)).event === "projectChanged", 15000)
      .catch(() => false);
    check(arrived, "an event reaches QV.emit", (await shown(page)).event);
    check((await shown(page)).payload === "{}", "the event's payload arrives");

    if (check(await trigger(ui, MOVERS), "the add-on's menu or toolbar moves its palette to another route",
      `nothing of ${JSON.stringify(MOVERS)} is in this build's menus or toolbar`)) {
      const moved = await until("the hash navigation", async () => (await shown(page)).route === NEXT_ROUTE, 15000)
        .catch(() => false);
      check(moved, "the page follows the hash navigation", (await shown(page)).route);
    }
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
  // The add-on alone in a folder without ui/: the palette falls back to its built-in page (opened
  // from the Window menu when the add-on's own menu and toolbar cannot, which failed above).
  const bare = path.join(work, "bare");
  mkdirSync(bare, { recursive: true });
  const library = path.join(bare, path.basename(addOnLibrary));
  copyFileSync(addOnLibrary, library);
  const { child, ui } = await startHost(hostProgram, library, path.join(work, "data-bare"));
  try {
    const origin = new URL(ui).origin;
    const address = new URL((await openFromAddOn(ui)) || (await mainPaletteFromWindowMenu(browser, ui)), origin);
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
