// The hand-over palette and its derogation dialog in the host's window, in Debian's headless
// chromium: the palette opened by "PredarePachet" (curl to the JSON command interface) on the demo
// plan named after its locality, the output folder chosen with "Alege..." (the chooser answered by
// the host's "pick-folder" test hook), then "Predă cu derogare..." opens the dialog over the page,
// reason and author are typed and confirmed. The export request carried "override" when what the
// export wrote from it says so: raport_export.json holds the typed reason and author and the
// project's journal one derogated export; `unzip -t` checks the archive. Screenshots of the palette
// and the dialog go to the output folder.
//
// node predare-shell.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed (also when chromium or a tool it needs is missing).

import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync } from "node:fs";
import path from "node:path";

import { addOnCommandWithCurl, check, hostOutput, jsonCommandAddress, loadChromium, nameDemoPlan, needTools, projectFolder,
  runInTempFolder, sql, startHost, state, stopHost, until } from "./harness.mjs";

const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node predare-shell.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
const { chromium, chromiumPath } = loadChromium();
needTools([["curl", "curl"], ["unzip", "unzip"], ["sqlite3", "sqlite3"]]);

mkdirSync(outDir, { recursive: true });
await runInTempFolder("qv-predare-shell-", async (work) => {
  const dataRoot = path.join(work, "data");
  const deliver = path.join(work, "predare");
  mkdirSync(deliver);
  const { child, ui } = await startHost(hostProgram, addOnLibrary, dataRoot);
  try {
    await nameDemoPlan(ui, child, { Judet: "CJ", UAT: "Cluj-Napoca", SIRUTA: "54975", Data_aprob: "2024-05-01" });
    const first = addOnCommandWithCurl(jsonCommandAddress(), "PredarePachet");
    check(first.ok === false && first.error.code === "E_BLOCKED", "the demo plan is validated and has blockers", JSON.stringify(first));

    const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: ["--no-sandbox", "--headless=new"] });
    try {
      const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
      page.on("pageerror", (e) => console.log(`# page error: ${e.message}`));
      await page.goto(ui);
      const palette = page.locator("section.win", { has: page.locator("h2", { hasText: "Pachetul de predare" }) });
      await until("the hand-over palette in the page", async () => (await palette.count()) === 1 && palette.isVisible());
      check(true, "the hand-over palette is drawn in the host's window");
      check((await palette.textContent()).includes("Predă cu derogare..."), "the palette offers the derogation");

      child.stdin.write(`pick-folder ${deliver}\n`);
      await until("the chooser's answer", async () => hostOutput.out.includes(`hook: pick-folder ${deliver}`));
      await palette.locator("button", { hasText: /^Alege\.\.\.$/ }).click();
      await until("the chosen folder in the palette", async () => (await palette.textContent()).includes(`Unde: ${deliver}`));
      check(true, "Alege... shows the chosen folder");
      await palette.screenshot({ path: path.join(outDir, "predare-palette.png") });

      await palette.locator("button", { hasText: "Predă cu derogare..." }).click();
      const modal = page.locator("#modal section.win");
      await until("the derogation dialog over the page", async () => (await modal.count()) === 1 && modal.isVisible());
      check((await modal.locator("h2").textContent()).includes("Predare cu derogare"), "the derogation dialog shows its title");
      check((await modal.textContent()).includes("Predarea cu derogare scrie arhiva oricum."), "the dialog says what it does");
      const reason = modal.locator("textarea");
      const author = modal.locator("input").first();
      await reason.fill("  Avizul ISU vine după termen.\nÎl atașăm la primire.  ");
      await author.fill("Ana Pop");
      // Leaving a field sends its text; the click waits until the host has both.
      await author.press("Tab");
      await until("the typed texts in the host's dialog", async () => {
        const dialog = (await state(ui)).windows.find((w) => w.type === "modal" && w.running);
        const values = dialog ? dialog.items.filter((i) => i.kind === "edit").map((i) => i.value) : [];
        return values.includes("Ana Pop") && values.some((v) => v.includes("Avizul ISU"));
      });
      await modal.screenshot({ path: path.join(outDir, "predare-derogare.png") });
      await page.screenshot({ path: path.join(outDir, "predare-fereastra.png") });
      await modal.locator("button", { hasText: /^Predă cu derogare$/ }).click();
      await until("the dialog gone", async () => (await modal.count()) === 0 || !(await modal.isVisible()));
      await until("the palette's result line", async () => (await palette.textContent()).includes("Gata, cu derogare"), 60000);
      check(true, "the palette says the package was written with a derogation");
      await palette.screenshot({ path: path.join(outDir, "predare-gata.png") });

      const archives = readdirSync(deliver).filter((n) => n.endsWith(".zip"));
      check(archives.length === 1, "one archive in the chosen folder", readdirSync(deliver).join(" "));
      let sound = false;
      if (archives.length) try { execFileSync("unzip", ["-tq", path.join(deliver, archives[0])]); sound = true; } catch { /* below */ }
      check(sound, "unzip -t finds the archive sound");
      const reportFile = path.join(deliver, "raport_export.json");
      const report = existsSync(reportFile) ? JSON.parse(readFileSync(reportFile, "utf8")) : {};
      check(report.gate && report.gate.overrideUsed === true && report.override &&
        report.override.reason === "Avizul ISU vine după termen.\nÎl atașăm la primire." && report.override.author === "Ana Pop",
        "the export request carried the override: raport_export.json holds the typed reason and author",
        JSON.stringify(report.override || report));
      const journal = path.join(projectFolder(dataRoot), "journal.sqlite");
      check(sql(journal, "SELECT count(*) FROM qv_history WHERE kind = 'export_override'") === "1",
        "the project's journal records the derogated export once");
    } finally {
      await browser.close();
    }
  } finally {
    await stopHost(child);
  }
});
