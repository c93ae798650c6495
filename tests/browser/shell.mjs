// The host's window as a user meets it, in Debian's headless chromium against quorvia-host on its
// demo project with the add-on loaded: the floor plan shows the host's elements; clicking, drawing,
// moving, deleting, undoing and saving go through the host; a locked layer cannot be picked; the
// add-on's alert and the Window menu's palette show in the page; a modal dialog is drawn over it,
// answered and cancelled; a second host refuses the project.
// Screenshots of each step go to the output folder.
//
// node shell.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed. A missing chromium or playwright-core is a set-up fault.

import { spawn } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";

import { check, failures, hostOutput, jsonCommandAddress, kNoSavePrompt, loadChromium, runInTempFolder, sleep, startHost,
  stopHost, until } from "./harness.mjs";

const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node shell.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
const { chromium, chromiumPath } = loadChromium();

// Starts the host; resolves once it serves both interfaces, with what it printed so far (`out`)
// and how it ended (`exited`, null while it runs). `savePrompt`: quitting asks about unsaved
// changes, as for a user.
async function startShellHost(dataRoot, { savePrompt = false } = {}) {
  const from = hostOutput.out.length;
  const { child, ui } = await startHost(hostProgram, addOnLibrary, dataRoot, { savePrompt });
  const host = { child, ui, exited: null, get out() { return hostOutput.out.slice(from); } };
  child.on("exit", (code, signal) => { host.exited = { code, signal }; });
  if (child.exitCode !== null || child.signalCode !== null) host.exited = { code: child.exitCode, signal: child.signalCode };
  host.json = await until("the JSON command address", async () => {
    try { return jsonCommandAddress(); } catch { return null; }
  }, 60000);
  return host;
}
// A program run to its end: its exit code and output.
function runToEnd(dataRoot) {
  return new Promise((resolve) => {
    const child = spawn(hostProgram, [kNoSavePrompt], { env: { ...process.env, QV_ADDON_PATH: addOnLibrary, QV_DATA_ROOT: dataRoot } });
    let text = "";
    child.stdout.on("data", (d) => { text += d; });
    child.stderr.on("data", (d) => { text += d; });
    const timer = setTimeout(() => child.kill("SIGKILL"), 30000);
    child.on("exit", (code) => { clearTimeout(timer); resolve({ code, text }); });
  });
}

async function command(host, name, parameters = {}) {
  const r = await fetch(host.json, { method: "POST", body: JSON.stringify({ command: name, parameters }) });
  const j = await r.json();
  if (!j.succeeded) throw new Error(`${name}: ${JSON.stringify(j.error)}`);
  return j.result;
}
const hostElements = async (host) => (await command(host, "API.GetAllElements")).elements.map((e) => e.elementId.guid);
const hostSelection = async (host) => (await command(host, "API.GetSelectedElements")).elements.map((e) => e.elementId.guid);

// What the page mirrors of the host, and where a model point is on the screen.
const pageCount = (page) => page.evaluate(() => QVShell.model.elements.size);
async function screenPoint(page, x, y) {
  const [sx, sy] = await page.evaluate(([mx, my]) => QVShell.view.toScreen(mx, my), [x, y]);
  const box = await page.locator("#plan").boundingBox();
  return [box.x + sx, box.y + sy];
}
async function clickAt(page, x, y, modifiers = []) {
  const [sx, sy] = await screenPoint(page, x, y);
  for (const m of modifiers) await page.keyboard.down(m);
  await page.mouse.click(sx, sy);
  for (const m of modifiers) await page.keyboard.up(m);
}
const bboxOf = (page, guid) => page.evaluate((g) => { const e = QVShell.model.elements.get(g); return e ? e.b : null; }, guid);
const near = (a, b) => a && b && a.every((v, i) => Math.abs(v - b[i]) < 1e-6);
let shot = 0;
async function screenshot(page, name) {
  shot += 1;
  await page.screenshot({ path: path.join(outDir, `shell-${String(shot).padStart(2, "0")}-${name}.png`) });
}

