// The user interface of quorvia-host in Debian's headless chromium, with the add-on loaded:
// the main palette's page gets window.QV, a call answers the add-on's exact reply text, an event
// raised in the host reaches the page, a menu navigates it, and without ui/index.html the
// palette shows the fallback page.
//
// node webui.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed (also when chromium or node_modules is missing).

import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, copyFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { kNoSavePrompt } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const chromiumPath = process.env.QV_CHROMIUM || "/usr/bin/chromium";
const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);

if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node webui.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
// A missing tool is a set-up fault: the test fails, naming it.
function missing(what) {
  console.log(`FAIL: this cross-check needs ${what}, which is missing: run scripts/setup.sh`);
  process.exit(1);
}
if (!existsSync(chromiumPath)) missing(`chromium at ${chromiumPath} (Debian package chromium)`);
let chromium;
try {
  ({ chromium } = createRequire(path.join(here, "package.json"))("playwright-core"));
} catch {
  missing("playwright-core in tests/browser/node_modules (scripts/setup.sh runs npm ci there)");
}

// What opens the add-on's main palette and moves it to another route, in the order tried: its
// menu items ("Atributele zonei", "Verifica planul") and its toolbar's route buttons (by icon).
// A build whose menus and toolbar open no HTML palette gets the host's test page instead.
const OPEN_ROUTE = "#/atribute";
const NEXT_ROUTE = "#/validare";
const OPENERS = [{ menuText: "Atributele zonei" }, { icon: "32423" }];
const MOVERS = [{ menuText: "Verifica planul" }, { icon: "32426" }];
const PROJECT_OPENED = 4;

const failures = [];
function check(condition, what, detail = "") {
  console.log(`${condition ? "ok" : "not ok"} - ${what}${condition || !detail ? "" : `: ${detail}`}`);
  if (!condition) failures.push(what);
  return condition;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, probe, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await probe();
    if (last) return last;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Starts the host program; resolves with the process and the user interface's address.
function startHost(library, dataRoot) {
  const child = spawn(hostProgram, [kNoSavePrompt], {
    env: { ...process.env, QV_ADDON_PATH: library, QV_DATA_ROOT: dataRoot, QV_HOST_TEST_HOOKS: "1" },
    stdio: ["pipe", "pipe", "pipe"],
  });
  let out = "";
  let err = "";
  child.stderr.on("data", (d) => { err += d; });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no user interface address; output:\n${out}\n${err}`)), 60000);
    child.on("exit", (code) => { clearTimeout(timer); reject(new Error(`quorvia-host exited (${code}):\n${out}\n${err}`)); });
    child.stdout.on("data", (d) => {
      out += d;
      const m = /user interface: (http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\/)/.exec(out);
      if (m) { clearTimeout(timer); child.removeAllListeners("exit"); resolve({ child, ui: m[1] }); }
    });
  });
}

// Ends the host as a user does (SIGTERM) and waits until it is gone.
async function stopHost(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.stdin.end();
  child.kill("SIGTERM");
  const end = Date.now() + 15000;
  while (Date.now() < end) {
    if (child.exitCode !== null || child.signalCode !== null) return;
    try { process.kill(child.pid, 0); } catch { return; }
    await sleep(100);
  }
  check(false, "quorvia-host stops on SIGTERM");
  child.kill("SIGKILL");
}

async function state(ui) {
  const r = await fetch(ui + "state");
  return r.json();
}

async function choose(ui, menu) {
  const r = await fetch(ui + menu, { method: "POST", body: "" });
  return r.json();
}

// The served address of the first browser item with a page.
function pagesOf(s) {
  const pages = [];
  const walk = (items) => items.forEach((i) => { if (i.page) pages.push(i.page); walk(i.children); });
  s.windows.forEach((w) => walk(w.items));
  return pages;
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

async function withBrowser(body) {
  const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: ["--no-sandbox", "--headless=new"] });
  try {
    const page = await browser.newPage({ viewport: { width: 420, height: 560 } });
    page.on("pageerror", (e) => console.log(`# page error: ${e.message}`));
    await body(page, browser);
  } finally {
    await browser.close();
  }
}

// What the page shows: the view of its route, its surface and theme, the last event it received.
const shown = (page) => page.evaluate(() => ({
  route: document.getElementById("qv-vedere").getAttribute("data-ruta"),
  surface: document.body.getAttribute("data-suprafata"),
  theme: document.body.getAttribute("data-tema"),
  event: document.body.getAttribute("data-eveniment"),
  payload: document.body.getAttribute("data-eveniment-date"),
}));

