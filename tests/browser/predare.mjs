// "PredarePachet" sent with curl to quorvia-host's JSON command interface, on the demo plan named
// after its locality: the call opens the hand-over palette and validates; the output folder is
// chosen in the palette (the host's folder chooser answered by its "pick-folder" test hook); the
// demo plan has blockers, so the call answers "E_BLOCKED" both before and after the folder is
// chosen, and the palette's derogation writes the archive. `unzip -t` checks the archive and
// raport_export.json keeps the derogation, both as the product wrote them.
//
// The same steps by hand (QV_HOST_TEST_HOOKS=1 quorvia-host, then on its standard input and with
// curl; the addresses are the ones it prints):
//   open-palette #/home              then POST {"featureUuid","attributes":{"Judet","UAT","SIRUTA",
//                                     "Data_aprob"}} to <ui>pane/<window>/<item>/call/setAttributes
//   curl -d '{"command":"API.ExecuteAddOnCommand","parameters":{"addOnCommandId":
//         {"commandNamespace":"Quorvia","commandName":"PredarePachet"}}}' <JSON commands address>
//   pick-folder /some/folder          then click "Alege..." in the palette
//   curl ... PredarePachet again
//
// node predare.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed (also when a tool it needs is missing).

import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync } from "node:fs";
import path from "node:path";

import { addOnCommandWithCurl, check, findItem, fireEvent, hostOutput, jsonCommandAddress, nameDemoPlan, needTools, runInTempFolder,
  startHost, state, stopHost, until } from "./harness.mjs";

const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node predare.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
needTools([["curl", "curl"], ["unzip", "unzip"]]);

const kTitle = "Pachetul de predare";
const kLocality = { Judet: "CJ", UAT: "Cluj-Napoca", SIRUTA: "54975", Data_aprob: "2024-05-01" };

mkdirSync(outDir, { recursive: true });
await runInTempFolder("qv-predare-", async (work) => {
  const dataRoot = path.join(work, "data");
  const deliver = path.join(work, "predare");
  mkdirSync(deliver);
  const { child, ui } = await startHost(hostProgram, addOnLibrary, dataRoot);
  try {
    const address = jsonCommandAddress();
    const named = await nameDemoPlan(ui, child, kLocality);
    check(named.ok === true, "the demo plan carries its locality");

    const palette = async () => (await state(ui)).windows.find((w) => w.title === kTitle);
    const button = (win, text) => findItem(win, (i) => i.kind === "button" && i.text === text);

    // ---- the first call: the palette opens, the plan is validated, nothing is written yet ----
    const first = addOnCommandWithCurl(address, "PredarePachet");
    check(first.ok === false && first.error.code === "E_BLOCKED" && first.error.message.includes("Derogarea se cere"),
      "the first call validates the demo plan and refuses it with E_BLOCKED, pointing to the derogation", JSON.stringify(first));
    const win = await palette();
    check(win && win.visible, "the hand-over palette is open", JSON.stringify((await state(ui)).palettes));
    check(readdirSync(deliver).length === 0, "nothing is written before the folder is chosen");

    // ---- the folder, chosen in the palette ----
    child.stdin.write(`pick-folder ${deliver}\n`);
    await until("the chooser's answer", async () => hostOutput.out.includes(`hook: pick-folder ${deliver}`));
    const choose = button(win, "Alege...");
    const chosen = await fireEvent(ui, win.refId, choose.id);
    check(chosen.ok === true, "the palette's Alege... is clicked", JSON.stringify(chosen));
    const folderLine = await until("the folder line", async () => {
      const w = await palette();
      return findItem(w, (i) => i.kind === "text" && (i.text || "").includes(deliver));
    }).catch(() => null);
    check(folderLine !== null, "the palette shows the chosen folder");

    // ---- the second call: still E_BLOCKED; the palette's derogation writes the archive ----
    const second = addOnCommandWithCurl(address, "PredarePachet");
    check(second.ok === false && second.error.code === "E_BLOCKED" && second.error.message.includes("Derogarea se cere"),
      "with the folder chosen, the demo plan's blockers still refuse it with E_BLOCKED", JSON.stringify(second));
    check(readdirSync(deliver).length === 0, "the refused call wrote nothing");
    const now = await palette();
    const handOver = button(now, "Predă cu derogare...");
    check(handOver && handOver.visible && handOver.enabled, "the palette offers the derogation");
    // The click opens the modal dialog; its reply comes when the dialog closes.
    const clicked = fireEvent(ui, now.refId, handOver.id);
    const dialog = await until("the derogation dialog", async () =>
      (await state(ui)).windows.find((w) => w.type === "modal" && w.running && w.title === "Predare cu derogare"));
    const [reason, author] = [0, 1].map((n) => dialog.items.filter((i) => i.kind === "edit")[n]);
    await fireEvent(ui, dialog.refId, reason.id, "change", "  Avizul ISU vine după termen.  ");
    await fireEvent(ui, dialog.refId, author.id, "change", "Ana Pop");
    await fireEvent(ui, dialog.refId, button(dialog, "Predă cu derogare").id);
    const reply = await clicked;
    check(reply.ok === true, "the palette's hand-over ends once the dialog is confirmed", JSON.stringify(reply));
    const message = findItem(await palette(), (i) => i.kind === "text" && (i.text || "").startsWith("Gata, cu derogare"));
    check(message !== null, "the palette says the package was written with a derogation");
    const archive = readdirSync(deliver).filter((n) => n.endsWith(".zip")).map((n) => path.join(deliver, n))[0] || "";

    check(archive !== "" && existsSync(archive), "the archive is in the chosen folder", readdirSync(deliver).join(" "));
    let sound = false;
    try { execFileSync("unzip", ["-tq", archive]); sound = true; } catch { /* reported below */ }
    check(sound, "unzip -t finds the archive sound");
    const report = JSON.parse(readFileSync(path.join(deliver, "raport_export.json"), "utf8"));
    check(report.gate.overrideUsed === true && report.override.reason === "Avizul ISU vine după termen." &&
      report.override.author === "Ana Pop", "raport_export.json keeps the trimmed reason and the author",
      JSON.stringify(report.override));
  } finally {
    await stopHost(child);
  }
});
