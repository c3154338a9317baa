// kestrove-devserver's dashboard: reads the JSON endpoints under /_dev/ and
// shows the requests as they come, the store, and the controls. Everything
// that came from a request is put on the page as text, never as markup.
"use strict";

(() => {
  const API_ROOT = "/api/game/v1_2/";
  // Requests on the page at a time: the newest, or a page of older ones. The
  // log keeps far more; the page says so and pages back to them.
  const ROWS = 500;
  const MOST_PAGES_PER_POLL = 10;
  // The longest stretch of making rows before the page draws them and takes
  // its turn again: a burst of requests never holds up a click or a key, and
  // what the page then lays out is what this time made.
  const SLICE_MS = 5;
  // A few new rows are marked as they come; a burst's are not (each mark is
  // redrawn for a second and a half).
  const MOST_MARKED_ROWS = 20;
  const LONGEST_SHOWN = 300;     // characters of a value before it is cut
  const MASK = "****";           // what the log shows instead of a secret
  const REQUEST_POLL_MS = 1000;
  const STORE_POLL_MS = 2000;

  const state = {
    // The list: a run of request numbers (they have no gaps), newest first.
    rows: new Map(),      // number -> {entry, row, details}, oldest first; row null until drawn
    following: true,      // the list shows the newest requests and takes new ones
    last: 0,              // while following: the number the next read starts after
    clearedAt: null,      // the log's "cleared_at" that the list belongs to
    log: {last: 0, first: null},  // the log's counters as last read
    heldAt: 0,            // the log's last number when the list was paused
    focused: null,        // the number of the row that is the list's stop of the Tab key
    drawing: 0,           // changes when the list starts anew: a drawing under way stops
    choices: {"filter-resource": new Set(), "filter-player": new Set()},
    store: null,
    storeReadAt: 0,       // Date.now() when the store was read
    offset: 0,            // the clock's offset in seconds
    clock: null,          // {now, readAt}: the service's time when /_dev/clock was read
    clockSaid: null,      // the offset that the clock's result line speaks of
    storeWaiting: false,  // a store read came while the reader had text selected in it
    storeReads: 0,
    paused: false,
    lastContact: 0,       // Date.now() of the last answer from the server
  };
  // --- helpers ---------------------------------------------------------------------------

  function el(tag, props, ...children) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(props || {})) {
      if (name === "class") {
        node.className = value;
      } else if (name === "dataset") {
        Object.assign(node.dataset, value);
      } else if (name.startsWith("on")) {
        node.addEventListener(name.slice(2), value);
      } else {
        node[name] = value;
      }
    }
    for (const child of children.flat()) {
      if (child !== null && child !== undefined) {
        node.append(child instanceof Node ? child : String(child));
      }
    }
    return node;
  }

  // Control characters would show as boxes or break lines: they are written
  // as escapes, \xHH as the console writes them, so that "a\nb" and "ab" never
  // look alike (and the C1 controls, which the console passes on, as \u00HH).
  function visible(text) {
    return String(text).replace(/[\u0000-\u001f\u007f-\u009f]/g, (c) => {
      const code = c.charCodeAt(0);
      const hex = code.toString(16).padStart(2, "0");
      return code <= 0x7f ? `\\x${hex}` : `\\u00${hex}`;
    });
  }

  function shorten(text, most = LONGEST_SHOWN) {
    text = visible(text);
    return text.length <= most ? text : `${text.slice(0, most)}… (${text.length} characters)`;
  }

  async function fetchJson(url, options) {
    const response = await fetch(url, options);
    const text = await response.text();
    let body = null;
    try {
      body = JSON.parse(text);
    } catch (error) {
      body = null;
    }
    if (!response.ok) {
      throw new Error(body && body.error ? body.error : `HTTP ${response.status}`);
    }
    return body;
  }

  // Every change is sent as JSON: the server refuses any other kind, which is
  // what a form or a script on another site could send without asking.
  function sendJson(method, url, value) {
    return fetchJson(url, {
      method,
      headers: {"Content-Type": "application/json"},
      body: value === undefined ? undefined : JSON.stringify(value),
    });
  }

  // While the server does not answer, what the page shows is what it was:
  // the page says so, and since when.
  function setConnected(connected) {
    if (connected) {
      state.lastContact = Date.now();
    }
    document.body.classList.toggle("stale", !connected);
    showBadge();
  }

  function showBadge() {
    const connected = !document.body.classList.contains("stale");
    const badge = document.getElementById("connection");
    badge.className = connected ? "live" : "lost";
    badge.textContent = connected ? `live${listStateWords()}` :
      "server not reachable" +
        (state.lastContact ? `: data as of ${clockText(state.lastContact).slice(0, 8)}` : "");
  }

  function clockText(ms) {
    const time = new Date(ms);
    const two = (n) => String(n).padStart(2, "0");
    return `${two(time.getHours())}:${two(time.getMinutes())}:${two(time.getSeconds())}.` +
        String(time.getMilliseconds()).padStart(3, "0");
  }

  function ago(then, now) {
    const seconds = now - then;
    if (seconds < 5) {
      return "just now";
    }
    const units = [[31536000, "year"], [2592000, "month"], [86400, "day"], [3600, "hour"],
      [60, "minute"], [1, "second"]];
    for (const [size, name] of units) {
      if (seconds >= size) {
        const count = Math.floor(seconds / size);
        return `${count} ${name}${count === 1 ? "" : "s"} ago`;
      }
    }
    return "just now";
  }

  function serviceNow() {
    if (state.clock) {
      return state.clock.now + Math.floor((Date.now() - state.clock.readAt) / 1000);
    }
    if (!state.store) {
      return 0;
    }
    return state.store.now + Math.floor((Date.now() - state.storeReadAt) / 1000);
  }

  function result(id, text, failed) {
    const node = document.getElementById(id);
    node.textContent = text;
    node.className = failed ? "result error" : "result";
  }

  // --- a request -------------------------------------------------------------------------

  function resourceOf(path) {
    if (path.startsWith(API_ROOT)) {
      return path.slice(API_ROOT.length).replace(/\/$/, "") || "/";
    }
    return path;
  }

  // "0.4 ms", "37 ms", "12.3 s": how long the service took, at a glance.
  function durationText(entry) {
    const ms = entry.duration_ms;
    if (typeof ms !== "number") {
      return "";
    }
    if (ms < 10) {
      return `${ms.toFixed(1)} ms`;
    }
    return ms < 10000 ? `${Math.round(ms)} ms` : `${(ms / 1000).toFixed(1)} s`;
  }

  function sizeText(bytes) {
    if (bytes < 1000) {
      return `${bytes} byte${bytes === 1 ? "" : "s"}`;
    }
    return bytes < 1e6 ? `${(bytes / 1e3).toFixed(1)} kB` : `${(bytes / 1e6).toFixed(1)} MB`;
  }

  // How much of the request the log did not keep (it keeps each entry to a size); 0 for all.
  function omitted(entry) {
    return typeof entry.omittedBytes === "number" ? entry.omittedBytes : 0;
  }

  // The arguments worth a glance in the list: not the game, the signature or the identity.
  function argumentSummary(entry) {
    if (entry.arguments === null) {
      return "(the query could not be decoded)";
    }
    const hidden = new Set(["game_id", "signature", "username", "user_token"]);
    const shown = Object.entries(entry.arguments)
        .filter(([name]) => !hidden.has(name))
        .map(([name, value]) => `${shorten(name, 40)}=${shorten(value, 40)}`);
    return shorten(shown.join(", "), 120);
  }

  // Text that may wrap only after a separator: each piece between them is
  // kept whole, so that a number or a word never breaks in two.
  function breakable(text) {
    const nodes = [];
    for (const piece of text.split(/(?<=[&=,/ ])/)) {
      // A blank stays outside its piece, where a line may end on it.
      const blank = piece.endsWith(" ");
      nodes.push(el("span", {class: "piece"}, blank ? piece.slice(0, -1) : piece),
          blank ? " " : el("wbr"));
    }
    return nodes;
  }

  function outcome(entry) {
    const parts = [];
    if (entry.problem) {
      parts.push(el("span", {class: "badge problem"}, "problem"), " ",
          el("span", {class: "message"}, shorten(entry.problem, 160)));
    } else if (entry.status === 0) {
      parts.push(el("span", {class: "badge fault"}, "no answer"));
    } else if (entry.success === "true") {
      parts.push(el("span", {class: "badge success"}, "success"));
    } else if (entry.success === "false") {
      parts.push(el("span", {class: "badge refused"}, "refused"), " ",
          el("span", {class: "message", title: entry.explanation ? visible(entry.explanation) : ""},
              shorten(entry.message, 160)));
    } else {
      parts.push(el("span", {class: "badge other"}, `HTTP ${entry.status}`));
    }
    if (entry.status !== 0 && entry.status !== 200 && entry.success !== null) {
      parts.push(" ", el("span", {class: "badge other"}, `HTTP ${entry.status}`));
    }
    if (entry.fault !== null) {
      parts.push(" ", el("span", {class: "badge fault", title: JSON.stringify(entry.fault)},
          "fault"));
    }
    if (omitted(entry)) {
      parts.push(" ", el("span", {class: "badge cut", title: "The log keeps each request to a size"},
          `${sizeText(omitted(entry))} not kept`));
    }
    return parts;
  }

  function hintBox(hint) {
    return el("div", {class: "hint"},
        el("p", null, el("strong", null, "Why the signature is invalid: "), hint.hint),
        el("p", null, "The server signed this text (the private key and the token masked):"),
        el("code", null, hint.signed_text),
        el("p", null, "It signs with ", el("code", {class: "inline"}, hint.base_url),
            "; the request was sent to ", el("code", {class: "inline"}, hint.request_host || "?"),
            "."));
  }

  function answerView(entry) {
    let text = entry.answer;
    try {
      text = JSON.stringify(JSON.parse(entry.answer), null, 2);
    } catch (error) {
      // Not JSON (a fault's body): shown as it came.
    }
    const cut = entry.answer_size > entry.answer.length ?
        ` (the first ${entry.answer.length} of ${entry.answer_size} bytes)` : "";
    return el("div", null, el("p", {class: "help"}, `The answer, ${entry.answer_size} bytes${cut}:`),
        el("pre", {class: "answer"}, shorten(text, 200000)));
  }

  // --- copying a request -----------------------------------------------------------------

  // The names whose values the log masks in the arguments (the player's
  // token): the copies mask them too, unless the whole is asked for.
  function maskedNames(entry) {
    const names = new Set(["user_token"]);
    for (const [name, value] of Object.entries(entry.arguments || {})) {
      if (value === MASK) {
        names.add(name);
      }
    }
    return names;
  }

  function formDecoded(text) {
    try {
      return decodeURIComponent(text.replace(/\+/g, " "));
    } catch (error) {
      return text;
    }
  }

  // The target with the values of the masked names replaced by the mask, its
  // other bytes as they came.
  function maskedTarget(entry) {
    const question = entry.target.indexOf("?");
    if (question < 0) {
      return entry.target;
    }
    const names = maskedNames(entry);
    const pieces = entry.target.slice(question + 1).split("&").map((piece) => {
      const equals = piece.indexOf("=");
      return equals >= 0 && names.has(formDecoded(piece.slice(0, equals))) ?
        piece.slice(0, equals + 1) + MASK : piece;
    });
    return `${entry.target.slice(0, question + 1)}${pieces.join("&")}`;
  }

  // The page comes from the same server, so it speaks the same scheme (http or
  // https). The request's own Host, to which its signature may be bound, when
  // it is a host and port at all.
  const HOST = /^([A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?$/;
  function urlOf(entry, target) {
    const host = HOST.test(entry.host) ? entry.host : window.location.host;
    return `${window.location.protocol}//${host}${target}`;
  }

  // What a terminal may act on as the command is pasted into it, whatever the
  // quotes: line ends, escape sequences (C1 ones too), deletion, and the marks
  // that turn the text's direction so that it reads otherwise than it runs.
  const TERMINAL_ACTS_ON = /[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u2028-\u202e\u2066-\u2069]/;

  // One word of a POSIX shell that the shell takes as it is: in single
  // quotes, which keep everything but a single quote. A word holding what a
  // terminal acts on is made by printf from octal escapes instead, so that
  // the command itself holds none of it. (No part of a request line ends in
  // a line feed, which $(...) would drop.)
  function shellWord(text) {
    if (!TERMINAL_ACTS_ON.test(text)) {
      return `'${text.replace(/'/g, "'\\''")}'`;
    }
    const format = [...new TextEncoder().encode(text)].map((byte) => {
      const character = String.fromCharCode(byte);
      return /[A-Za-z0-9 ,./:=?&_]/.test(character) ? character :
        `\\${byte.toString(8).padStart(3, "0")}`;
    }).join("");
    return `"$(printf '${format}')"`;
  }

  // Every part quoted, the method too: a request line may hold anything.
  function curlOf(entry, target) {
    const method = entry.method === "GET" ? "" : ` -X ${shellWord(entry.method)}`;
    return `curl${method} ${shellWord(urlOf(entry, target))}`;
  }

  function copyButton(what, text) {
    const button = el("button", {type: "button", class: "secondary copy",
      dataset: {copy: what, text}}, `Copy as ${what}`);
    button.addEventListener("click", async (event) => {
      event.stopPropagation();
      try {
        await navigator.clipboard.writeText(text);
        button.textContent = `Copied as ${what}`;
      } catch (error) {
        button.textContent = "Copy refused: select the text below";
      }
    });
    return button;
  }

  // The copies hide what the arguments hide; the whole command, token
  // included, is one more button.
  function copies(entry) {
    const masked = maskedTarget(entry);
    const buttons = el("div", {class: "buttons copies"}, copyButton("URL", urlOf(entry, masked)),
        copyButton("curl", curlOf(entry, masked)));
    if (masked !== entry.target) {
      buttons.append(copyButton("curl with the token", curlOf(entry, entry.target)));
    }
    return [buttons, el("code", {class: "copy-text"}, curlOf(entry, masked))];
  }

  // --- a request's details ---------------------------------------------------------------

  // What the service's message cannot say: which part of the identity did not
  // match, or which games there are.
  function explanationBox(explanation) {
    return el("div", {class: "explanation"},
        el("p", null, el("strong", null, "Why it was refused: "), shorten(explanation, 2000)));
  }

  // What went wrong before there was a request to answer (a TLS handshake on
  // the plain port, say).
  function problemBox(problem) {
    return el("div", {class: "explanation problem-box"},
        el("p", null, el("strong", null, "What happened: "), shorten(problem, 2000)));
  }

  function detailsOf(entry) {
    const facts = el("dl", {class: "details-grid"});
    if (entry.method || entry.path) {
      facts.append(el("dt", null, "request"),
          el("dd", {class: "mono"}, `${shorten(entry.method, 40)} ${shorten(entry.path)}`));
    }
    facts.append(el("dt", null, "sent to"), el("dd", {class: "mono"}, entry.host || "?"),
        el("dt", null, "HTTP status"), el("dd", null, entry.status === 0 ? "none (closed)" : entry.status));
    if (typeof entry.duration_ms === "number") {
      facts.append(el("dt", null, "took"), el("dd", {class: "duration"},
          `${entry.duration_ms} ms, from its arrival until its answer was ready`));
    }
    if (entry.arguments) {
      for (const [name, value] of Object.entries(entry.arguments)) {
        facts.append(el("dt", null, shorten(name, 80)), el("dd", {class: "mono"}, shorten(value)));
      }
    }
    if (entry.fault !== null) {
      facts.append(el("dt", null, "fault"), el("dd", {class: "mono"}, JSON.stringify(entry.fault)));
    }
    const details = cell("details-cell", entry.problem ? problemBox(entry.problem) : null,
        entry.explanation ? explanationBox(entry.explanation) : null, facts);
    if (omitted(entry)) {
      details.append(el("p", {class: "explanation omitted"}, `${sizeText(omitted(entry))} of this ` +
          "request were not kept: the log keeps each request to a size, so what is shown and " +
          "copied here is the part it kept."));
    }
    if (entry.method && entry.target) {
      details.append(...copies(entry));
    }
    if (entry.signature_hint) {
      details.append(hintBox(entry.signature_hint));
    }
    const answerButton = el("button", {type: "button", class: "secondary show-answer"},
        "Show the answer");
    answerButton.addEventListener("click", (event) => {
      event.stopPropagation();
      answerButton.replaceWith(answerView(entry));
    });
    details.append(answerButton);
    const row = el("div", {class: "details", dataset: {number: entry.number}}, details);
    row.setAttribute("role", "row");
    return row;
  }

  function closeDetails(item) {
    if (item.details) {
      item.details.remove();
      item.details = null;
      item.row.classList.remove("open");
      item.row.setAttribute("aria-expanded", "false");
    }
  }

  function toggleDetails(item) {
    if (item.details) {
      closeDetails(item);
      return;
    }
    item.details = detailsOf(item.entry);
    item.details.hidden = item.row.hidden;
    reachDetails(item, item.entry.number === state.focused);
    item.row.after(item.details);
    item.row.classList.add("open");
    item.row.setAttribute("aria-expanded", "true");
  }

  // --- the list: one stop of the Tab key -------------------------------------------------
  // Only one row at a time can be reached with Tab (tabIndex 0, the others
  // -1); the arrow keys, Home, End and the page keys move that stop.

  const PAGE_STEP = 10;

  function listBody() {
    return document.getElementById("request-rows");
  }

  function itemOf(row) {
    return state.rows.get(Number(row.dataset.number));
  }

  function isShownRequest(row) {
    return row.classList.contains("request") && !row.hidden;
  }

  // The shown request row `steps` rows from `row` (1 down, -1 up), or the
  // last one on the way.
  function stepFrom(row, direction, steps) {
    let reached = null;
    for (let at = row; steps > 0;) {
      at = direction > 0 ? at.nextElementSibling : at.previousElementSibling;
      if (!at) {
        break;
      }
      if (isShownRequest(at)) {
        reached = at;
        --steps;
      }
    }
    return reached;
  }

  function edgeRow(direction) {
    let at = direction > 0 ? listBody().firstElementChild : listBody().lastElementChild;
    while (at && !isShownRequest(at)) {
      at = direction > 0 ? at.nextElementSibling : at.previousElementSibling;
    }
    return at;
  }

  // The buttons of open details are stops of the Tab key only under the row
  // that is the stop.
  function reachDetails(item, reachable) {
    for (const button of item.details ? item.details.querySelectorAll("button") : []) {
      button.tabIndex = reachable ? 0 : -1;
    }
  }

  function makeTabStop(row) {
    const current = state.focused === null ? null : state.rows.get(state.focused);
    if (current) {
      current.row.tabIndex = -1;
      reachDetails(current, false);
    }
    state.focused = row ? Number(row.dataset.number) : null;
    if (row) {
      row.tabIndex = 0;
      reachDetails(itemOf(row), true);
    }
  }

  // After rows come, go or are filtered out, a shown row is the stop.
  function keepTabStop() {
    const current = state.focused === null ? null : state.rows.get(state.focused);
    if (!current || current.row.hidden) {
      makeTabStop(edgeRow(1));
    }
  }

  function onListKey(event) {
    const row = event.target.closest("#request-rows > *");
    if (!row) {
      return;
    }
    const item = itemOf(row);
    if (row.classList.contains("details")) {
      // Escape from a button of the details closes them and goes back to the row.
      if (event.key === "Escape" && item) {
        event.preventDefault();
        closeDetails(item);
        makeTabStop(item.row);
        item.row.focus();
      }
      return;
    }
    if (event.target !== row) {
      return;
    }
    const moves = {
      ArrowDown: () => stepFrom(row, 1, 1),
      ArrowUp: () => stepFrom(row, -1, 1),
      PageDown: () => stepFrom(row, 1, PAGE_STEP),
      PageUp: () => stepFrom(row, -1, PAGE_STEP),
      Home: () => edgeRow(1),
      End: () => edgeRow(-1),
    };
    if (moves[event.key]) {
      const to = moves[event.key]();
      if (to) {
        makeTabStop(to);
        to.focus();
      }
    } else if (event.key === "Enter" || event.key === " ") {
      toggleDetails(item);
    } else if (event.key === "Escape" && item.details) {
      closeDetails(item);
    } else {
      return;
    }
    event.preventDefault();
  }

  function onListClick(event) {
    const row = event.target.closest("#request-rows > .request");
    if (row) {
      makeTabStop(row);
      toggleDetails(itemOf(row));
    }
  }

  // --- the list: its rows ----------------------------------------------------------------
  // The list shows a run of request numbers (the log's have no gaps): the
  // newest while it follows the log, or a page of older ones. A burst is
  // drawn a slice at a time, so that the page answers keys and clicks while
  // it comes.

  function cell(kind, ...content) {
    const node = el("div", {class: kind}, ...content);
    node.setAttribute("role", "cell");
    return node;
  }

  function rowOf(entry, marked) {
    const row = el("div", {class: marked ? "row request fresh" : "row request", tabIndex: -1,
      dataset: {number: entry.number, signature: entry.signature}},
    cell("time", clockText(entry.time)),
    cell("number", entry.number),
    cell("duration", durationText(entry)),
    cell("resource mono", breakable(shorten(resourceOf(entry.path), 60) || "-")),
    cell("player", shorten(entry.player, 40)),
    cell("arguments mono", breakable(argumentSummary(entry))),
    cell("signature", el("span", {class: `badge ${entry.signature}`}, entry.signature)),
    cell("answer", outcome(entry)));
    row.setAttribute("role", "row");
    row.setAttribute("aria-expanded", "false");
    row.hidden = !matchesFilter(entry);
    return row;
  }

  // Waits until the page has drawn what was put on it (a page out of sight
  // draws nothing: there, until other work has had its turn).
  function nextTurn() {
    return new Promise((resolve) => {
      if (document.hidden) {
        setTimeout(resolve, 0);
      } else {
        requestAnimationFrame(() => setTimeout(resolve, 0));
      }
    });
  }

  // Puts `entries` (oldest first, each newer than every row) at the top of the
  // list, dropping the oldest rows past ROWS; whether one of them met a fault.
  // They are drawn newest first, above the rows already there: only the first
  // of them come into view, and the rest are never laid out (the rows'
  // content-visibility) until they are scrolled to.
  async function addRows(entries, marked) {
    const items = entries.slice(-ROWS).filter((entry) => !state.rows.has(entry.number))
        .map((entry) => ({entry, row: null, details: null}));
    dropOldest(state.rows.size + items.length - ROWS);
    for (const item of items) {
      state.rows.set(item.entry.number, item);  // in the order of the numbers, drawn or not
    }
    const above = listBody().firstElementChild;
    const put = (rows) => above ? above.before(...rows) : listBody().append(...rows);
    let slice = [];
    let sliceStart = performance.now();
    for (const item of items.reverse()) {
      item.row = rowOf(item.entry, marked);
      noteFilterChoices(item.entry);
      slice.push(item.row);
      if (performance.now() - sliceStart > SLICE_MS) {
        put(slice);
        slice = [];
        await nextTurn();
        sliceStart = performance.now();
      }
    }
    put(slice);
    keepTabStop();
    return items.some((item) => item.entry.fault !== null);
  }

  function dropOldest(count) {
    for (; count > 0 && state.rows.size; --count) {
      const [number, item] = state.rows.entries().next().value;
      const hadFocus = item.row.contains(document.activeElement) ||
          (item.details && item.details.contains(document.activeElement));
      item.row.remove();
      closeDetails(item);
      state.rows.delete(number);
      if (number === state.focused) {
        state.focused = null;
        keepTabStop();
        if (hadFocus && state.focused !== null) {
          state.rows.get(state.focused).row.focus({preventScroll: true});
        }
      }
    }
  }

  function clearRows() {
    listBody().replaceChildren();
    state.rows.clear();
    state.focused = null;
  }

  function lowestShown() {
    return state.rows.size ? state.rows.keys().next().value : null;
  }

  function highestShown() {
    let highest = null;
    for (const number of state.rows.keys()) {
      highest = number;
    }
    return highest;
  }

  // --- the list's filter -----------------------------------------------------------------

  const MOST_CHOICES = 200;

  function filterValues() {
    return {
      resource: document.getElementById("filter-resource").value,
      player: document.getElementById("filter-player").value,
      refused: document.getElementById("filter-refused").checked,
    };
  }

  function matchesFilter(entry, filter = filterValues()) {
    return (!filter.resource || resourceOf(entry.path) === filter.resource) &&
        (!filter.player || entry.player === filter.player) &&
        (!filter.refused || entry.success === "false" || !!entry.problem);
  }

  // The resources and players seen so far become the filter's choices.
  function noteFilterChoices(entry) {
    for (const [id, value] of [["filter-resource", resourceOf(entry.path)],
      ["filter-player", entry.player]]) {
      const known = state.choices[id];
      if (value && !known.has(value) && known.size < MOST_CHOICES) {
        known.add(value);
        document.getElementById(id).append(el("option", {value}, shorten(value, 60)));
      }
    }
  }

  function applyFilter() {
    const filter = filterValues();
    for (const item of state.rows.values()) {
      if (!item.row) {
        continue;  // not drawn yet: it is drawn as the filter says
      }
      item.row.hidden = !matchesFilter(item.entry, filter);
      if (item.details) {
        item.details.hidden = item.row.hidden;
      }
    }
    keepTabStop();
    showListState();
  }

  // --- the list and the log --------------------------------------------------------------

  // The list changes one way at a time: a read of the log, a page back, a clear.
  let listTurn = Promise.resolve();
  function onList(work) {
    const done = listTurn.then(work);
    listTurn = done.catch(() => {});
    return done;
  }

  function noteLog(log) {
    state.log = {last: log.last, first: log.first === undefined ? null : log.first};
  }

  // Reads what came after the list, a page at a time.
  async function readNewer(marked) {
    for (let page = 0; page < MOST_PAGES_PER_POLL; ++page) {
      const log = await fetchJson(`/_dev/requests?since=${state.last}&limit=${ROWS}`);
      noteLog(log);
      const first = log.requests.length ? log.requests[0].number : null;
      // Cleared since, or more came than the list holds: the rows are not
      // followed by what came.
      if ((state.clearedAt !== null && log.cleared_at !== state.clearedAt) ||
          (first !== null && first > state.last + 1)) {
        clearRows();
      }
      state.clearedAt = log.cleared_at;
      if (await addRows(log.requests, marked && log.requests.length <= MOST_MARKED_ROWS)) {
        await refreshFaults();  // one of them used a fault up
      }
      state.last = log.next_since === null ? Math.max(state.last, log.last) : log.next_since;
      showListState();
      if (log.next_since === null) {
        break;
      }
    }
  }

  // A paused list, or one showing older requests, reads only the log's
  // counters (no request is numbered below 1), to say what came meanwhile.
  async function pollRequests() {
    if (state.following && !state.paused) {
      await readNewer(state.clearedAt !== null);
      return;
    }
    const log = await fetchJson("/_dev/requests?before=1");
    noteLog(log);
    if (!state.following && log.cleared_at !== state.clearedAt) {
      await showNewest();  // the older requests shown are gone
    }
    showListState();
  }

  async function showPage(query) {
    const log = await fetchJson(`/_dev/requests?${query}&limit=${ROWS}`);
    noteLog(log);
    clearRows();
    state.following = false;
    state.clearedAt = log.cleared_at;
    await addRows(log.requests, false);
    showListState();
    document.getElementById("request-list").scrollTop = 0;
  }

  // The requests the log keeps from before the list's oldest.
  function olderInLog() {
    const lowest = lowestShown();
    return lowest !== null && state.log.first !== null ? Math.max(0, lowest - state.log.first) : 0;
  }

  function showOlder() {
    return onList(() => olderInLog() ? showPage(`before=${lowestShown()}`) : undefined);
  }

  function showNewer() {
    return onList(() => {
      const highest = highestShown();
      return highest + ROWS >= state.log.last ? showNewest() :
        showPage(`before=${highest + ROWS + 1}`);
    });
  }

  async function showNewest() {
    clearRows();
    state.following = true;
    state.last = 0;
    state.clearedAt = null;
    await readNewer(false);
  }

  function cameWhilePaused() {
    return Math.max(0, state.log.last - state.heldAt);
  }

  function listStateWords() {
    if (state.paused) {
      return ` (list paused, ${cameWhilePaused()} new)`;
    }
    return state.following ? "" : " (older requests shown)";
  }

  function plural(count, word) {
    return `${count} ${word}${count === 1 ? "" : "s"}`;
  }

  // The count, the pages before and after the list, and what came while it was paused.
  function showListState() {
    let shown = 0;
    for (const item of state.rows.values()) {
      shown += item.row && !item.row.hidden ? 1 : 0;
    }
    const lowest = lowestShown();
    const highest = highestShown();
    const filtered = shown < state.rows.size ? ` of ${state.rows.size}` : "";
    document.getElementById("request-count").textContent =
        state.rows.size ? `${shown}${filtered} shown, #${lowest} to #${highest}` : "";
    document.getElementById("no-requests").hidden = state.rows.size > 0;
    document.getElementById("none-match").hidden = !state.rows.size || shown > 0;

    const older = olderInLog();
    const newer = state.following || highest === null ? 0 : Math.max(0, state.log.last - highest);
    const words = [];
    if (!state.following) {
      words.push(`Older requests shown; ${plural(newer, "newer request")} in the log.`);
    }
    if (older) {
      words.push(`${plural(older, "older request")} in the log.`);
    }
    document.getElementById("pages").hidden = !words.length;
    document.getElementById("pages-text").textContent = words.join(" ");
    document.getElementById("show-older").hidden = !older;
    document.getElementById("show-newer").hidden = state.following;
    document.getElementById("show-newest").hidden = state.following;
    const end = document.getElementById("list-end");
    end.hidden = !older;
    end.textContent = older ?
      `${plural(older, "older request")} in the log: "Show older", above the list, pages back.` : "";

    const paused = document.getElementById("paused-note");
    paused.hidden = !state.paused;
    paused.textContent = state.paused ?
      `Paused: ${plural(cameWhilePaused(), "new request")} came since; Resume shows them.` : "";
    showBadge();
  }

  // --- the store -------------------------------------------------------------------------

  function secret(text) {
    const shown = document.getElementById("show-secrets").checked;
    return el("span", {class: "secret"}, shown ? text : "••••••••");
  }

  function fill(tableId, rows) {
    document.querySelector(`#${tableId} tbody`).replaceChildren(...rows);
  }

  function userName(id) {
    const user = state.store.users.find((candidate) => candidate.id === id);
    return user ? user.username : `user ${id}`;
  }

  function expiryText(session) {
    const left = state.store.now + session.expires_in - serviceNow();
    return left > 0 ? `${left} s` : "expired";
  }

  // Sessions whose end has passed by the service's clock are not open any more.
  function openSessions() {
    const now = serviceNow();
    return state.store.sessions.filter((session) =>
      state.store.now + session.expires_in > now);
  }

  function renderSessions() {
    const store = state.store;
    const open = openSessions();
    fill("sessions", open.map((session) => {
      const expires = el("td", {class: "expires", dataset: {game: session.game_id,
        user: session.user_id}}, expiryText(session));
      if (expiryText(session) === "expired") {
        expires.classList.add("expired");
      }
      return el("tr", null, el("td", null, userName(session.user_id)),
          el("td", null, session.game_id), el("td", null, session.status), expires);
    }));
    if (!open.length) {
      fill("sessions", [el("tr", null, el("td", {colSpan: 4, class: "empty"}, "none"))]);
    }
  }

  function renderTables() {
    const store = state.store;
    const now = store.now;
    const tables = store.tables.map((table) => {
      const rows = table.scores.map((score, index) => el("tr", null,
          el("td", null, index + 1),
          el("td", {class: "score"}, shorten(score.score, 60)),
          el("td", null, score.user_id === null ? `${score.guest} (guest)` : userName(score.user_id)),
          el("td", {class: "mono"}, score.sort),
          el("td", null, shorten(score.extra_data, 40)),
          el("td", null, ago(score.stored, now))));
      const more = table.score_count > table.scores.length ?
          el("p", {class: "help"}, `…and ${table.score_count - table.scores.length} more`) : null;
      return el("div", {class: "score-table", dataset: {table: table.id}},
          el("h4", null, `${table.name} (table ${table.id}, game ${table.game_id})`,
              table.primary ? el("span", {class: "primary"}, "primary") : null,
              el("span", {class: "count"}, ` ${table.score_count} score${table.score_count === 1 ? "" : "s"}`)),
          rows.length ? el("table", null,
              el("thead", null, el("tr", null, el("th", null, "rank"), el("th", null, "score"),
                  el("th", null, "player"), el("th", null, "sort"), el("th", null, "extra"),
                  el("th", null, "stored"))),
              el("tbody", null, rows)) : el("p", {class: "empty"}, "no score"),
          more);
    });
    document.getElementById("tables").replaceChildren(...tables);
  }

  function renderData() {
    const store = state.store;
    const scopes = new Map();
    for (const item of store.data) {
      const scope = `${item.game_id}/${item.user_id}`;
      if (!scopes.has(scope)) {
        const title = item.user_id === 0 ? `game ${item.game_id}` :
            `${userName(item.user_id)} (user ${item.user_id}) in game ${item.game_id}`;
        scopes.set(scope, {title, rows: []});
      }
      const cut = item.value_size > item.value.length ? ` … (${item.value_size} bytes)` : "";
      scopes.get(scope).rows.push(el("tr", {dataset: {key: item.key}},
          el("td", {class: "mono key"}, shorten(item.key, 80)),
          el("td", {class: "mono value"}, shorten(item.value, 200) + cut)));
    }
    const blocks = [...scopes.values()].map((scope) => el("div", {class: "scope"},
        el("h4", null, scope.title),
        el("table", null, el("thead", null, el("tr", null, el("th", null, "key"),
            el("th", null, "value"))), el("tbody", null, scope.rows))));
    document.getElementById("data").replaceChildren(
        ...(blocks.length ? blocks : [el("p", {class: "empty"}, "empty")]));
  }

  function renderStore() {
    const store = state.store;
    const now = store.now;
    fill("games", store.games.map((game) => el("tr", null, el("td", null, game.id),
        el("td", null, game.name), el("td", null, secret(game.private_key)))));
    fill("users", store.users.map((user) => el("tr", null, el("td", null, user.id),
        el("td", null, user.username), el("td", null, secret(user.token)),
        el("td", null, user.type), el("td", null, ago(user.last_logged_in, now)))));
    renderSessions();
    renderTables();
    fill("trophies", store.trophies.map((trophy) => el("tr", {dataset: {trophy: trophy.id}},
        el("td", null, trophy.id),
        el("td", {class: "title"}, trophy.title, el("div", {class: "help"}, trophy.description)),
        el("td", null, trophy.difficulty),
        el("td", {class: "holders"}, trophy.holders.length ?
            trophy.holders.map((holder) => `${userName(holder.user_id)} (${ago(holder.achieved, now)})`)
                .join(", ") : "nobody"))));
    renderData();
    document.getElementById("friends").replaceChildren(...(store.friends.length ?
        store.friends.map((pair) => el("li", null,
            `${userName(pair.user_id)} and ${userName(pair.friend_id)}`)) :
        [el("li", {class: "empty"}, "none")]));
  }

  function showServiceTime() {
    if (!state.store) {
      return;
    }
    const time = new Date(serviceNow() * 1000).toISOString().replace("T", " ").slice(0, 19);
    const shift = state.offset ? ` (clock moved by ${state.offset} s)` : "";
    document.getElementById("service-time").textContent = `${time} UTC${shift}`;
  }

  // Redrawing the store under a selection would drop it: while the reader
  // has text selected in it, the new read waits until the selection goes.
  function selectionInStore() {
    const selection = document.getSelection();
    if (!selection || selection.isCollapsed || !selection.rangeCount) {
      return false;
    }
    return document.getElementById("store").contains(
        selection.getRangeAt(0).commonAncestorContainer);
  }

  function showStore() {
    if (selectionInStore()) {
      state.storeWaiting = true;
      return;
    }
    state.storeWaiting = false;
    renderStore();
  }

  // "the answer comes 3000 ms late, HTTP 503": a queued fault in words.
  function faultWords(fault) {
    if (fault === null || typeof fault !== "object") {
      return shorten(JSON.stringify(fault), 80);
    }
    const words = [];
    if (fault.delay_ms) {
      words.push(`the answer comes ${fault.delay_ms} ms late`);
    }
    if (fault.close) {
      words.push("the connection closes with no answer");
    }
    if (fault.status !== undefined) {
      words.push(`HTTP ${fault.status}`);
    }
    if (fault.body !== undefined) {
      words.push(fault.body === "" ? "an empty body" : `the body ${shorten(fault.body, 60)}`);
    } else if (fault.body_hex !== undefined || fault.parts !== undefined) {
      words.push("a body of its own");
    }
    if (fault.truncate_at !== undefined) {
      words.push(`cut off after ${fault.truncate_at} bytes`);
    }
    return words.length ? words.join(", ") : "the service's own answer";
  }

  function showFaults(faults) {
    document.getElementById("pending-faults").textContent =
        faults.pending ? `${faults.pending} request(s) still to be affected` : "none queued";
    const items = (faults.faults || []).map((queued) => el("li",
        {dataset: {remaining: queued.remaining}},
        el("span", {class: "fault-words"}, faultWords(queued.fault)), " ",
        el("span", {class: "count"},
            `for ${queued.remaining} more request${queued.remaining === 1 ? "" : "s"}`),
        el("code", {class: "fault-json"}, shorten(JSON.stringify(queued.fault), 200))));
    if (faults.unlisted) {
      items.push(el("li", {class: "unlisted"}, `…and ${faults.unlisted} more`));
    }
    document.getElementById("queued-faults").replaceChildren(...items);
    document.getElementById("no-queued-faults").hidden = items.length > 0;
  }

  async function refreshFaults() {
    showFaults(await fetchJson("/_dev/faults"));
  }

  async function refreshStore() {
    const [store, clock, faults] = await Promise.all([fetchJson("/_dev/store"),
      fetchJson("/_dev/clock"), fetchJson("/_dev/faults")]);
    state.store = store;
    state.storeReadAt = Date.now();
    state.clock = {now: clock.now, readAt: state.storeReadAt};
    state.offset = clock.offset_seconds;
    if (state.clockSaid !== null && state.clockSaid !== state.offset) {
      result("clock-result", "");  // it spoke of an offset that is no more (a reset, another page)
    }
    document.getElementById("clock-offset").textContent =
        state.offset ? `moved by ${state.offset} s` : "not moved";
    const offsetField = document.getElementById("clock-seconds");
    if (document.activeElement !== offsetField) {
      offsetField.value = state.offset;
    }
    showFaults(faults);
    showStore();
    showServiceTime();
    document.body.dataset.storeReads = String(++state.storeReads);
  }

  // --- controls --------------------------------------------------------------------------

  function faultFromForm() {
    const kind = document.getElementById("fault-kind").value;
    const number = (id) => Number(document.getElementById(id).value);
    let fault;
    if (kind === "close") {
      fault = {close: true};
    } else if (kind === "status") {
      fault = {status: number("fault-status")};
    } else if (kind === "body") {
      fault = {status: number("fault-status"), body: document.getElementById("fault-body").value};
    } else if (kind === "delay") {
      fault = {delay_ms: number("fault-delay")};
    } else if (kind === "truncate") {
      fault = {truncate_at: number("fault-truncate")};
    } else {
      fault = JSON.parse(document.getElementById("fault-json").value);
    }
    const count = number("fault-count");
    if (count > 1 && fault && typeof fault === "object" && !Array.isArray(fault) &&
        !("count" in fault)) {
      fault.count = count;
    }
    return fault;
  }

  function wireControls() {
    const faultForm = document.getElementById("fault-form");
    const kind = document.getElementById("fault-kind");
    faultForm.dataset.kind = kind.value;
    kind.addEventListener("change", () => {
      faultForm.dataset.kind = kind.value;
    });
    faultForm.addEventListener("submit", async (event) => {
      event.preventDefault();
      try {
        const answer = await sendJson("POST", "/_dev/faults", faultFromForm());
        result("fault-result", `Queued. ${answer.pending} request(s) will be affected.`);
        await refreshStore();
      } catch (error) {
        result("fault-result", error.message, true);
      }
    });
    document.getElementById("drop-faults").addEventListener("click", async () => {
      try {
        await sendJson("DELETE", "/_dev/faults");
        result("fault-result", "Dropped the queued faults.");
        await refreshStore();
      } catch (error) {
        result("fault-result", error.message, true);
      }
    });

    const moveClock = async (offset) => {
      try {
        const clock = await sendJson("POST", "/_dev/clock", {offset_seconds: offset});
        result("clock-result", `The service's time is now ${
          new Date(clock.now * 1000).toISOString().replace("T", " ").slice(0, 19)} UTC.`);
        state.clockSaid = clock.offset_seconds;
        await refreshStore();
      } catch (error) {
        result("clock-result", error.message, true);
        state.clockSaid = null;
      }
    };
    for (const button of document.querySelectorAll("#clock-form button[data-shift]")) {
      button.addEventListener("click", () => moveClock(state.offset + Number(button.dataset.shift)));
    }
    document.querySelector("#clock-form button[data-offset]").addEventListener("click",
        () => moveClock(0));
    document.getElementById("clock-form").addEventListener("submit", (event) => {
      event.preventDefault();
      moveClock(Number(document.getElementById("clock-seconds").value));
    });

    document.getElementById("reset-store").addEventListener("click", async () => {
      if (!window.confirm("Empty the store and load the seed again? " +
          "The requests, the faults and the clock's offset are cleared too.")) {
        return;
      }
      try {
        await onList(async () => {
          await sendJson("POST", "/_dev/reset");
          await showNewest();
        });
        // What the lines said of the faults and the clock is undone.
        result("fault-result", "");
        result("clock-result", "");
        state.clockSaid = null;
        result("reset-result", "The store holds the seed again.");
        await refreshStore();
      } catch (error) {
        result("reset-result", error.message, true);
      }
    });
    for (const id of ["filter-resource", "filter-player", "filter-refused"]) {
      document.getElementById(id).addEventListener("change", applyFilter);
    }
    listBody().addEventListener("keydown", onListKey);
    listBody().addEventListener("click", onListClick);
    const pause = document.getElementById("pause");
    pause.addEventListener("click", () => {
      state.paused = !state.paused;
      state.heldAt = state.log.last;
      pause.textContent = state.paused ? "Resume" : "Pause";
      pause.setAttribute("aria-pressed", String(state.paused));
      document.getElementById("requests-panel").classList.toggle("paused", state.paused);
      showListState();
      if (!state.paused) {
        onList(pollRequests).catch(() => setConnected(false));
      }
    });
    const pageButtons = [["show-older", showOlder], ["show-newer", showNewer],
      ["show-newest", () => onList(showNewest)]];
    for (const [id, show] of pageButtons) {
      document.getElementById(id).addEventListener("click", () => {
        show().catch(() => setConnected(false));
      });
    }
    document.getElementById("clear-requests").addEventListener("click", async () => {
      try {
        await onList(async () => {
          await sendJson("POST", "/_dev/requests/clear");
          await showNewest();
        });
      } catch (error) {
        setConnected(false);
      }
    });
    document.addEventListener("selectionchange", () => {
      if (state.storeWaiting && state.store && !selectionInStore()) {
        showStore();
      }
    });
    document.getElementById("show-secrets").addEventListener("change", () => {
      if (state.store) {
        renderStore();
      }
    });
  }

  // --- start -----------------------------------------------------------------------------

  // Runs `work` now and again `everyMs` after each run ends, so that a slow
  // answer never piles polls up; the badge in the header says whether it works.
  function keepDoing(work, everyMs) {
    const run = async () => {
      try {
        await work();
        setConnected(true);
      } catch (error) {
        setConnected(false);
      }
      setTimeout(run, everyMs);
    };
    run();
  }

  async function showFacts() {
    const info = await fetchJson("/_dev/info");
    document.getElementById("version").textContent = info.version;
    document.getElementById("listening").textContent = info.listening;
    document.getElementById("base-url").textContent = info.base_url;
    document.getElementById("store-file").textContent = info.store;
    document.getElementById("seed-file").textContent = info.seed || "none";
    // Other machines can reach the service, and it asks nobody who they are.
    const warning = document.getElementById("exposure-warning");
    warning.textContent = info.warning ? `Warning: ${info.warning}` : "";
    warning.hidden = !info.warning;
    for (const node of document.querySelectorAll(".base-url")) {
      node.textContent = info.base_url;
    }
  }

  wireControls();
  showFacts().catch(() => setConnected(false));
  keepDoing(() => onList(pollRequests), REQUEST_POLL_MS);
  keepDoing(refreshStore, STORE_POLL_MS);
  setInterval(() => {
    if (state.store) {
      showServiceTime();
      for (const cell of document.querySelectorAll("#sessions td.expires")) {
        const session = state.store.sessions.find((candidate) =>
          String(candidate.game_id) === cell.dataset.game &&
          String(candidate.user_id) === cell.dataset.user);
        if (session) {
          cell.textContent = expiryText(session);
          cell.classList.toggle("expired", cell.textContent === "expired");
        }
      }
    }
  }, 1000);
})();
