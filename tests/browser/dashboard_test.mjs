// kestrove-devserver's dashboard as a game developer sees it, in headless
// Chromium: the server runs with the demo seed, kestrove-host plays
// examples/demo.game through the module, one request comes signed for
// localhost instead of 127.0.0.1, and the page must show every request with
// its verdict, the hint for the bad signature, the demo's scores, data and
// trophies, and queue a fault that the next request then meets. A page of
// another origin (another loopback port) must not reset the store or queue
// faults, and a page whose name resolves to this machine (DNS rebinding) must
// not read the store. The list is then read as a developer reads it, with the
// keyboard too; each "Copy as curl" of hostile request lines is run by real
// shells; a burst of a thousand requests must not hold the page up, and with
// two thousand in the log the list pages back to the oldest.
//
//   node dashboard_test.mjs devserver=PATH host=PATH module=PATH seed=PATH \
//        game=PATH port=N artefacts=DIR [picture=PNG]
//
// picture=PNG writes the page after the demo there too (docs/dashboard.png).
//
// Exit status 0 when every check passed, 1 when one failed, 77 (skipped, with
// one line saying why) when Chromium, Node.js 20 or playwright-core is missing.
import assert from "node:assert/strict";
import {spawn, spawnSync} from "node:child_process";
import {createHash} from "node:crypto";
import {existsSync, mkdtempSync, rmSync, writeFileSync} from "node:fs";
import http from "node:http";
import {tmpdir} from "node:os";
import path from "node:path";

import {hostileRequests, runCopied, sendRawRequest, shells} from "./copied_commands.mjs";
import {burst, measureTasks} from "./request_burst.mjs";

const SKIPPED = 77;
const CHROMIUM = process.env.KESTROVE_CHROMIUM || "/usr/bin/chromium";
const DEMO_KEY = "demo-private-key";
const DEMO_TOKEN = "alice-token";
const DEMO_ANSWERS = 19;
const REBOUND_NAME = "rebound.attacker.example";
const LIST_ROWS = 500;  // requests the dashboard shows at a time

function skip(why) {
  console.log(`dashboard browser test skipped: ${why}`);
  process.exit(SKIPPED);
}

const options = Object.fromEntries(process.argv.slice(2).map((arg) => {
  const equals = arg.indexOf("=");
  return [arg.slice(0, equals), arg.slice(equals + 1)];
}));
for (const name of ["devserver", "host", "module", "seed", "game", "port", "artefacts"]) {
  if (!options[name]) {
    console.error(`dashboard_test.mjs: ${name}=... is missing`);
    process.exit(2);
  }
}
const port = Number(options.port);
const base = `http://127.0.0.1:${port}`;

if (!existsSync(CHROMIUM)) {
  skip(`${CHROMIUM} is not installed (Debian's chromium package)`);
}
if (Number(process.versions.node.split(".")[0]) < 20) {
  skip(`playwright-core needs Node.js 20 or later, this is ${process.version}`);
}
let chromium;
try {
  ({chromium} = await import("playwright-core"));
} catch (error) {
  skip("playwright-core is not installed (npm ci in tests/browser, as scripts/setup.sh does)");
}

function md5(text) {
  return createHash("md5").update(text, "utf8").digest("hex");
}

// GET of `target` on the server, with the Host header the caller gives.
function get(target, host = `127.0.0.1:${port}`) {
  return new Promise((resolve, reject) => {
    const request = http.get({host: "127.0.0.1", port, path: target, headers: {Host: host}},
        (response) => {
          let body = "";
          response.setEncoding("utf8");
          response.on("data", (chunk) => body += chunk);
          response.on("end", () => resolve({status: response.statusCode, body}));
        });
    request.on("error", reject);
    request.setTimeout(30000, () => request.destroy(new Error(`GET ${target}: no answer`)));
  });
}

// A page of another origin that tries what a hostile site would: a form and
// requests that need no leave of the server (text/plain, no-cors), and a
// JSON request that does. Served on a port of its own; resolves to its server.
function hostilePage(target) {
  return `<!doctype html><html><body>
<form id="reset" method="POST" action="${target}/_dev/reset" target="sink">
  <input name="a" value="b"></form>
<iframe name="sink"></iframe>
<script>
  const plain = {mode: "no-cors", headers: {"Content-Type": "text/plain"}};
  const fault = JSON.stringify({count: 1000, close: true});
  window.attempts = Promise.allSettled([
    fetch("${target}/_dev/reset", {...plain, method: "POST", body: "{}"}),
    fetch("${target}/_dev/faults", {...plain, method: "POST", body: fault}),
    fetch("${target}/_dev/clock", {...plain, method: "POST", body: '{"offset_seconds": 86400}'}),
    fetch("${target}/_dev/faults", {method: "POST", body: fault,
      headers: {"Content-Type": "application/json"}}),
  ]).then((results) => results.map((result) => result.status));
  document.getElementById("reset").submit();
</script></body></html>`;
}

function serveHostilePage() {
  const hostile = http.createServer((request, response) => {
    response.writeHead(200, {"Content-Type": "text/html"});
    response.end(hostilePage(base));
  });
  return new Promise((resolve) => hostile.listen(0, "127.0.0.1", () => resolve(hostile)));
}