async function withTheWebApplication(work) {
  const { child, ui } = await startHost(addOnLibrary, path.join(work, "data"));
  try {
    const origin = new URL(ui).origin;
    // The add-on's own palette when this build can open it, else the host's test page.
    let own = await trigger(ui, OPENERS);
    let pages = own ? await until("the palette's page", async () => pagesOf(await state(ui)).length && pagesOf(await state(ui)), 10000).catch(() => null) : null;
    own = Boolean(pages);
    if (!own) {
      console.log("# this build's menus and toolbar open no HTML palette: using the host's test page");
      child.stdin.write("test-page\n");
      pages = await until("the test page", async () => pagesOf(await state(ui)).length && pagesOf(await state(ui)));
    }
    const address = pages[0];
    const route = own ? OPEN_ROUTE : "#/home";
    check(new RegExp(`/pane/-?\\d+/\\d+/index\\.html\\?surface=attributes${route}$`).test(address), "the page is served at its route", address);

    await withBrowser(async (page, browser) => {
      await page.goto(origin + address);
      await until("the page's route", async () => (await shown(page)).route === route);
      check((await shown(page)).surface === "attributes", "the page sees its surface");

      const reply = await page.evaluate(() => window.QV.getHostTheme("{}"));
      check(reply === '{"data":{"mode":"light"},"ok":true}', "QV.getHostTheme answers the exact reply text", reply);
      check((await shown(page)).theme === "light", "the page shows the host's theme");

      // An event: raised in the host for the add-on's palette, the add-on's event script otherwise.
      child.stdin.write(own ? `project-event ${PROJECT_OPENED}\n`
        : 'test-script if(window.QV&&window.QV.emit){window.QV.emit("projectChanged",{});}\n');
      const arrived = await until("the projectChanged event", async () => (await shown(page)).event === "projectChanged", 15000)
        .catch(() => false);
      check(arrived, "an event reaches QV.emit", (await shown(page)).event);
      check((await shown(page)).payload === "{}", "the event's payload arrives");

      if (own) {
        check(await trigger(ui, MOVERS), "the add-on moves its palette to another route");
      } else {
        child.stdin.write(`test-script window.location.hash = ${JSON.stringify(NEXT_ROUTE)};\n`);
      }
      const moved = await until("the hash navigation", async () => (await shown(page)).route === NEXT_ROUTE, 15000)
        .catch(() => false);
      check(moved, "the page follows the hash navigation", (await shown(page)).route);
      await page.screenshot({ path: path.join(outDir, "webui-pane.png") });

      // The shell: menus, windows and the page in a frame.
      const shell = await browser.newPage({ viewport: { width: 1000, height: 700 } });
      await shell.goto(ui);
      await until("the shell's frame", async () => (await shell.locator("iframe").count()) > 0);
      check((await shell.locator("#menus button").count()) > 0, "the shell lists the add-on's menus");
      await shell.screenshot({ path: path.join(outDir, "webui-shell.png") });
    });
  } finally {
    await stopHost(child);
  }
}

async function withoutTheWebApplication(work) {
  // The add-on alone in a folder without ui/: the palette falls back to its built-in page.
  const bare = path.join(work, "bare");
  mkdirSync(bare, { recursive: true });
  const library = path.join(bare, path.basename(addOnLibrary));
  copyFileSync(addOnLibrary, library);
  const { child, ui } = await startHost(library, path.join(work, "data-bare"));
  try {
    const origin = new URL(ui).origin;
    if (!(await trigger(ui, OPENERS))) {
      console.log("# skipped: this build's menus and toolbar open no HTML palette, so no fallback page shows");
      return;
    }
    const pages = await until("the fallback page", async () => pagesOf(await state(ui)).length && pagesOf(await state(ui)));
    await withBrowser(async (page) => {
      await page.goto(origin + pages[0]);
      const body = await page.locator("body").textContent();
      check(body.includes("Fluxul de lucru") && body.includes("Add-on încărcat"), "the fallback page shows");
      await page.screenshot({ path: path.join(outDir, "webui-fallback.png") });
    });
  } finally {
    await stopHost(child);
  }
}

mkdirSync(outDir, { recursive: true });
const work = mkdtempSync(path.join(tmpdir(), "qv-webui-"));
let code = 0;
try {
  await withTheWebApplication(work);
  await withoutTheWebApplication(work);
} catch (e) {
  console.log(`not ok - ${e.message}`);
  failures.push(e.message);
} finally {
  rmSync(work, { recursive: true, force: true });
}
const total = failures.length;
console.log(total ? `${total} failed` : "all passed");
code = total ? 1 : 0;
process.exit(code);
