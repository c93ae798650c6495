// The shell's drawing speed, run by hand (not a test):
//   node bench/hostweb/shell-draw.mjs BUILD_DIR
// 1. First draw: from the page's start to the first picture of a project of 50,000 zones, against
//    one of 1,000 in the same browser (the ratio is the figure to watch; the plan is culled to
//    the view, and a fitted view of 50,000 zones draws most of them as specks).
// 2. Edit to picture: from an edit sent to the host by another client (POST plan/move, as another
//    browser tab would) to the shell's first picture that shows it, through the event stream.
//    The JSON command interface has no edit command of its own (nor does the add-on register
//    one), so the edit comes through the browser interface.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const build = path.resolve(process.argv[2] || "build");
const { chromium } = createRequire(path.join(here, "..", "..", "tests", "browser", "package.json"))("playwright-core");
const work = mkdtempSync(path.join(tmpdir(), "qv-shell-bench-"));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function start(project) {
  const child = spawn(path.join(build, "host", "app", "quorvia-host"), ["--no-save-prompt", project], {
    env: { ...process.env, QV_DATA_ROOT: path.join(work, "data"), QV_ADDON_PATH: path.join(build, "src", "addon", "libquorvia.so") },
    stdio: ["ignore", "pipe", "inherit"],
  });
  let out = "";
  child.stdout.on("data", (d) => { out += d; });
  return new Promise((resolve, reject) => {
    const t = setInterval(() => {
      const m = /user interface: (\S+)/.exec(out);
      if (m) { clearInterval(t); resolve({ child, ui: m[1] }); }
      if (child.exitCode !== null) { clearInterval(t); reject(new Error(out)); }
    }, 50);
  });
}

async function firstDraw(browser, count) {
  const file = path.join(work, `zones-${count}.qvp`);
  execFileSync(path.join(build, "bench", "hostweb", "qv_make_plan_project"), [String(count), file]);
  const host = await start(file);
  const page = await browser.newPage();
  const runs = [];
  for (let i = 0; i < 3; ++i) {
    const t0 = Date.now();
    await page.goto(host.ui);
    await page.waitForFunction((n) => QVShell.model.elements.size === n && Number(document.getElementById("plan").dataset.frames) > 0,
                                count, { timeout: 120000, polling: 10 });
    runs.push(Date.now() - t0);
  }
  // Edit to picture, five times.
  const edits = [];
  for (let i = 0; i < 5; ++i) {
    edits.push(await page.evaluate(async () => {
      const g = QVShell.model.ordered()[0].g;
      await QVShell.postJson("plan/select", { guids: [g], add: false });
      await new Promise((r) => setTimeout(r, 300));
      const canvas = document.getElementById("plan");
      const revision = Number(canvas.dataset.revision);
      const t0 = performance.now();
      fetch(QVShell.base + "plan/move", { method: "POST", body: JSON.stringify({ dx: 0.5, dy: 0 }) });
      while (Number(canvas.dataset.revision) === revision) await new Promise((r) => requestAnimationFrame(r));
      return performance.now() - t0;
    }));
  }
  await page.close();
  host.child.kill("SIGTERM");
  await sleep(500);
  const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
  return { count, firstDraw: median(runs), edit: median(edits) };
}

const browser = await chromium.launchPersistentContext(path.join(work, "profile"), {
  executablePath: process.env.QV_CHROMIUM || "/usr/bin/chromium", headless: true, viewport: { width: 1400, height: 900 },
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run"] });
try {
  const small = await firstDraw(browser, 1000);
  const large = await firstDraw(browser, 50000);
  for (const r of [small, large])
    console.log(`${String(r.count).padStart(6)} zones: first draw ${r.firstDraw} ms, edit to picture ${r.edit.toFixed(0)} ms (medians)`);
  console.log(`first draw ratio 50,000 / 1,000: ${(large.firstDraw / small.firstDraw).toFixed(1)}`);
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