function startServer() {
  // Started beside the seed, which the page then names as a developer would give it.
  const server = spawn(options.devserver, ["--memory", "--seed", path.basename(options.seed),
    "--host", "127.0.0.1", "--port", String(port)],
  {cwd: path.dirname(options.seed), stdio: ["ignore", "pipe", "pipe"]});
  server.output = "";
  server.stdout.setEncoding("utf8");
  server.stdout.on("data", (text) => server.output += text);
  server.stderr.setEncoding("utf8");
  server.stderr.on("data", (text) => server.output += text);
  return new Promise((resolve, reject) => {
    const guard = setTimeout(() => reject(new Error(`no address line: ${server.output}`)), 30000);
    server.stdout.on("data", () => {
      if (server.output.includes("listening on")) {
        clearTimeout(guard);
        resolve(server);
      }
    });
    server.on("exit", (status) => {
      clearTimeout(guard);
      reject(new Error(`kestrove-devserver ended (${status}): ${server.output}`));
    });
  });
}

const started = Date.now();
const scratch = mkdtempSync(path.join(tmpdir(), "kestrove-browser-"));
let server = null;
let hostile = null;
let context = null;
let page = null;
let checks = 0;
function check(condition, what) {
  assert.ok(condition, what);
  ++checks;
}

try {
  server = await startServer();

  // The demo, played through the module as a game would.
  const played = spawnSync(options.host, ["--module", options.module, options.game],
      {cwd: scratch, encoding: "utf8", timeout: 120000});
  assert.equal(played.status, 0, `kestrove-host: ${played.stderr}`);
  const successes = played.stdout.split("\n").filter((line) =>
    line.startsWith('{"expr": 2, "args": [], "value": "true"}')).length;
  check(successes === DEMO_ANSWERS, `the demo's ${DEMO_ANSWERS} answers succeeded (${successes})`);

  // A client built for localhost: it signs with http://localhost:PORT.
  const target = "/api/game/v1_2/time/?game_id=1";
  const localhostSigned = await get(
      `${target}&signature=${md5(`http://localhost:${port}${target}${DEMO_KEY}`)}`,
      `localhost:${port}`);
  check(localhostSigned.body.includes("The signature you entered for the request is invalid."),
      "the request signed for localhost is refused");

  context = await chromium.launchPersistentContext(path.join(scratch, "profile"), {
    executablePath: CHROMIUM,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      // A name of another site that resolves to this machine, as DNS rebinding makes it.
      `--host-resolver-rules=MAP ${REBOUND_NAME} 127.0.0.1`],
    viewport: {width: 1500, height: 1100},
  });
  page = context.pages()[0] || await context.newPage();
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(error.message));
  await page.goto(`${base}/_dev/`);

  // Only this machine reaches a server on 127.0.0.1: no warning.
  await page.locator("#version").filter({hasText: /\d/}).waitFor();
  check(await page.locator("#exposure-warning").isHidden(), "no exposure warning on loopback");

  // Every request, with its verdict.
  const rows = page.locator("#requests .request");
  await page.waitForFunction((count) =>
    document.querySelectorAll("#requests .request").length >= count, DEMO_ANSWERS + 1);
  check(await rows.count() === DEMO_ANSWERS + 1, "the page lists the demo's requests and the bad one");
  check(await page.locator('#requests .request[data-signature="valid"]').count() === DEMO_ANSWERS,
      "the demo's requests are valid");
  const resources = await page.locator("#requests .resource").allTextContents();
  for (const resource of ["users/auth", "sessions/open", "scores/add", "trophies/add-achieved",
    "data-store/update", "friends", "sessions/close"]) {
    check(resources.includes(resource), `the request ${resource} is listed`);
  }
  check((await rows.first().locator(".resource").textContent()) === "time",
      "the newest request comes first");
  const aliceRow = page.locator("#requests .request", {hasText: "scores/add"}).last();
  check((await aliceRow.locator(".player").textContent()) === "Alice", "the player is shown");
  check((await aliceRow.locator(".answer").textContent()).includes("success"),
      "the answer's success is shown");

  // The bad signature and why.
  const invalid = page.locator('#requests .request[data-signature="invalid"]');
  check(await invalid.count() === 1, "one request has an invalid signature");
  check((await invalid.locator(".answer").textContent())
      .includes("The signature you entered for the request is invalid."), "its message is shown");
  await invalid.click();
  const hint = page.locator("#requests .details .hint");
  await hint.waitFor();
  const hintText = await hint.textContent();
  check(hintText.includes(`--base-url http://localhost:${port}`), "the hint names the fix");
  check(hintText.includes("localhost and 127.0.0.1"), "the hint explains localhost");
  check(hintText.includes(`${base}/api/game/v1_2/time/?game_id=1[private key of game 1]`),
      "the signed text is shown with the key masked");
  check(!hintText.includes(DEMO_KEY), "the private key is not shown");

  // The store: the demo's scores, data and trophies.
  const highScores = page.locator('#tables .score-table[data-table="1"]');
  await page.waitForFunction(() =>
    (document.querySelector('#tables .score-table[data-table="1"]') || {}).textContent
        ?.includes("2000 points"));
  const scoresText = await highScores.textContent();
  for (const text of ["2000 points", "950 points", "Guest Gary (guest)", "level 5"]) {
    check(scoresText.includes(text), `the score table shows ${text}`);
  }
  const gameData = await page.locator("#data").textContent();
  check(gameData.includes("best_player") && gameData.includes("Alice"),
      "the game's data holds best_player");
  check((await page.locator('#data tr[data-key="coins"] td.value').textContent()) === "275",
      "the player's coins were updated to 275");
  check((await page.locator('#trophies tr[data-trophy="2"] td.holders').textContent())
      .includes("Alice"), "Alice holds the trophy the demo granted");
  const pageText = await page.locator("body").textContent();
  check(!pageText.includes(DEMO_TOKEN) && !pageText.includes(DEMO_KEY),
      "tokens and keys stay masked until asked for");

  // The picture of the README (with picture=PATH, as the test command gives it).
  await page.evaluate(() => window.scrollTo(0, 0));
  const picture = await page.screenshot({path: path.join(options.artefacts, "dashboard.png"),
    fullPage: true});
  if (options.picture) {
    writeFileSync(options.picture, picture);
  }

  // A fault queued from the page reaches the next request.
  await page.selectOption("#fault-kind", "body");
  await page.fill("#fault-status", "503");
  const injected = '{"response":{"success":"false","message":"Injected by the browser test"}}';
  await page.fill("#fault-body", injected);
  await page.click("#queue-fault");
  await page.locator("#fault-result", {hasText: "Queued"}).waitFor();
  const faulted = await get(`${target}&signature=${md5(`${base}${target}${DEMO_KEY}`)}`);
  check(faulted.status === 503 && faulted.body === injected, "the next request met the fault");
  const faultRow = page.locator("#requests .request").first();
  await faultRow.locator(".badge.fault").waitFor();
  check((await faultRow.locator(".answer").textContent()).includes("HTTP 503"),
      "the page shows the faulted request");

  // A page of another origin: nothing changes, and the console says why.
  hostile = await serveHostilePage();
  // The store as it stands, but for the time it was read at.
  const storeNow = async () => ({...JSON.parse((await get("/_dev/store")).body), now: 0});
  const before = await storeNow();
  const requestsBefore = JSON.parse((await get("/_dev/requests")).body).requests.length;
  const attacker = await context.newPage();
  await attacker.goto(`http://127.0.0.1:${hostile.address().port}/`);
  await attacker.evaluate(() => window.attempts);
  await attacker.waitForFunction(() => {
    try {
      return window.frames.sink.location.href !== "about:blank";
    } catch {
      return true;  // the answer of another origin came into the frame
    }
  });
  check(JSON.parse((await get("/_dev/faults")).body).pending === 0,
      "a page of another origin queued no faults");
  check(JSON.parse((await get("/_dev/clock")).body).offset_seconds === 0,
      "a page of another origin did not move the clock");
  const after = await storeNow();
  check(JSON.stringify(after) === JSON.stringify(before), "a page of another origin changed nothing");
  check(JSON.parse((await get("/_dev/requests")).body).requests.length === requestsBefore,
      "a page of another origin did not reset the store and its log");
  check(server.output.includes("refused POST /_dev/reset (HTTP 403)") &&
      server.output.includes("refused POST /_dev/faults (HTTP 403)"),
      "the console says what it refused");

  // A page of another name that resolves to this machine cannot read the store.
  const rebound = await attacker.goto(`http://${REBOUND_NAME}:${port}/_dev/store`);
  check(rebound.status() === 403, `a page of ${REBOUND_NAME} cannot read the store`);
  const reboundText = await rebound.text();
  check(!reboundText.includes(DEMO_KEY) && !reboundText.includes(DEMO_TOKEN),
      "the refusal holds no key or token");
  const foreignHost = await get("/_dev/store", `${REBOUND_NAME}:${port}`);
  check(foreignHost.status === 403 && !foreignHost.body.includes(DEMO_KEY),
      "a request with a foreign Host cannot read the store");
  await attacker.close();

  // --- reading the list ------------------------------------------------------------------
  const signed = (target) => `${target}&signature=${md5(`${base}${target}${DEMO_KEY}`)}`;
  const newestNumber = () => page.evaluate(() =>
    Number(document.querySelector("#requests .request")?.dataset.number || 0));
  const waitForRow = (number) => page.waitForFunction((wanted) =>
    document.querySelector(`#requests .request[data-number="${wanted}"]`), number);
  const lastLogged = async () => JSON.parse((await get("/_dev/requests")).body).last;
  // Waits until the page has read the store `times` more times.
  const storeReads = async (times) => {
    const now = await page.evaluate(() => Number(document.body.dataset.storeReads || 0));
    await page.waitForFunction((wanted) =>
      Number(document.body.dataset.storeReads || 0) >= wanted, now + times);
  };

  // Long arguments at 1400 px: the list has the room, and breaks between pieces only.
  await page.setViewportSize({width: 1400, height: 1000});
  const wrapTarget = "/api/game/v1_2/data-store/set/?game_id=1&key=wrap_check" +
      "&data=hello%20world%201-2%20it's%20420000000000%20and%20a%20longer%20text%20than%20fits";
  assert.equal(JSON.parse((await get(signed(wrapTarget))).body).response.success, "true");
  const controlTarget = "/api/game/v1_2/data-store/set/?game_id=1&key=control&data=a%0Ab%09c%01d";
  assert.equal(JSON.parse((await get(signed(controlTarget))).body).response.success, "true");
  const wrapNumber = (await lastLogged()) - 1;
  await waitForRow(wrapNumber + 1);
  const wholeLines = await page.evaluate((number) => {
    const cell = document.querySelector(
        `#requests .request[data-number="${number}"] .arguments`);
    // The lines a run of text covers, by the tops of its boxes.
    const lines = (word) => {
      const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.data.indexOf(word);
        if (at >= 0) {
          const range = document.createRange();
          range.setStart(node, at);
          range.setEnd(node, at + word.length);
          return new Set([...range.getClientRects()].map((box) => Math.round(box.top))).size;
        }
      }
      return -1;
    };
    return {number: lines("420000000000"), world: lines("world"), hyphened: lines("1-2"),
      cellWidth: cell.getBoundingClientRect().width};
  }, wrapNumber);
  check(wholeLines.number === 1, `a number is kept on one line (${wholeLines.number})`);
  check(wholeLines.world === 1 && wholeLines.hyphened === 1,
      `words are kept on one line (${wholeLines.world}, ${wholeLines.hyphened})`);
  check(wholeLines.cellWidth > 200, `the arguments have room (${wholeLines.cellWidth} px)`);

  // Control characters are shown as escapes.
  const controlRow = page.locator(`#requests .request[data-number="${wrapNumber + 1}"]`);
  check((await controlRow.locator(".arguments").textContent()).includes("data=a\\x0ab\\x09c\\x01d"),
      "control characters are shown escaped");

  // Keyboard: the list is one stop of the Tab key. The arrow keys, Home and End
  // move in it, Enter opens a request and Escape closes it, from the row or
  // from a button of its details; the next Tab leaves the list for the Controls.
  const active = () => page.evaluate(() => {
    const node = document.activeElement;
    return {number: node.classList.contains("request") ? Number(node.dataset.number) : null,
      id: node.id, copy: node.dataset.copy || null, tag: node.outerHTML.slice(0, 80)};
  });
  await page.focus("#clear-requests");
  await page.keyboard.press("Tab");
  check((await active()).number !== null, "Tab from the list's tools reaches a request");
  await page.keyboard.press("Home");
  check((await active()).number === wrapNumber + 1, "Home moves to the newest request");
  await page.keyboard.press("ArrowDown");
  check((await active()).number === wrapNumber, "the down arrow moves to the next request");
  await page.keyboard.press("End");
  check((await active()).number === await page.evaluate(() =>
    Number([...document.querySelectorAll("#requests .request")].at(-1).dataset.number)),
  "End moves to the oldest request");
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("Home");
  await page.keyboard.press("Enter");
  const controlDetails = page.locator(`#requests .details[data-number="${wrapNumber + 1}"]`);
  await controlDetails.waitFor();
  check(await controlRow.getAttribute("aria-expanded") === "true", "Enter opens the details");
  await page.keyboard.press("Escape");
  await controlDetails.waitFor({state: "detached"});
  check(await controlRow.getAttribute("aria-expanded") === "false", "Escape closes them");
  await page.keyboard.press("Enter");
  await page.keyboard.press("Tab");
  check((await active()).copy === "URL", "Tab goes on to the buttons of the open details");
  await page.keyboard.press("Escape");
  await controlDetails.waitFor({state: "detached"});
  check((await active()).number === wrapNumber + 1, "Escape from a button closes the details");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Shift+Tab");
  check((await active()).id === "clear-requests", "Shift+Tab leaves the list backwards");
  await page.keyboard.press("Tab");
  check((await active()).number === wrapNumber, "the list keeps the request it was left at");
  await page.keyboard.press("Tab");
  const afterList = await active();
  check(afterList.id === "fault-kind", `the next Tab reaches the Controls (${afterList.tag})`);

  // Nothing of the page's bar lies over the Controls, at either layout.
  for (const width of [1400, 1000]) {
    await page.setViewportSize({width, height: 1000});
    const select = await page.evaluate(() => {
      const field = document.getElementById("fault-kind");
      field.scrollIntoView({block: "start"});
      const box = field.getBoundingClientRect();
      const badge = document.getElementById("connection").getBoundingClientRect();
      return {
        underBadge: badge.left < box.right && box.left < badge.right && badge.top < box.bottom &&
          box.top < badge.bottom,
        reached: document.elementFromPoint(box.left + 20, box.top + box.height / 2) === field,
      };
    });
    check(!select.underBadge && select.reached,
        `at ${width} px the fault's kind is not under the badge (${JSON.stringify(select)})`);
  }
  await page.setViewportSize({width: 1400, height: 1000});

  // Copy as URL and as curl, with the shell's quoting of the single quote.
  const wrapRow = page.locator(`#requests .request[data-number="${wrapNumber}"]`);
  await wrapRow.click();
  const wrapDetails = page.locator(`#requests .details[data-number="${wrapNumber}"]`);
  await wrapDetails.waitFor();
  const wrapUrl = `${base}${signed(wrapTarget)}`;
  check(await wrapDetails.locator('button[data-copy="URL"]').getAttribute("data-text") === wrapUrl,
      "the request is copied as its URL");
  check(await wrapDetails.locator('button[data-copy="curl"]').getAttribute("data-text") ===
      `curl '${wrapUrl.replace("'", "'\\''")}'`, "the request is copied as a curl command");
  await context.grantPermissions(["clipboard-read", "clipboard-write"], {origin: base});
  await wrapDetails.locator('button[data-copy="URL"]').click();
  await wrapDetails.locator('button[data-copy="URL"]', {hasText: "Copied"}).waitFor();
  check(await page.evaluate(() => navigator.clipboard.readText()) === wrapUrl,
      "the clipboard holds the URL");
  await wrapRow.click();

  // The copies mask what the arguments mask, and the whole command is a
  // button of its own. Every part of a copied command is quoted for the
  // shell, whatever the request line held: run by real shells, each hands
  // curl the request's method and URL, and does nothing else.
  const details = async (number) => {
    await waitForRow(number);
    const row = page.locator(`#requests .request[data-number="${number}"]`);
    await row.click();
    const open = page.locator(`#requests .details[data-number="${number}"]`);
    await open.waitFor();
    const copied = Object.fromEntries(await open.locator("button[data-copy]").evaluateAll(
        (buttons) => buttons.map((button) => [button.dataset.copy, button.dataset.text])));
    const shown = await page.locator("#requests").textContent();
    await row.click();
    return {copied, shown};
  };
  const maskedToken = (target) => target.replace(/([?&]user_token=)[^&]*/g, "$1****");
  for (const hostileRequest of hostileRequests(DEMO_TOKEN)) {
    const number = (await lastLogged()) + 1;
    await sendRawRequest(port, hostileRequest);
    const entry = JSON.parse((await get(`/_dev/requests?since=${number - 1}`)).body)
        .requests.find((logged) => logged.number === number);
    assert.ok(entry, `the request line ${JSON.stringify(hostileRequest.line)} was logged`);
    const {copied, shown} = await details(number);
    const masked = maskedToken(entry.target);
    const method = entry.method === "GET" ? [] : ["-X", entry.method];
    const wanted = {"curl": [...method, `${base}${masked}`]};
    if (masked !== entry.target) {
      wanted["curl with the token"] = [...method, `${base}${entry.target}`];
      check(!shown.includes(DEMO_TOKEN) && !copied.curl.includes(DEMO_TOKEN) &&
          !copied.URL.includes(DEMO_TOKEN), "the copies and the page mask the token");
    }
    check(JSON.stringify(Object.keys(copied).sort()) ===
        JSON.stringify(["URL", ...Object.keys(wanted)].sort()),
    `the copies offered for ${JSON.stringify(entry.method)} (${Object.keys(copied)})`);
    for (const [what, args] of Object.entries(wanted)) {
      for (const shell of shells()) {
        const ran = runCopied(shell, copied[what], scratch);
        check(JSON.stringify(ran.args) === JSON.stringify(args) && ran.left.length === 0,
            `${shell} runs the ${what} of ${JSON.stringify(hostileRequest.line)} as curl ` +
            `${JSON.stringify(args)} alone: ${copied[what]} gave ${JSON.stringify(ran)}`);
      }
    }
  }

  // Filters.
  const visibleResources = () => page.locator("#requests .request:visible .resource")
      .allTextContents();
  await page.selectOption("#filter-resource", "scores/add");
  const scoreRows = await visibleResources();
  check(scoreRows.length >= 1 && scoreRows.every((resource) => resource === "scores/add"),
      `the resource filter shows that resource only (${scoreRows.join(", ")})`);
  await page.selectOption("#filter-resource", "");
  await page.selectOption("#filter-player", "Alice");
  const playerRows = await page.locator("#requests .request:visible .player").allTextContents();
  check(playerRows.length > 0 && playerRows.every((player) => player === "Alice"),
      "the player filter shows that player only");
  await page.selectOption("#filter-player", "");
  await page.check("#filter-refused");
  const refusedRows = page.locator("#requests .request:visible");
  check(await refusedRows.count() >= 1 && await page.locator(
      '#requests .request:visible[data-signature="invalid"]').count() === 1 &&
      (await refusedRows.locator(".answer").allTextContents())
          .every((text) => text.includes("refused")), "refused only shows the refused requests");
  await page.uncheck("#filter-refused");
  check(await page.locator("#requests .request:visible").count() ===
      await page.locator("#requests .request").count(), "without a filter every request shows");

  // Pause: the list stays as it is until it is resumed, and counts what came meanwhile.
  await waitForRow(await lastLogged());
  await page.click("#pause");
  const beforePause = await newestNumber();
  assert.equal((await get(signed("/api/game/v1_2/time/?game_id=1"))).status, 200);
  await storeReads(2);
  check(await newestNumber() === beforePause, "a paused list takes no new request");
  await page.locator("#paused-note", {hasText: "Paused: 1 new request came since"}).waitFor();
  check((await page.locator("#connection").textContent()) === "live (list paused, 1 new)",
      "the badge counts what came while paused");
  await page.click("#pause");
  await waitForRow(beforePause + 1);
  check(await newestNumber() === beforePause + 1, "a resumed list catches up");

  // A text selected in the store survives the store's redraws.
  const coins = page.locator('#data tr[data-key="coins"] td.value');
  await coins.selectText();
  await storeReads(2);
  check(await page.evaluate(() => {
    const selection = document.getSelection();
    return selection.toString() === "275" && selection.anchorNode.isConnected;
  }), "a selection in the store is kept across its refreshes");
  await page.evaluate(() => document.getSelection().removeAllRanges());

  // Open sessions follow the service's clock, and the offset field follows the offset.
  assert.equal(JSON.parse((await get(signed(
      `/api/game/v1_2/sessions/open/?game_id=1&username=Alice&user_token=${DEMO_TOKEN}`)))
      .body).response.success, "true");
  await page.locator("#sessions td.expires").first().waitFor();
  check(await page.locator("#sessions tbody tr", {hasText: "Alice"}).count() === 1,
      "the open session is listed");
  await page.click('#clock-form button[data-shift="86400"]');
  await page.locator("#sessions td.empty").waitFor();
  check(await page.locator("#sessions td.expires").count() === 0,
      "a session the service's clock has ended is not listed");
  check(await page.inputValue("#clock-seconds") === "86400", "the offset field shows the offset");
  await page.click("#clock-form button[data-offset]");
  await page.waitForFunction(() => document.getElementById("clock-seconds").value === "0");

  // How long each request took, in the list; a delay queued from the page
  // shows in the requests it held back, and the Controls list the fault,
  // with the requests it will still affect, until they have used it up.
  const durations = await page.locator("#requests .request .duration").allTextContents();
  check(durations.length > 0 && durations.every((text) => /^\d+(\.\d)? m?s$/.test(text)),
      `every request shows how long it took (${durations.slice(0, 3).join(", ")})`);
  const queuedFaults = page.locator("#queued-faults li");
  check(await queuedFaults.count() === 0 && await page.locator("#no-queued-faults").isVisible(),
      "the Controls say no fault is queued");
  await page.selectOption("#fault-kind", "delay");
  await page.fill("#fault-delay", "1200");
  await page.fill("#fault-count", "2");
  await page.click("#queue-fault");
  await page.locator('#queued-faults li[data-remaining="2"]').waitFor();
  check(await queuedFaults.count() === 1 &&
      (await queuedFaults.first().textContent()).includes("the answer comes 1200 ms late"),
      "the Controls list the queued delay");
  await page.fill("#fault-count", "1");
  for (const remaining of [1, 0]) {
    const number = (await lastLogged()) + 1;
    assert.equal((await get(signed("/api/game/v1_2/time/?game_id=1"))).status, 200);
    await waitForRow(number);
    const took = await page.locator(`#requests .request[data-number="${number}"] .duration`)
        .textContent();
    check(parseFloat(took) * (took.endsWith(" s") ? 1000 : 1) >= 1200,
        `the delayed request shows that it took ${took}`);
    if (remaining) {
      await page.locator(`#queued-faults li[data-remaining="${remaining}"]`).waitFor();
    } else {
      await page.locator("#no-queued-faults").waitFor();
    }
    check(await queuedFaults.count() === (remaining ? 1 : 0),
        `the list follows the fault as it is used (${remaining} left)`);
  }
  const delayed = page.locator(`#requests .request[data-number="${await lastLogged()}"]`);
  await delayed.click();
  check((await page.locator(`#requests .details[data-number="${await lastLogged()}"] dd.duration`)
      .textContent()).includes("ms, from its arrival"), "the details say how long it took");
  await delayed.click();

  // A misspelt player: the details say so, and which name the store holds.
  const misspeltNumber = (await lastLogged()) + 1;
  const misspelt = await get(signed(
      "/api/game/v1_2/users/auth/?game_id=1&username=Alise&user_token=a-guess"));
  check(JSON.parse(misspelt.body).response.message ===
      "No such user with the credentials passed in could be found.", "the answer is the service's");
  await waitForRow(misspeltNumber);
  await page.locator(`#requests .request[data-number="${misspeltNumber}"]`).click();
  const why = page.locator(`#requests .details[data-number="${misspeltNumber}"] .explanation`);
  await why.waitFor();
  check((await why.textContent())
      .includes('no player named "Alise" is in the store; did you mean "Alice"?'),
  "the details tell an unknown player and guess the name");

  // Faults waiting while the page is looked at: the list, then dropped with its button.
  await page.selectOption("#fault-kind", "status");
  await page.fill("#fault-status", "503");
  await page.fill("#fault-count", "3");
  await page.click("#queue-fault");
  await page.selectOption("#fault-kind", "close");
  await page.fill("#fault-count", "1");
  await page.click("#queue-fault");
  await page.locator("#queued-faults li:nth-child(2)").waitFor();
  check((await queuedFaults.allTextContents()).join(" | ").match(
      /HTTP 503 for 3 more requests.*\| the connection closes with no answer for 1 more request/),
  "the Controls list the faults in their order");

  // The page at three widths, with the list full, for people to look at; at
  // each, nothing reaches past the page's right edge.
  for (const width of [1400, 1000, 800]) {
    await page.setViewportSize({width, height: 1000});
    const pageWidth = await page.evaluate(() => {
      window.scrollTo(0, 0);
      return document.documentElement.scrollWidth;
    });
    check(pageWidth <= width, `the page fits ${width} px (${pageWidth} px)`);
    await page.screenshot({path: path.join(options.artefacts, `dashboard-${width}.png`),
      fullPage: true});
  }

  await page.click("#drop-faults");
  await page.locator("#no-queued-faults").waitFor();
  check(await queuedFaults.count() === 0 &&
      JSON.parse((await get("/_dev/faults")).body).pending === 0, "the queued faults are dropped");

  await page.setViewportSize({width: 1400, height: 1000});

  // Clear the list: the requests go, the store stays.
  await page.click("#clear-requests");
  await page.locator("#no-requests").waitFor();
  check(await page.locator("#requests .request").count() === 0, "the list is cleared");
  check(JSON.parse((await get("/_dev/requests")).body).requests.length === 0,
      "the server's log is cleared");
  await storeReads(1);
  check((await coins.textContent()) === "275", "clearing the list keeps the store");
  assert.equal((await get(signed("/api/game/v1_2/time/?game_id=1"))).status, 200);
  await page.locator("#requests .request").first().waitFor();
  check(await page.locator("#requests .request").count() === 1, "new requests show after a clear");

  // Reset: the store, the log, the faults and the clock go back, and so does
  // what the page said of the clock and of a fault it could not queue.
  await page.click('#clock-form button[data-shift="86400"]');
  await page.locator("#clock-result", {hasText: "The service's time is now"}).waitFor();
  await page.selectOption("#fault-kind", "json");
  await page.fill("#fault-json", '{"status": 99}');
  await page.click("#queue-fault");
  await page.locator("#fault-result.error").waitFor();
  page.once("dialog", (dialog) => dialog.accept());
  await page.click("#reset-store");
  await page.locator("#reset-result", {hasText: "The store holds the seed again."}).waitFor();
  await storeReads(1);
  const today = new Date(JSON.parse((await get("/_dev/clock")).body).now * 1000)
      .toISOString().slice(0, 10);
  const afterReset = await page.evaluate(() => Object.fromEntries(
      ["clock-result", "fault-result", "service-time", "clock-offset"].map((id) =>
        [id, document.getElementById(id).textContent])));
  check(afterReset["clock-result"] === "" && afterReset["fault-result"] === "",
      `the lines of the clock and the faults follow the reset (${JSON.stringify(afterReset)})`);
  check(afterReset["service-time"].startsWith(today) &&
      !afterReset["service-time"].includes("moved") && afterReset["clock-offset"] === "not moved",
  `the service's time follows the reset (${JSON.stringify(afterReset)})`);
  check(await page.locator("#requests .request").count() === 0 &&
      await page.locator("#no-requests").isVisible(), "the reset empties the list");

  // A burst of a thousand requests, signed or not, for players or for none:
  // the page takes it in slices, and no task of the page takes longer than
  // 100 ms. The Long Tasks API tells each task's time from its start to its
  // end, which a busy machine stretches by the time the page waited for a
  // processor; so the check is on each task's processor time, from a trace,
  // and both are told. (A page that draws the list in one piece has tasks of
  // several hundred milliseconds of processor time.) Should other work on the
  // machine still stretch one, the burst is tried again, up to three times.
  const burstTarget = (i) => [
    signed(`/api/game/v1_2/data-store/set/?game_id=1&key=burst_${i % 5}&data=value%20${i}` +
      `&username=Alice&user_token=${DEMO_TOKEN}`),
    signed("/api/game/v1_2/time/?game_id=1"),
    `/api/game/v1_2/time/?game_id=1&signature=${"0".repeat(32)}`,
    signed(`/api/game/v1_2/scores/?game_id=1&table_id=1&limit=${1 + i % 9}`),
  ][i % 4];
  await page.setViewportSize({width: 1000, height: 900});
  const bursts = [];
  for (let attempt = 0; attempt < 3; ++attempt) {
    bursts.push(await measureTasks(page, async () => {
      await burst(port, 1000, burstTarget);
      await waitForRow(await lastLogged());
      await page.waitForFunction((rows) => document.querySelectorAll("#requests .request")
          .length === rows, LIST_ROWS);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    }));
    if (bursts.at(-1).processor[0] <= 100) {
      break;
    }
  }
  const tasks = bursts.map((times) => `processor ${times.processor.slice(0, 4).join(", ")}; ` +
    `from start to end ${times.wall.slice(0, 4).join(", ") || "none over 50"}`).join(" / ");
  console.log(`dashboard browser test: a burst of 1000 requests, the page's longest tasks (ms): ${
    tasks}`);
  check(bursts.at(-1).processor[0] <= 100,
      `no task of the page took over 100 ms during a burst of 1000 requests (${tasks})`);

  // With the list full at 1000 px, the Controls below it are not far down the
  // page, and one click away from anywhere on it.
  const sizes = await page.evaluate(() => ({window: window.innerHeight,
    controls: document.getElementById("controls").getBoundingClientRect().top + window.scrollY}));
  check(sizes.controls < 1.5 * sizes.window,
      `the Controls begin ${sizes.controls} px down the page with a full list`);
  for (const at of ["bottom", "top"]) {
    await page.evaluate((where) => window.scrollTo(0, where === "top" ? 0 : 1e6), at);
    await page.click('#bar a[href="#controls"]');
    const field = await page.locator("#fault-kind").boundingBox();
    check(field && field.y >= 44 && field.y + field.height <= sizes.window,
        `the Controls' link in the bar brings them into view from the page's ${at}`);
  }

  // At 2000 requests the list says that older ones are in the log, and pages back to them.
  await burst(port, 2000 - (await lastLogged() - JSON.parse((await get("/_dev/requests?before=1")).body)
      .cleared_at), burstTarget);
  const log = JSON.parse((await get("/_dev/requests?before=1")).body);
  await waitForRow(log.last);
  const olderWords = `${log.last - LIST_ROWS + 1 - log.first} older requests in the log.`;
  await page.locator("#pages-text", {hasText: olderWords}).waitFor();
  check(await page.locator("#show-older").isVisible() &&
      (await page.locator("#list-end").textContent()).includes(olderWords.slice(0, -1)),
  `the list says that older requests are in the log, above and below it (${olderWords})`);
  const shownRange = () => page.evaluate(() => {
    const numbers = [...document.querySelectorAll("#requests .request")].map((row) =>
      Number(row.dataset.number));
    return {newest: numbers[0], oldest: numbers.at(-1), count: numbers.length};
  });
  // Until the list shows the requests from `newest` down to `oldest`, drawn whole.
  const showing = (newest, oldest) => page.waitForFunction(([high, low]) => {
    const rows = document.querySelectorAll("#requests .request");
    return rows.length && Number(rows[0].dataset.number) === high &&
      Number(rows[rows.length - 1].dataset.number) === low;
  }, [newest, oldest]);
  let range = await shownRange();
  let pages = 0;
  while (await page.locator("#show-older").isVisible() && pages < 10) {
    await page.click("#show-older");
    await showing(range.oldest - 1, Math.max(log.first, range.oldest - LIST_ROWS));
    range = await shownRange();
    ++pages;
  }
  check(range.oldest === log.first && pages === Math.ceil((log.last - log.first + 1) / LIST_ROWS) - 1,
      `paging back reaches the oldest request of the log in ${pages} pages (${JSON.stringify(range)})`);
  check((await page.locator("#connection").textContent()).includes("older requests shown") &&
      await page.locator("#pages-text", {hasText: "newer requests in the log"}).isVisible(),
  "the page says that it shows older requests");
  assert.equal((await get(signed("/api/game/v1_2/time/?game_id=1"))).status, 200);
  await storeReads(2);
  check((await shownRange()).newest === range.newest, "older requests are not pushed away by new ones");
  await page.click("#show-newest");
  await showing(log.last + 1, log.last + 2 - LIST_ROWS);
  check(await page.locator("#pages-text", {hasText: "older requests in the log"}).isVisible() &&
      !await page.locator("#show-newer").isVisible(), "the list goes back to the newest requests");
  await page.setViewportSize({width: 1400, height: 1000});

  // What went wrong before there was a request to answer (a "problem"), and
  // a request the log kept only in part ("omittedBytes"), from a log made
  // for a page of its own.
  const problem = "this port speaks plain HTTP and the client tried TLS: build the module for " +
    `http://127.0.0.1:${port}`;
  const made = (number, fields) => ({number, time: Date.now(), method: "GET",
    target: "/api/game/v1_2/time/?game_id=1", host: `127.0.0.1:${port}`,
    path: "/api/game/v1_2/time/", player: "", arguments: {game_id: "1"}, signature: "valid",
    signature_hint: null, status: 200, success: "true", message: "", explanation: null,
    answer: "{}", answer_size: 2, fault: null, duration_ms: 0.5, ...fields});
  const madeLog = {last: 2, cleared_at: 0, first: 1, next_since: null, requests: [
    made(1, {method: "", target: "", host: "", path: "", arguments: null, signature: "unchecked",
      status: 400, success: null, answer: problem, answer_size: problem.length, problem}),
    made(2, {omittedBytes: 1234567}),
  ]};
  const fixture = await context.newPage();
  fixture.on("pageerror", (error) => pageErrors.push(error.message));
  await fixture.route((url) => url.pathname === "/_dev/requests", (route) =>
    route.fulfill({contentType: "application/json", body: JSON.stringify(madeLog)}));
  await fixture.goto(`${base}/_dev/`);
  const madeRow = (number) => fixture.locator(`#requests .request[data-number="${number}"]`);
  await madeRow(2).waitFor();
  check((await madeRow(1).locator(".answer").textContent()) === `problem ${problem}` &&
      (await madeRow(1).locator(".badge.problem").count()) === 1, "a problem shows in its row");
  await madeRow(1).click();
  const problemDetails = fixture.locator('#requests .details[data-number="1"]');
  check((await problemDetails.locator(".problem-box").textContent()) ===
      `What happened: ${problem}` && await problemDetails.locator("button.copy").count() === 0,
  "its details say what happened, and offer no request to copy");
  check((await madeRow(2).locator(".badge.cut").textContent()) === "1.2 MB not kept",
      "a request kept in part says so in its row, with how much");
  await madeRow(2).click();
  check((await fixture.locator('#requests .details[data-number="2"] .omitted').textContent())
      .startsWith("1.2 MB of this request were not kept"), "and in its details");
  await fixture.close();

  // The service's own problems, where it logs them (a TLS handshake on its plain port).
  await sendRawRequest(port, {line: "\u0016\u0003\u0001\u0000\u0005\u0001\u0000\u0000\u0001\u0000"});
  const logged = JSON.parse((await get(`/_dev/requests?since=${await lastLogged() - 5}`)).body)
      .requests.filter((entry) => entry.problem);
  if (logged.length) {
    await waitForRow(logged.at(-1).number);
    check((await page.locator(`#requests .request[data-number="${logged.at(-1).number}"] .answer`)
        .textContent()).includes(logged.at(-1).problem), "the service's own problem shows");
  }

  // An unreachable server: the badge stays in view and the page says its data is stale.
  await page.route("**/_dev/**", (route) => route.abort());
  await page.locator("#connection.lost").waitFor();
  await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
  const badge = await page.locator("#connection").boundingBox();
  check(badge && badge.y >= 0 && badge.y < 100, "the badge stays in view");
  check(await page.evaluate(() => document.body.classList.contains("stale")),
      "the page marks its data as stale");
  await page.screenshot({path: path.join(options.artefacts, "dashboard-stale.png")});
  await page.unroute("**/_dev/**");
  await page.locator("#connection.live").waitFor();
  check(!await page.evaluate(() => document.body.classList.contains("stale")),
      "the stale mark goes when the server answers again");
  await page.evaluate(() => window.scrollTo(0, 0));

  check(pageErrors.length === 0, `the page ran without errors: ${pageErrors.join("; ")}`);
  check(server.output.includes("#1 users/auth player Alice, signature valid -> success"),
      "the console shows the requests");
  check(!server.output.includes(DEMO_TOKEN), "the console never shows the token");

  console.log(`dashboard browser test: ${checks} checks passed in ${
    ((Date.now() - started) / 1000).toFixed(1)} s; screenshot in ${
    path.join(options.artefacts, "dashboard.png")}`);
} catch (error) {
  console.error(`dashboard browser test failed after ${checks} checks: ${error.message}`);
  if (page) {
    await page.screenshot({path: path.join(options.artefacts, "dashboard-failure.png"),
      fullPage: true}).catch(() => {});
  }
  if (server) {
    console.error(`kestrove-devserver's output:\n${server.output}`);
  }
  process.exitCode = 1;
} finally {
  if (context) {
    await context.close().catch(() => {});
  }
  if (hostile) {
    hostile.close();
  }
  if (server && server.exitCode === null) {
    server.kill("SIGTERM");
  }
  rmSync(scratch, {recursive: true, force: true});
}
