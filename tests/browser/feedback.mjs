// The feedback palette in quorvia-host as a user meets it, over the host's user-interface
// requests (no browser page is needed): the account signed in through the browser sign-in (a
// stand-in xdg-open first on PATH plays the browser with curl against the loopback sign-in server
// of tests/fixtures/auth), the palette opened from its menu item, the text typed, the consent
// ticked and "Trimite" pressed; the loopback GIS server of tests/addon/net logs what arrived. The
// GIS and sign-in addresses are settings of setari.json's "web" object.
//
// The same session fetches both platform keys through the main palette's routes (a loopback plans
// service of tests/addon/net whose ticket names a TLS stand-in of the platform, its certificate
// trusted through the "fisierCa" setting). Once the host has ended, its printed output, its log and
// every file under its data root are searched for each secret it held: the access and refresh
// tokens the sign-in server issued (its tokens live six seconds, so the add-on renews them during
// the session and both pairs are searched for), the user interface's per-run secret (only the one
// line that gives the user the address may hold it), the platform ticket and both keys. None may
// appear. The failure log has no quieter level to leave: errors and warnings are always written.
//
// node feedback.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER
// Exit codes: 0 passed, 1 failed (also when a tool it needs is missing).

import { execFileSync, spawn } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { check, failures, hostOutput, needPython, needTools, state, startHost, stopHost, until } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [hostProgram, addOnLibrary, outDir] = process.argv.slice(2);
if (!hostProgram || !addOnLibrary || !outDir) {
  console.error("usage: node feedback.mjs QUORVIA_HOST LIBQUORVIA_SO OUTPUT_FOLDER");
  process.exit(2);
}
needTools([["curl", "curl"], ["openssl", "openssl"]]);
needPython("json", "python3");

const FEEDBACK_MENU = 32517;
const ITEM = { text: 2, consent: 6, status: 8, send: 10 };

// A loopback server of the tests; its port comes on the first line of its output or in a file.
function startServer(script, args, portFile) {
  const child = spawn("/usr/bin/python3", [path.join(here, "..", ...script), ...args], { stdio: ["ignore", "pipe", "inherit"] });
  let out = "";
  child.stdout.on("data", (d) => { out += d; });
  const port = until(`the port of ${script.at(-1)}`, async () => {
    if (portFile) return existsSync(portFile) && Number(readFileSync(portFile, "utf8")) || 0;
    const m = /^(\d+)\n/.exec(out);
    return m ? Number(m[1]) : 0;
  });
  return { child, port };
}

// Every regular file under `dir`, with its path.
function* filesUnder(dir) {
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) yield* filesUnder(p);
    else if (e.isFile()) yield p;
  }
}

const occurrences = (text, what) => {
  let n = 0;
  for (let at = text.indexOf(what); at !== -1; at = text.indexOf(what, at + 1)) ++n;
  return n;
};

// What the loopback plans service hands out (tests/addon/net/server_planuri.py): the ticket for its
// fixed account and the two keys.
const kTicket = `h.${Buffer.from(JSON.stringify({ cont: "0F8FAD5B-D9CB-469F-A165-70867728950E" })).toString("base64url")}.sig`;
const kRenderKey = "abc.DEF_12";
const kAssistantKey = "K".repeat(24);

const post = async (address, body = "") =>
  (await fetch(address, { method: "POST", body, headers: { "Content-Type": "application/json" } })).text();