async function run(work) {
  const dataRoot = path.join(work, "data");
  let host = await startShellHost(dataRoot);
  // A fresh profile of its own (playwright passes it as --user-data-dir).
  const browser = await chromium.launchPersistentContext(path.join(work, "profile"), {
    executablePath: chromiumPath,
    headless: true,
    viewport: { width: 1400, height: 900 },
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
  try {
    const page = await browser.newPage();
    page.on("pageerror", (e) => { console.log(`# page error: ${e.message}`); failures.push(`page error: ${e.message}`); });
    await page.goto(host.ui);

    // The plan shows every element of the host.
    const all = await hostElements(host);
    await until("the plan", async () => (await pageCount(page)) === all.length);
    check(all.length >= 8 + 8 + 4, "the demo project has its parcels, labels and zones", String(all.length));
    const mirrored = await page.evaluate(() => [...QVShell.model.elements.keys()].sort());
    check(JSON.stringify(mirrored) === JSON.stringify([...all].sort()), "the page holds exactly the host's elements");
    await until("a first picture", async () => Number(await page.locator("#plan").getAttribute("data-drawn")) > 0);
    check(Number(await page.locator("#plan").getAttribute("data-drawn")) === all.length, "the fitted view draws every element");
    check(/demo/.test(await page.title()), "the title names the project", await page.title());

    // The add-on's toolbar: icons it supplies, tooltips, and no resource numbers as text.
    await until("the toolbar's buttons", async () => (await page.locator("button.icon").count()) > 0);
    await until("the toolbar's tooltips", async () => page.evaluate(() => [...document.querySelectorAll("button.icon")].every((b) => b.title)));
    const icons = await page.evaluate(() => [...document.querySelectorAll("button.icon")].map((b) => {
      const img = b.querySelector("img");
      return { text: b.textContent.trim(), title: b.title, loaded: Boolean(img && img.complete && img.naturalWidth > 0) };
    }));
    check(icons.every((i) => i.loaded), "every toolbar button shows its icon", JSON.stringify(icons.filter((i) => !i.loaded)));
    check(icons.every((i) => !/^\d+$/.test(i.text)), "no button reads as a resource number");
    const titles = await page.evaluate(() => [...document.querySelectorAll("section.win")].map((s) => s.querySelector("h2").textContent));
    const stateTitles = (await (await fetch(host.ui + "state")).json()).windows.map((w) => w.title);
    check(JSON.stringify(titles) === JSON.stringify(stateTitles), "every window shows its title", JSON.stringify(titles));
    await screenshot(page, "plan");

    // Click a parcel: the host's selection holds it.
    const parcel = await page.evaluate(() => QVShell.model.pick(-45, 20, 0.01).g);
    await clickAt(page, -45, 20);
    await until("the parcel selected in the host", async () => (await hostSelection(host)).join() === parcel);
    await clickAt(page, -30, 20, ["Shift"]);
    const two = await until("two selected", async () => { const s = await hostSelection(host); return s.length === 2 && s; });
    check(two.includes(parcel), "Shift-click adds to the selection");
    await screenshot(page, "selected");

    // Draw a zone with the polygon tool: the host holds it and the add-on was told.
    await page.click("button[data-tool=zone]");
    // On the street, where no parcel lies over it.
    const drawn = [[10, -8], [40, -8], [40, 5], [10, 5]];
    for (const [x, y] of drawn) await clickAt(page, x, y);
    await page.keyboard.press("Enter");
    const withZone = await until("the new zone in the host", async () => { const e = await hostElements(host); return e.length === all.length + 1 && e; });
    const zone = withZone.find((g) => !all.includes(g));
    await until("the new zone in the page", async () => bboxOf(page, zone));
    const drawnBox = await bboxOf(page, zone);
    check(drawnBox.every((v, i) => Math.abs(v - [10, -8, 40, 5][i]) < 0.05), "the zone lies where it was drawn", JSON.stringify(drawnBox));
    // The host hands the notice to the add-on's handlers: asked until the new zone's notice is
    // among the ones it handed over.
    const noticeLines = () => host.out.split("\n").filter((l) => l.startsWith("notice"));
    const notified = await until("the new zone's notice", async () => {
      const asked = (host.out.match(/hook: notices\n/g) || []).length;
      host.child.stdin.write("notices\n");
      await until("the notices hook", async () => (host.out.match(/hook: notices\n/g) || []).length > asked, 5000);
      return host.out.includes(`notice: 1 Zone ${zone}`);
    }, 15000).catch(() => false);
    check(notified, "the add-on received the new zone's notice", noticeLines().join("; "));
    await page.keyboard.press("Escape");
    await screenshot(page, "zone-drawn");

    // Move it by a drag, delete it, undo twice: back where it was.
    await page.click("button[data-tool=select]");
    const [ax, ay] = await screenPoint(page, 25, -2);
    const [bx, by] = await screenPoint(page, 35, 8);
    await page.mouse.move(ax, ay);
    await page.mouse.down();
    await page.mouse.move((ax + bx) / 2, (ay + by) / 2, { steps: 4 });
    await page.mouse.move(bx, by, { steps: 4 });
    await page.mouse.up();
    const moved = await until("the zone moved", async () => { const b = await bboxOf(page, zone); return b && !near(b, drawnBox) && b; });
    check(Math.abs(moved[0] - drawnBox[0] - 10) < 0.5 && Math.abs(moved[1] - drawnBox[1] - 10) < 0.5, "the drag moved the zone by its offset", JSON.stringify(moved));
    await screenshot(page, "zone-moved");
    await page.keyboard.press("Delete");
    await until("the zone deleted in the host", async () => !(await hostElements(host)).includes(zone));
    await until("the zone gone from the page", async () => !(await bboxOf(page, zone)));
    await page.keyboard.press("Control+z");
    await until("the zone back", async () => (await hostElements(host)).includes(zone));
    await page.keyboard.press("Control+z");
    await until("the zone back where it was drawn", async () => near(await bboxOf(page, zone), drawnBox))
      .then(() => check(true, "undo twice puts the zone back where it was"))
      .catch(() => check(false, "undo twice puts the zone back where it was"));
    check(/^• /.test(await page.title()), "the title marks unsaved changes", await page.title());
    await screenshot(page, "undone");

    // A refusal is shown and changes nothing: a crossed polygon.
    const before = (await hostElements(host)).length;
    await page.click("button[data-tool=zone]");
    for (const [x, y] of [[0, -55], [20, -35], [20, -55], [0, -35]]) await clickAt(page, x, y);
    await page.keyboard.press("Enter");
    await until("the refusal", async () => (await page.locator("#message").textContent()).length > 0);
    check((await hostElements(host)).length === before, "a refused polygon adds nothing", await page.locator("#message").textContent());
    await page.keyboard.press("Escape");
    await page.click("button[data-tool=select]");

    // A locked layer's element cannot be selected: the click picks what lies under it, or nothing.
    const lockLayer = async (name) => {
      host.child.stdin.write(`lock-layer ${name}\n`);
      await until(`${name} locked in the page`, async () => page.evaluate((n) => [...QVShell.model.layers.values()].some((l) => l.name === n && l.locked), name));
    };
    await lockLayer("QV context · parcele");
    await clickAt(page, -45, 20);
    const underParcel = await until("the zone under the parcel selected", async () => { const s = await hostSelection(host); return s.length === 1 && s; });
    check(!underParcel.includes(parcel), "an element on a locked layer is not selected", underParcel.join());
    // The street lies on the existing zones' layer, over the plan outline: with both locked,
    // nothing there can be picked.
    await lockLayer("QV · PlanSpatial");
    await lockLayer("QV · ZFExistenta");
    await clickAt(page, -40, -5);
    await until("the selection emptied", async () => (await hostSelection(host)).length === 0);
    await until("the page to say the layer is locked", async () => (await page.locator("#message").textContent()).includes("blocat"), 5000)
      .then(() => check(true, "the page says the layer is locked"))
      .catch(async () => check(false, "the page says the layer is locked", await page.locator("#message").textContent()));
    await screenshot(page, "locked-layer");

    // The add-on's language switch raises its alert; OK closes it.
    const languageItem = page.locator("#menus button", { hasText: "Interface in English" });
    if (check((await languageItem.count()) === 1, "the add-on's language switch is in its menu")) {
      await languageItem.click();
      const alert = page.locator(".dialog.alert");
      await until("the alert", async () => alert.isVisible());
      check((await alert.textContent()).includes("English"), "the alert shows the add-on's text");
      check(host.out.includes("alert: Quorvia:"), "the alert is written to the terminal");
      await screenshot(page, "alert");
      await alert.locator("button", { hasText: "OK" }).click();
      await until("the alert closed", async () => !(await alert.isVisible()));
      check(true, "OK closes the alert");
    }

    // The Window menu lists the add-on's palettes; choosing the main one opens it at "#/home" as
    // the add-on's own commands do.
    await page.click("#menutitle-window");
    const entry = page.locator("#menu-window button", { hasText: "Atribute Quorvia" });
    if (check((await entry.count()) === 1, "the Window menu lists the main palette")) {
      const answered = page.waitForResponse((r) => /\/palette\/-?\d+\/open$/.test(r.url()));
      await entry.click();
      const reply = await (await answered).json();
      check(reply.ok === true && reply.opened === true, "the Window menu opens the main palette at its start page",
        JSON.stringify(reply));
      await screenshot(page, "window-menu");
    }

    // A modal dialog opened from the host's loop, as the add-on's commands open theirs: drawn over
    // everything with its styles, a list with tab columns that scrolls, a refused answer, then
    // typed, chosen and accepted; opened again, Escape cancels it.
    const dialogAnswer = async (n) => until("the dialog's answer", async () => {
      const answers = host.out.split("\n").filter((l) => l.startsWith("dialog: "));
      return answers.length >= n && answers[n - 1];
    });
    host.child.stdin.write("test-dialog\n");
    const modal = page.locator("#modal section.win");
    await until("the dialog over the page", async () => (await modal.count()) === 1 && modal.isVisible());
    check((await modal.locator("h2").textContent()) === "Predare cu derogare", "the dialog shows its title");
    const style = (item) => modal.locator(`[data-item="${item}"]`).first().evaluate((e) => {
      const cs = getComputedStyle(e);
      return { weight: cs.fontWeight, color: cs.color, align: cs.textAlign, size: parseFloat(cs.fontSize), tag: e.tagName };
    });
    const [heading, note, hintStyle] = [await style(1), await style(2), await style(10)];
    check(Number(heading.weight) >= 700, "the heading is bold", JSON.stringify(heading));
    check(note.color === "rgb(119, 119, 119)" && note.size < heading.size, "the note is small and grey", JSON.stringify(note));
    check(hintStyle.align === "right", "the hint line is right aligned", JSON.stringify(hintStyle));
    check((await style(4)).tag === "TEXTAREA", "the reason is a field of several lines");
    await until("the focus in the reason", async () => page.evaluate(() => document.activeElement && document.activeElement.dataset.item === "4"));
    const rows = modal.locator('[data-item="9"] .row');
    check((await rows.count()) === 6, "the list holds every row", String(await rows.count()));
    const cells = await rows.nth(1).locator(".cell").allTextContents();
    check(cells.length === 2 && cells[0] === "2" && cells[1].startsWith("Limita planului"), "a row's cells sit in their columns", JSON.stringify(cells));
    const cut = await rows.nth(1).locator(".cell").nth(1).evaluate((e) => e.scrollWidth > e.clientWidth && getComputedStyle(e).textOverflow);
    check(cut === "ellipsis", "a text too long for its column is cut at its end", String(cut));
    const listBox = modal.locator('[data-item="9"]');
    const [shown, total] = await listBox.evaluate((e) => [e.clientHeight, e.scrollHeight]);
    check(total > shown && shown <= 3 * 18 + 2, "the list shows three rows and scrolls to the others", `${shown} of ${total}`);
    await rows.nth(4).scrollIntoViewIfNeeded();
    await rows.nth(4).click();
    await until("the row chosen", async () => (await rows.nth(4).getAttribute("class")).includes("selected"));
    await modal.locator("button", { hasText: "Predă cu derogare" }).click();
    await until("the hint", async () => (await modal.locator('[data-item="10"]').textContent()).includes("Scrie motivul"));
    check(true, "an empty reason keeps the dialog open with its hint");
    await modal.locator('[data-item="4"]').fill("  Avizul a venit după termen.\nRevenim la el.  ");
    await modal.locator('input[data-item="8"]').click();
    await until("the other category chosen", async () => (await modal.locator('input[data-item="8"]').isChecked()) &&
      !(await modal.locator('input[data-item="7"]').isChecked()));
    await screenshot(page, "dialog");
    await modal.locator("button", { hasText: "Predă cu derogare" }).click();
    const accepted = await dialogAnswer(1);
    // The host writes the reason's line break as "\\n" on its one output line.
    check(accepted === "dialog: accepted reason=Avizul a venit după termen.\\nRevenim la el. author=Ana Pop category=C",
      "the dialog answers what was typed and chosen, trimmed", accepted);
    await until("the dialog gone", async () => (await modal.count()) === 0 || !(await modal.isVisible()));
    check(true, "accepting closes the dialog");
    host.child.stdin.write("test-dialog\n");
    await until("the dialog again", async () => (await modal.count()) === 1 && modal.isVisible());
    await page.keyboard.press("Escape");
    check((await dialogAnswer(2)) === "dialog: cancelled", "Escape cancels the dialog");
    await until("the dialog gone again", async () => (await modal.count()) === 0 || !(await modal.isVisible()));

    // Ctrl+S saves; a second host on the same project refuses; the next start shows the change.
    await page.locator("#plan").focus();
    await page.keyboard.press("Control+s");
    await until("the saved mark", async () => !/^• /.test(await page.title()))
      .then(() => check(true, "Ctrl+S clears the unsaved mark"))
      .catch(() => check(false, "Ctrl+S clears the unsaved mark", ""));
    await screenshot(page, "saved");
    const second = await runToEnd(dataRoot);
    check(second.code === 2 && second.text.includes("is already open in another quorvia-host"), "a second host on the project refuses",
      `${second.code}: ${second.text}`);
    await page.close();
    await stopHost(host.child);

    host = await startShellHost(dataRoot, { savePrompt: true });
    const again = await browser.newPage();
    await again.goto(host.ui);
    const reopened = await hostElements(host);
    check(reopened.includes(zone), "the saved zone is there after a new start");
    await until("the plan after the new start", async () => (await pageCount(again)) === reopened.length);
    check(near(await bboxOf(again, zone), drawnBox), "the saved zone is where it was");
    await screenshot(again, "reopened");

    // Quitting with unsaved changes asks; "Renunță" keeps the host, "Nu salva" ends it.
    await clickAt(again, 25, -2);
    await until("the zone selected", async () => (await hostSelection(host)).join() === zone);
    await again.keyboard.press("Delete");
    await until("the unsaved mark", async () => /^• /.test(await again.title()));
    const quit = async () => { await again.click("[data-menu=file]"); await again.click("#cmd-quit"); };
    await quit();
    const ask = again.locator("#modal .dialog");
    await until("the question", async () => ask.isVisible());
    check((await ask.textContent()).includes("nesalvate"), "quitting with unsaved changes asks");
    await screenshot(again, "quit-asks");
    await ask.locator("button", { hasText: "Renunță" }).click();
    await sleep(500);
    check(host.exited === null, "cancelling keeps the host running");
    await quit();
    await until("the question again", async () => ask.isVisible());
    await ask.locator("button", { hasText: "Nu salva" }).click();
    const ended = await until("the host to quit", async () => host.exited, 15000).catch(() => null);
    check(ended && ended.code === 0, "quitting without saving ends the host", JSON.stringify(ended));
  } finally {
    await browser.close();
    await stopHost(host.child);
  }
}

mkdirSync(outDir, { recursive: true });
await runInTempFolder("qv-shell-", run);
