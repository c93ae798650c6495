// What the browser tests share: checks and their tally, waiting, the tools a cross-check needs,
// playwright-core's chromium, and quorvia-host started on a data root and stopped as a user does.

import { spawn, execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { inflateSync } from "node:zlib";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

// A missing tool is a set-up fault: the test fails, naming it.
export function missing(what) {
  console.log(`FAIL: this cross-check needs ${what}, which is missing: run scripts/setup.sh`);
  process.exit(1);
}

export const which = (tool) => {
  try { execFileSync("sh", ["-c", `command -v ${tool}`]); return true; } catch { return false; }
};

// Each [tool, Debian package] must be on the path.
export function needTools(pairs) {
  for (const [tool, pkg] of pairs) if (!which(tool)) missing(`${tool} (Debian package ${pkg})`);
}

// Python 3 must import `modules` (one text, comma-separated); `packages` names them for the message.
export function needPython(modules, packages) {
  try { execFileSync("/usr/bin/python3", ["-c", `import ${modules}`]); } catch {
    missing(`python3 with ${modules} (Debian packages ${packages})`);
  }
}

// playwright-core's chromium driver, over Debian's chromium.
export function loadChromium() {
  const chromiumPath = process.env.QV_CHROMIUM || "/usr/bin/chromium";
  if (!existsSync(chromiumPath)) missing(`chromium at ${chromiumPath} (Debian package chromium)`);
  try {
    const { chromium } = createRequire(path.join(here, "package.json"))("playwright-core");
    return { chromium, chromiumPath };
  } catch {
    missing("playwright-core in tests/browser/node_modules (scripts/setup.sh runs npm ci there)");
  }
  return null;
}

export const failures = [];
export function check(condition, what, detail = "") {
  console.log(`${condition ? "ok" : "not ok"} - ${what}${condition || !detail ? "" : `: ${detail}`}`);
  if (!condition) failures.push(what);
  return condition;
}

// Runs a script's steps in a new temporary folder (`prefix` begins its name): a thrown error is
// one more failure, the folder is removed, the tally printed, and the process ends with 1 when
// anything failed.
export async function runInTempFolder(prefix, steps) {
  const work = mkdtempSync(path.join(tmpdir(), prefix));
  try {
    await steps(work);
  } catch (e) {
    console.log(`not ok - ${e.message}`);
    failures.push(e.message);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
  console.log(failures.length ? `${failures.length} failed` : "all passed");
  process.exit(failures.length ? 1 : 0);
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function until(what, probe, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const last = await probe();
    if (last) return last;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// What the host started last printed so far, on each stream.
export const hostOutput = { out: "", err: "" };

// How a program that drives quorvia-host has it quit without asking about unsaved changes
// (quorvia-host --help): every test starts it so, unless it tests that question.
export const kNoSavePrompt = "--no-save-prompt";

// Starts quorvia-host with the add-on and its test hooks on `dataRoot`; resolves with the process
// and the user interface's address. `savePrompt`: quitting asks about unsaved changes, as for a
// user; `env`: added to the host's environment.
export function startHost(hostProgram, addOnLibrary, dataRoot, { savePrompt = false, env = {} } = {}) {
  const child = spawn(hostProgram, savePrompt ? [] : [kNoSavePrompt], {
    env: { ...process.env, ...env, QV_ADDON_PATH: addOnLibrary, QV_DATA_ROOT: dataRoot, QV_HOST_TEST_HOOKS: "1" },
    stdio: ["pipe", "pipe", "pipe"],
  });
  child.stderr.on("data", (d) => { hostOutput.err += d; });
  const output = () => `${hostOutput.out}\n${hostOutput.err}`;
  // This start's own output: a host started before it printed its address too.
  const from = hostOutput.out.length;
  return new Promise((resolve, reject) => {
    let started = false;
    const timer = setTimeout(() => reject(new Error(`no user interface address; output:\n${output()}`)), 60000);
    const early = (code) => { clearTimeout(timer); reject(new Error(`quorvia-host exited (${code}):\n${output()}`)); };
    child.on("exit", early);
    child.stdout.on("data", (d) => {
      hostOutput.out += d;
      if (started) return;
      const m = /user interface: (http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\/)/.exec(hostOutput.out.slice(from));
      if (m) { started = true; clearTimeout(timer); child.off("exit", early); resolve({ child, ui: m[1] }); }
    });
  });
}

// Ends the host as a user does (SIGTERM) and waits until it is gone.
export async function stopHost(child) {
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

// The pages of the host's windows, from its state answer.
export function pagesOf(s) {
  const pages = [];
  const walk = (items) => items.forEach((i) => { if (i.page) pages.push(i.page); walk(i.children); });
  s.windows.forEach((w) => walk(w.items));
  return pages;
}

export const getJson = async (address) => (await fetch(address)).json();

// The project folder under the data root that holds a working store.
export function projectFolder(dataRoot) {
  const projects = path.join(dataRoot, "Quorvia", "projects");
  for (const d of readdirSync(projects))
    if (existsSync(path.join(projects, d, "work.gpkg"))) return path.join(projects, d);
  return null;
}

// One sqlite3 query's output, trimmed.
export const sql = (db, query) => execFileSync("sqlite3", [db, query], { encoding: "utf8" }).trim();

// The working store under the data root.
export function findStore(dataRoot) {
  const folder = projectFolder(dataRoot);
  return folder && path.join(folder, "work.gpkg");
}

// The host's state answer: its windows and their pages.
export async function state(ui) {
  return getJson(ui + "state");
}

// The JSON command interface's address, as the host started last printed it.
export function jsonCommandAddress() {
  const all = [...hostOutput.out.matchAll(/JSON commands: (http:\/\/127\.0\.0\.1:\d+\/)/g)];
  if (!all.length) throw new Error(`the host printed no JSON command address:\n${hostOutput.out}`);
  return all[all.length - 1][1];
}

// A command of the JSON command interface sent with curl, as a user's script does; answers its result.
export function jsonCommandWithCurl(address, command, parameters = {}) {
  const text = execFileSync("curl", ["-sS", "--max-time", "180", "-H", "Content-Type: application/json",
    "--data-binary", JSON.stringify({ command, parameters }), address], { encoding: "utf8" });
  const reply = JSON.parse(text);
  if (reply.succeeded !== true) throw new Error(`${command} over the JSON command interface: ${text}`);
  return reply.result;
}

// An add-on command of the "Quorvia" namespace sent with curl; answers the command's own reply
// (addOnCommandResponse).
export function addOnCommandWithCurl(address, name, parameters = {}) {
  return jsonCommandWithCurl(address, "API.ExecuteAddOnCommand",
    { addOnCommandId: { commandNamespace: "Quorvia", commandName: name }, addOnCommandParameters: parameters }).addOnCommandResponse;
}

// A user's event in a host window, through the shell's interface.
export async function fireEvent(ui, window, item, kind = "click", value = "") {
  const r = await fetch(ui + "event", { method: "POST", body: JSON.stringify({ window, item, kind, value }) });
  return r.json();
}

// The first item of a window's dump (children included) that `match` accepts.
export function findItem(win, match) {
  const walk = (items) => {
    for (const i of items) {
      if (match(i)) return i;
      const inner = walk(i.children || []);
      if (inner) return inner;
    }
    return null;
  };
  return walk(win.items);
}

// The demo plan named after a locality, as the planner does in the main palette's attribute
// editor: the palette opened with the host's test hook, then the page's own "setAttributes" call
// on the plan outline (the demo's one PlanSpatial zone), repeated until the outline is in the store.
export const kDemoPlanOutline = "5b0c4a8e-3f0d-4c61-9a51-0d1e6f2a7c04";
export async function nameDemoPlan(ui, child, attributes) {
  child.stdin.write("open-palette #/home\n");
  await until("the hook's answer", async () => hostOutput.out.includes("hook: open-palette #/home"));
  const pane = await until("the palette's page", async () => {
    for (const w of (await state(ui)).windows) {
      const item = findItem(w, (i) => Boolean(i.page));
      if (item) return { window: w.refId, item: item.id };
    }
    return null;
  });
  const call = async (name, arg) => {
    const r = await fetch(`${ui}pane/${pane.window}/${pane.item}/call/${name}`, { method: "POST", body: JSON.stringify(arg) });
    return JSON.parse(await r.text());
  };
  return until("the plan's locality", async () => {
    const r = await call("setAttributes", { featureUuid: kDemoPlanOutline, attributes });
    return r.ok === true && r;
  });
}

// Debian's chromium, headless, as the page tests run it.
export async function launchBrowser(chromium, chromiumPath) {
  return chromium.launch({ executablePath: chromiumPath, headless: true, args: ["--no-sandbox", "--headless=new"] });
}

// The main palette opened as a user does: the host's browser shell, its Window menu, "Atribute
// Quorvia"; resolves with the address of the page the host puts in the palette's frame.
export async function mainPaletteFromWindowMenu(browser, ui) {
  const shell = await browser.newPage({ viewport: { width: 1200, height: 800 } });
  try {
    await shell.goto(ui);
    const entry = shell.locator("#menu-window button", { hasText: "Atribute Quorvia" });
    await until("the Window menu's main palette", async () => {
      if (!(await entry.isVisible())) await shell.click("#menutitle-window");
      return entry.isVisible();
    }, 30000);
    await entry.click();
    return await until("the page the host opens in the palette", async () => shell.evaluate(() => {
      const frame = [...document.querySelectorAll("iframe")].find((f) => f.src && !f.src.includes("surface=window"));
      return frame ? frame.src : null;
    }), 30000);
  } finally {
    await shell.close();
  }
}

// The main palette opened from the Window menu (above); then its page opened in a page of its own
// at `viewport`, its errors collected. Resolves with that page, its error list, `call` (an add-on
// route asked over the page's own window.QV, its envelope parsed) and the page's address.
export async function openMainPalette(browser, ui, viewport) {
  const address = await mainPaletteFromWindowMenu(browser, ui);
  const page = await browser.newPage({ viewport, locale: "en-US" });
  const errors = [];
  page.on("pageerror", (e) => errors.push(`page error: ${e.message}`));
  page.on("console", (m) => { if (m.type() === "error") errors.push(`console: ${m.text()}`); });
  const call = async (name, arg = {}) => JSON.parse(await page.evaluate(([n, a]) => window.QV[n](a), [name, JSON.stringify(arg)]));
  await page.goto(address);
  await until("the home screen", async () => page.evaluate(() => {
    const v = document.getElementById("qv-vedere");
    return Boolean(v) && v.getAttribute("data-ruta") === "#/home";
  }));
  return { page, errors, call, address };
}

// A PNG as the browser's screenshot writes it (8 bits a sample, grey, RGB or RGBA, not
// interlaced), decoded with node's zlib; `rgb(x, y)` answers a pixel's [r, g, b].
export function decodePng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error("not a PNG");
  let at = 8, width = 0, height = 0, depth = 0, colour = 0, interlace = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString("latin1", at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") [width, height, depth, colour, interlace] = [body.readUInt32BE(0), body.readUInt32BE(4), body[8], body[9], body[12]];
    else if (type === "IDAT") data.push(body);
    else if (type === "IEND") break;
    at += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[colour];
  if (depth !== 8 || !channels || interlace) throw new Error(`a PNG of depth ${depth}, colour type ${colour}, interlace ${interlace}`);
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[y * stride + i - channels] : 0;
      const b = y ? out[(y - 1) * stride + i] : 0;
      const c = y && i >= channels ? out[(y - 1) * stride + i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + i] = v & 0xff;
    }
  }
  return {
    width, height,
    rgb(x, y) {
      const o = (Math.round(y) * width + Math.round(x)) * channels;
      return channels < 3 ? [out[o], out[o], out[o]] : [out[o], out[o + 1], out[o + 2]];
    },
  };
}

// "#rrggbb" (or "#rgb") as [r, g, b].
export function hexRgb(text) {
  const h = String(text).replace(/^#/, "");
  const full = h.length === 3 ? [...h].map((c) => c + c).join("") : h.slice(0, 6);
  return [0, 2, 4].map((i) => parseInt(full.slice(i, i + 2), 16));
}

export const sameColour = (a, b, tolerance = 6) => a.length === 3 && b.length === 3 && a.every((v, i) => Math.abs(v - b[i]) <= tolerance);

// The Window menu's entries as the page shows them, without the tick of an open palette.
export async function windowMenu(page) {
  if (!(await page.locator("#menu-window").isVisible())) await page.click("#menutitle-window");
  await until("the Window menu", async () => page.locator("#menu-window").isVisible());
  return (await page.locator("#menu-window button").allTextContents()).map((t) => t.replace(/^✓ /, ""));
}
// A palette chosen from the Window menu; answers the host's reply to its open request.
export async function chooseFromWindowMenu(page, title) {
  await windowMenu(page);
  const answered = page.waitForResponse((r) => /\/palette\/-?\d+\/open$/.test(r.url()));
  await page.locator("#menu-window button", { hasText: title }).first().click();
  return (await answered).json();
}
// A palette of the shell, by its title.
export const paletteIn = (page, title) => page.locator("aside section.win, section.win", { has: page.locator("h2", { hasText: title }) }).first();

// The host's folder chooser, once it opens: the user types `folder` in its path field and presses OK.
export async function chooseFolderInChooser(page, folder) {
  const chooser = page.locator("#chooser .dialog.chooser");
  await until("the host's folder chooser", async () => (await chooser.count()) === 1 && chooser.isVisible(), 30000);
  const field = chooser.locator(".pathrow input");
  await field.fill(folder);
  await field.press("Enter");
  await until("the chosen folder listed", async () => (await field.inputValue()) === folder);
  await chooser.locator(".buttons button", { hasText: "OK" }).click();
}

// The zone labels the shell draws (the zone number, a blank and the zone name), with each zone's fill.
export async function planLabels(ui) {
  const model = await getJson(ui + "plan/model");
  const out = [];
  for (const e of model.elements) {
    if (e.t !== "zone" && e.t !== "Zone") continue;
    const text = e.p.find((s) => s.k === "tx");
    const area = e.p.find((s) => s.k === "a" && s.f);
    if (text) out.push({ guid: e.g, label: text.s, code: text.s.split(" ")[0], fill: area ? String(area.f).toLowerCase() : null });
  }
  return out;
}

// "Predă cu derogare..." of the hand-over `palette`: the host's derogation dialog opened over the
// shell `page`, the reason and the author typed until the host's dialog holds them. Resolves with
// the dialog, whose own "Predă cu derogare" button the caller presses.
export async function fillDerogation(page, ui, palette) {
  const modal = page.locator("#modal section.win");
  await palette.locator("button", { hasText: "Predă cu derogare..." }).click();
  await until("the derogation dialog", async () => (await modal.count()) === 1 && modal.isVisible());
  await modal.locator("textarea").fill("Avizul ISU vine după termen.");
  const author = modal.locator("input").first();
  await author.fill("Ana Pop");
  await author.press("Tab");
  await until("the typed texts in the host's dialog", async () => {
    const dialog = (await state(ui)).windows.find((w) => w.type === "modal" && w.running);
    const values = dialog ? dialog.items.filter((i) => i.kind === "edit").map((i) => i.value) : [];
    return values.includes("Ana Pop") && values.some((v) => v.includes("Avizul ISU"));
  });
  return modal;
}
