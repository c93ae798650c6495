// What the browser tests share: checks and their tally, waiting, the tools a cross-check needs,
// playwright-core's chromium, and quorvia-host started on a data root and stopped as a user does.

import { spawn, execFileSync } from "node:child_process";
import { existsSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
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

// What the host printed so far, on each stream.
export const hostOutput = { out: "", err: "" };

// Starts quorvia-host with the add-on and its test hooks on `dataRoot`; resolves with the process
// and the user interface's address.
export function startHost(hostProgram, addOnLibrary, dataRoot) {
  const child = spawn(hostProgram, [], {
    env: { ...process.env, QV_ADDON_PATH: addOnLibrary, QV_DATA_ROOT: dataRoot, QV_HOST_TEST_HOOKS: "1" },
    stdio: ["pipe", "pipe", "pipe"],
  });
  child.stderr.on("data", (d) => { hostOutput.err += d; });
  const output = () => `${hostOutput.out}\n${hostOutput.err}`;
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no user interface address; output:\n${output()}`)), 60000);
    child.on("exit", (code) => { clearTimeout(timer); reject(new Error(`quorvia-host exited (${code}):\n${output()}`)); });
    child.stdout.on("data", (d) => {
      hostOutput.out += d;
      const m = /user interface: (http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\/)/.exec(hostOutput.out);
      if (m) { clearTimeout(timer); child.removeAllListeners("exit"); resolve({ child, ui: m[1] }); }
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
    try { process.kill(child.pid, 0); } catch { return; }
    await sleep(100);
  }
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

// The JSON command interface's address, as the host printed it.
export function jsonCommandAddress() {
  const m = /JSON commands: (http:\/\/127\.0\.0\.1:\d+\/)/.exec(hostOutput.out);
  if (!m) throw new Error(`the host printed no JSON command address:\n${hostOutput.out}`);
  return m[1];
}

// An add-on command of the "Quorvia" namespace sent with curl, as a user's script does; answers the
// command's own reply (addOnCommandResponse).
export function addOnCommandWithCurl(address, name, parameters = {}) {
  const request = { command: "API.ExecuteAddOnCommand",
    parameters: { addOnCommandId: { commandNamespace: "Quorvia", commandName: name }, addOnCommandParameters: parameters } };
  const text = execFileSync("curl", ["-sS", "--max-time", "180", "-H", "Content-Type: application/json",
    "--data-binary", JSON.stringify(request), address], { encoding: "utf8" });
  const reply = JSON.parse(text);
  if (reply.succeeded !== true) throw new Error(`${name} over the JSON command interface: ${text}`);
  return reply.result.addOnCommandResponse;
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
