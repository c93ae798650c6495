// Quitting quorvia-host from its browser shell with unsaved changes, in Debian's headless
// chromium, on the demo project of a fresh data root: a zone drawn with the zone tool marks the
// title unsaved; File > Quit asks "Salvezi modificările?" with "Salvează", "Nu salva" and
// "Renunță". "Renunță" keeps the host; "Nu salva" ends it, and the next start shows the project as
// last saved; "Salvează" ends it too, and the next start shows the zone. Every start meets the one
// working store of the demo. Screenshots of the question go to the output folder.
//
// node quit.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed (also when chromium or a tool it needs is missing).

import { existsSync, mkdirSync, readdirSync } from "node:fs";
import path from "node:path";

import { check, hostOutput, launchBrowser, loadChromium, runInTempFolder, startHost, stopHost, until } from "./harness.mjs";

const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node quit.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
const { chromium, chromiumPath } = loadChromium();

// The street of the demo, where no parcel lies: the zone drawn there.
const kDrawn = [[10, -8], [40, -8], [40, 5], [10, 5]];

mkdirSync(outDir, { recursive: true });
await runInTempFolder("qv-quit-", async (work) => {
  const dataRoot = path.join(work, "data");
  const projects = path.join(dataRoot, "Quorvia", "projects");
  const projectFolders = () => (existsSync(projects) ? readdirSync(projects) : []);
  const browser = await launchBrowser(chromium, chromiumPath);
  let host = null;

  // A start as a user makes it (quitting asks); resolves once the shell shows the whole plan.
  async function start() {
    host = await startHost(hostProgram, addOnLibrary, dataRoot, { savePrompt: true });
    host.child.on("exit", (code, signal) => { host.ended = { code, signal }; });
    const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
    page.on("pageerror", (e) => check(false, "the shell runs without page errors", e.message));
    await page.goto(host.ui);
    const model = await (await fetch(host.ui + "plan/model")).json();
    await until("the plan in the page", async () => page.evaluate((n) => QVShell.model.elements.size === n, model.elements.length));
    return { page, count: model.elements.length };
  }
  const unsaved = async (page) => /^• /.test(await page.title());
  async function drawZone(page) {
    await page.click("button[data-tool=zone]");
    for (const [x, y] of kDrawn) {
      const [sx, sy] = await page.evaluate(([mx, my]) => QVShell.view.toScreen(mx, my), [x, y]);
      const box = await page.locator("#plan").boundingBox();
      await page.mouse.click(box.x + sx, box.y + sy);
    }
    await page.keyboard.press("Enter");
    await until("the unsaved mark", () => unsaved(page));
  }
  const prompt = (page) => page.locator("#quit-prompt");
  async function quitAndAnswer(page, button, shot) {
    await page.click("[data-menu=file]");
    await page.click("#cmd-quit");
    await until("the question", async () => (await prompt(page).count()) === 1 && prompt(page).isVisible());
    if (shot) await page.screenshot({ path: path.join(outDir, `quit-${shot}.png`) });
    await prompt(page).locator("button", { hasText: button }).click();
  }

  try {
    // Nothing unsaved after the first start: the demo was saved with the add-on's identity.
    let { page, count } = await start();
    const original = count;
    const originalKeys = await page.evaluate(() => [...QVShell.model.elements.keys()]);
    check(!(await unsaved(page)), "the demo has no unsaved changes once it is set up", await page.title());
    await until("the demo's working store", async () => projectFolders().length > 0);
    check(projectFolders().length === 1, "the demo has one working store", projectFolders().join());

    // "Renunță": the question goes, the host runs on with the zone.
    await drawZone(page);
    await quitAndAnswer(page, "Renunță", "cancel");
    await until("the question closed", async () => (await prompt(page).count()) === 0);
    check((await (await fetch(host.ui + "plan/model")).json()).elements.length === original + 1,
      "after Renunță the host runs on with the zone");
    check(host.child.exitCode === null && (await unsaved(page)), "the host still runs, the change still unsaved");

    // The question as the user sees it, then "Nu salva".
    await page.click("[data-menu=file]");
    await page.click("#cmd-quit");
    await until("the question again", async () => (await prompt(page).count()) === 1);
    const shown = await page.evaluate(() => {
      const d = document.getElementById("quit-prompt");
      return { heading: d.querySelector("h2").textContent, text: d.querySelector(".body").textContent,
        buttons: [...d.querySelectorAll("button")].map((b) => b.textContent) };
    });
    check(shown.heading === "Salvezi modificările?", "the question's heading", shown.heading);
    check(shown.text.includes("„demo”") && shown.text.includes("nesalvate"), "the question names the project", shown.text);
    check(JSON.stringify(shown.buttons) === JSON.stringify(["Salvează", "Nu salva", "Renunță"]), "Save, Don't save, Cancel",
      JSON.stringify(shown.buttons));
    await page.screenshot({ path: path.join(outDir, "quit-question.png") });
    await prompt(page).locator("button", { hasText: "Nu salva" }).click();
    const left = await until("the host to end", async () => host.ended);
    check(left.code === 0, "Nu salva ends the host", JSON.stringify(left));
    check(hostOutput.out.includes("quitting without saving the unsaved changes"), "the terminal says the changes were left");
    await until("the shell says the host is gone", async () => (await page.locator("#message").textContent()).includes("s-a închis"));
    await page.screenshot({ path: path.join(outDir, "quit-ended.png") });
    await page.close();

    ({ page, count } = await start());
    check(count === original && !(await unsaved(page)), "the next start shows the project as last saved", `${original} → ${count}`);
    check(projectFolders().length === 1, "the next start meets the same working store", projectFolders().join());

    // "Salvează": the zone is there after the next start, where it was drawn.
    await drawZone(page);
    await quitAndAnswer(page, "Salvează");
    const saved = await until("the host to end", async () => host.ended);
    check(saved.code === 0, "Salvează saves and ends the host", JSON.stringify(saved));
    check(hostOutput.out.split("quitting without saving").length === 2, "this time nothing was left unsaved");
    await page.close();
    ({ page, count } = await start());
    check(count === original + 1 && !(await unsaved(page)), "the next start shows the saved zone", `${original} → ${count}`);
    const box = await page.evaluate((old) => {
      const added = [...QVShell.model.elements.keys()].filter((g) => !old.includes(g));
      return added.length === 1 ? QVShell.model.elements.get(added[0]).b : added.length;
    }, originalKeys);
    check(Array.isArray(box) && box.every((v, i) => Math.abs(v - [10, -8, 40, 5][i]) < 0.05), "the saved zone lies where it was drawn",
      JSON.stringify(box));
    check(projectFolders().length === 1, "still one working store", projectFolders().join());
    await page.close();
  } finally {
    await browser.close();
    if (host) await stopHost(host.child);
  }
});