mkdirSync(outDir, { recursive: true });
const work = mkdtempSync(path.join(tmpdir(), "qv-feedback-"));
const dataRoot = path.join(work, "data");
const servers = [];
try {
  const gisLog = path.join(work, "gis.jsonl");
  const gis = startServer(["addon", "net", "server_gis.py"], ["--log", gisLog]);
  servers.push(gis.child);
  const authPortFile = path.join(work, "auth.port");
  // Tokens living six seconds: the add-on renews them (at half their life) during the session.
  const issuedTokens = path.join(work, "tokens.jsonl");
  const issuedPairs = () => existsSync(issuedTokens)
    ? readFileSync(issuedTokens, "utf8").split("\n").filter((l) => l).map((l) => JSON.parse(l)) : [];
  const auth = startServer(["fixtures", "auth", "server_autentificare.py"],
    ["--port-file", authPortFile, "--jurnal", path.join(work, "auth.jsonl"), "--tokenuri", issuedTokens,
      "--viata", "6"], authPortFile);
  servers.push(auth.child);
  execFileSync("openssl", ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
    "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", path.join(work, "key.pem"),
    "-out", path.join(work, "cert.pem")], { stdio: "ignore" });
  const platform = startServer(["addon", "net", "server_planuri.py"], ["--log", path.join(work, "nimbara.jsonl"),
    "--cert", path.join(work, "cert.pem"), "--key", path.join(work, "key.pem")]);
  servers.push(platform.child);
  const platformBase = `https://127.0.0.1:${await platform.port}`;
  const plans = startServer(["addon", "net", "server_planuri.py"],
    ["--log", path.join(work, "planuri.jsonl"), "--nimbara", platformBase]);
  servers.push(plans.child);
  const gisBase = `http://127.0.0.1:${await gis.port}`;
  const authBase = `http://127.0.0.1:${await auth.port}`;
  const plansBase = `http://127.0.0.1:${await plans.port}`;

  mkdirSync(path.join(dataRoot, "Quorvia"), { recursive: true });
  writeFileSync(path.join(dataRoot, "Quorvia", "setari.json"), JSON.stringify({
    web: { gisApi: gisBase, autentificare: `${authBase}/authorize`, token: `${authBase}/token`, stareCont: `${authBase}/cont`,
      planuri: plansBase, fisierCa: path.join(work, "cert.pem") },
  }));
  // The browser: follows the sign-in page's redirect to the add-on's loopback listener.
  const bin = path.join(work, "bin");
  mkdirSync(bin);
  writeFileSync(path.join(bin, "xdg-open"), "#!/bin/sh\nexec curl -s -L --noproxy '*' -o /dev/null \"$1\"\n");
  chmodSync(path.join(bin, "xdg-open"), 0o755);
  process.env.PATH = `${bin}:${process.env.PATH}`;

  const { child, ui } = await startHost(hostProgram, addOnLibrary, dataRoot);
  try {
    // ---- sign-in, through the main palette's page routes ----
    child.stdin.write("open-palette #/home\n");
    await until("the hook's answer", async () => hostOutput.out.includes("hook: open-palette #/home"));
    const pane = await until("the palette's page", async () => {
      for (const w of (await state(ui)).windows)
        for (const i of w.items) if (i.kind === "browser" && i.page) return { ref: w.refId, item: i.id };
      return null;
    });
    const route = async (name, arg = {}) =>
      JSON.parse(await post(`${ui}pane/${pane.ref}/${pane.item}/call/${name}`, JSON.stringify(arg)));
    const started = await route("gisSignIn");
    check(started.ok === true, "the browser sign-in starts", JSON.stringify(started));
    const signedIn = await until("the signed-in account", async () => {
      const s = await route("gisAuthStatus");
      return s.ok && s.data.signedIn && s.data;
    }, 30000).catch((e) => ({ error: e.message }));
    check(signedIn.signedIn === true, "the account is signed in", JSON.stringify(signedIn));

    // ---- the platform keys, through the ticket of the plans service ----
    const render = await route("randareCheieNimbara");
    check(render.ok === true && render.data.sursa === "nimbara" && render.data.fel === "ok",
      "the render key comes from the platform", JSON.stringify(render));
    const assistant = await route("asistentCheieNimbara");
    check(assistant.ok === true && assistant.data.sursa === "nimbara" && assistant.data.fel === "ok",
      "the assistant's key comes from the platform", JSON.stringify(assistant));
    check(!JSON.stringify([render, assistant]).includes(kRenderKey) && !JSON.stringify([render, assistant]).includes(kAssistantKey),
      "the page hears where the keys came from, not the keys");

    // ---- the feedback palette ----
    const menu = JSON.parse(await post(`${ui}menu/${FEEDBACK_MENU}/1`));
    check(menu.ok === true, "its menu item is chosen", JSON.stringify(menu));
    const palette = await until("the feedback palette", async () =>
      (await state(ui)).windows.find((w) => w.title === "Ce nu merge?" && w.visible));
    const fire = async (item, kind, value = "") =>
      JSON.parse(await post(`${ui}event`, JSON.stringify({ window: palette.refId, item, kind, value })));
    const item = async (id) => (await state(ui)).windows.find((w) => w.refId === palette.refId).items.find((i) => i.id === id);
    check((await fire(ITEM.text, "change", "  Harta nu se încarcă după import.\n")).ok === true, "the text is typed");
    check((await fire(ITEM.consent, "click")).ok === true, "the consent is ticked");
    check((await fire(ITEM.send, "click")).ok === true, "Trimite is pressed");
    const status = await until("the answer in the status line", async () => {
      const s = (await item(ITEM.status)).text;
      return s !== "Trimit raportul..." && s;
    }).catch((e) => e.message);
    check(status === "Trimis. Mulțumim.", "the status line says it was sent", status);
    check((await item(ITEM.text)).value === "" && (await item(ITEM.consent)).checked === false,
      "a sent report clears the text and the consent");

    // ---- what the GIS service received ----
    const requests = existsSync(gisLog)
      ? readFileSync(gisLog, "utf8").split("\n").filter((l) => l).map((l) => JSON.parse(l)) : [];
    const sent = requests.filter((r) => r.method === "POST" && r.path === "/feedback");
    check(sent.length === 1, "one report reached /feedback", JSON.stringify(requests.map((r) => `${r.method} ${r.path}`)));
    if (sent.length === 1) {
      const header = (name) => (sent[0].headers.find(([k]) => k.toLowerCase() === name.toLowerCase()) || [])[1];
      check(/^Bearer AT-[0-9a-f]{24}$/.test(header("Authorization") || ""), "it carries the signed-in account's token");
      check(header("X-QV-Version") === "0.5.41", "it names the add-on's version", header("X-QV-Version"));
      const body = JSON.parse(sent[0].body);
      check(body.note === "Harta nu se încarcă după import.", "the note is the trimmed text", body.note);
      const c = body.context || {};
      check(c.fereastra === "Ce nu merge? (fereastra nativa)" && c.consimtamant === "da (bifat)" &&
        c["versiune add-on"] === "0.5.41" && c.sistem === "Windows" && /^\d+$/.test(c["versiune Archicad"] || "") &&
        ["da", "nu"].includes(c["plan asezat in coordonate"]),
      "the context holds the window, the consent, the versions, the system and the placement", JSON.stringify(c));
      const allowed = ["fereastra", "consimtamant", "versiune add-on", "versiune Archicad", "sistem",
        "plan asezat in coordonate", "siruta"];
      check(Object.keys(c).every((k) => allowed.includes(k)), "nothing else about the plan is sent", Object.keys(c).join(","));
    }
    // ---- a renewal of the tokens, so that the renewal's pair is searched for too ----
    const renewed = await until("a renewal of the tokens", async () => issuedPairs().length >= 2, 30000).catch(() => false);
    check(renewed === true, "the add-on renews its tokens", String(issuedPairs().length));
  } finally {
    await stopHost(child);
  }

  // ---- no secret in what the host printed, logged or stored ----
  const issued = issuedPairs();
  check(issued.length >= 1, "the sign-in server issued tokens", String(issued.length));
  const runSecret = /\/([0-9a-f]{32})\/$/.exec(ui)[1];
  const secrets = [["the per-run secret", runSecret], ["the platform ticket", kTicket],
    ["the render key", kRenderKey], ["the assistant's key", kAssistantKey]];
  for (const [i, t] of issued.entries())
    secrets.push([`access token ${i + 1}`, t.access_token], [`refresh token ${i + 1}`, t.refresh_token]);
  const printed = `${hostOutput.out}\n${hostOutput.err}`;
  const addressLine = printed.split("\n").filter((l) => l.includes(runSecret));
  check(addressLine.length === 1 && /user interface: http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\/$/.test(addressLine[0]) &&
    occurrences(printed, runSecret) === 1, "the per-run secret is printed once, in the address line", addressLine.join(" | "));
  for (const [what, value] of secrets.slice(1))
    check(!printed.includes(value), `the printed output holds no trace of ${what}`);
  let files = 0, logBytes = 0;
  for (const file of filesUnder(dataRoot)) {
    ++files;
    const bytes = readFileSync(file);
    if (path.basename(file).startsWith("quorvia.log")) logBytes += bytes.length;
    const found = secrets.filter(([, value]) => bytes.includes(value)).map(([what]) => what);
    check(found.length === 0, `${path.relative(dataRoot, file)} holds no secret`, found.join(", "));
  }
  check(files > 1, "the session left files under the data root to search", String(files));
  console.log(`searched the output (${printed.length} characters) and ${files} files under the data root, the log ${logBytes} bytes of them, for ${secrets.length} secrets`);
} catch (e) {
  check(false, "the feedback run", e.stack || String(e));
} finally {
  for (const s of servers) s.kill("SIGTERM");
  writeFileSync(path.join(outDir, "feedback-host-output.txt"), `${hostOutput.out}\n--- stderr ---\n${hostOutput.err}`);
  rmSync(work, { recursive: true, force: true });
}
console.log(failures.length ? `FAILED: ${failures.length} check(s)` : "passed");
process.exit(failures.length ? 1 : 0);
