// kestrove-devserver's dashboard: reads the JSON endpoints under /_dev/ and
// shows the requests as they come, the store, and the controls. Everything
// that came from a request is put on the page as text, never as markup.
"use strict";

(() => {
  const API_ROOT = "/api/game/v1_2/";
  const MOST_ROWS = 1000;        // requests kept on the page
  const MOST_PAGES_PER_POLL = 10;
  const LONGEST_SHOWN = 300;     // characters of a value before it is cut
  const REQUEST_POLL_MS = 1000;
  const STORE_POLL_MS = 2000;

  const state = {
    last: 0,              // the highest request number on the page
    clearedAt: null,      // the log's "cleared_at" when last read; null before the first read
    rows: new Map(),      // number -> {entry, row, details}
    store: null,
    storeReadAt: 0,       // Date.now() when the store was read
    offset: 0,            // the clock's offset in seconds
    clock: null,          // {now, readAt}: the service's time when /_dev/clock was read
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
    const badge = document.getElementById("connection");
    badge.className = connected ? "live" : "lost";
    badge.textContent = connected ? (state.paused ? "live (list paused)" : "live") :
      "server not reachable" +
        (state.lastContact ? `: data as of ${clockText(state.lastContact).slice(0, 8)}` : "");
    document.body.classList.toggle("stale", !connected);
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

  // --- requests --------------------------------------------------------------------------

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
      nodes.push(el("span", {class: "piece"}, piece), el("wbr"));
    }
    return nodes;
  }

  function outcome(entry) {
    const parts = [];
    if (entry.status === 0) {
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

  // The page comes from the same server, so it speaks the same scheme (http or https).
  function urlOf(entry) {
    return `${window.location.protocol}//${entry.host || window.location.host}${entry.target}`;
  }

  // For a POSIX shell: single quotes keep everything but a single quote.
  function curlOf(entry) {
    const quoted = (text) => `'${text.replace(/'/g, "'\\''")}'`;
    const method = entry.method === "GET" ? "" : ` -X ${entry.method}`;
    return `curl${method} ${quoted(urlOf(entry))}`;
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

  // What the service's message cannot say: which part of the identity did not
  // match, or which games there are.
  function explanationBox(explanation) {
    return el("div", {class: "explanation"},
        el("p", null, el("strong", null, "Why it was refused: "), shorten(explanation, 2000)));
  }

  function detailsOf(entry) {
    const facts = el("dl", {class: "details-grid"},
        el("dt", null, "request"), el("dd", {class: "mono"}, `${entry.method} ${shorten(entry.path)}`),
        el("dt", null, "sent to"), el("dd", {class: "mono"}, entry.host || "?"),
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
    const cell = el("td", {colSpan: 8}, entry.explanation ? explanationBox(entry.explanation) : null,
        facts,
        el("div", {class: "buttons copies"}, copyButton("URL", urlOf(entry)),
            copyButton("curl", curlOf(entry))),
        el("code", {class: "copy-text"}, curlOf(entry)));
    if (entry.signature_hint) {
      cell.append(hintBox(entry.signature_hint));
    }
    const answerButton = el("button", {type: "button", class: "secondary show-answer"},
        "Show the answer");
    answerButton.addEventListener("click", (event) => {
      event.stopPropagation();
      answerButton.replaceWith(answerView(entry));
    });
    cell.append(answerButton);
    return el("tr", {class: "details", dataset: {number: entry.number}}, cell);
  }

  function toggleDetails(number) {
    const item = state.rows.get(number);
    if (item.details) {
      item.details.remove();
      item.details = null;
      item.row.classList.remove("open");
    } else {
      item.details = detailsOf(item.entry);
      item.details.hidden = item.row.hidden;
      item.row.after(item.details);
      item.row.classList.add("open");
    }
    item.row.setAttribute("aria-expanded", String(!!item.details));
  }

  function addRequest(entry, fresh) {
    const row = el("tr", {class: fresh ? "request fresh" : "request",
      dataset: {number: entry.number, signature: entry.signature}},
    el("td", {class: "time"}, clockText(entry.time)),
    el("td", {class: "number"}, entry.number),
    el("td", {class: "duration"}, durationText(entry)),
    el("td", {class: "resource mono"}, shorten(resourceOf(entry.path), 60)),
    el("td", {class: "player"}, shorten(entry.player, 40)),
    el("td", {class: "arguments mono"}, breakable(argumentSummary(entry))),
    el("td", {class: "signature"}, el("span", {class: `badge ${entry.signature}`}, entry.signature)),
    el("td", {class: "answer"}, outcome(entry)));
    row.tabIndex = 0;
    row.setAttribute("aria-expanded", "false");
    row.addEventListener("click", () => toggleDetails(entry.number));
    row.addEventListener("keydown", (event) => {
      if (event.target === row && (event.key === "Enter" || event.key === " ")) {
        event.preventDefault();
        toggleDetails(entry.number);
      }
    });
    row.hidden = !matchesFilter(entry);
    noteFilterChoices(entry);
    const body = document.querySelector("#requests tbody");
    body.prepend(row);
    state.rows.set(entry.number, {entry, row, details: null});
    while (state.rows.size > MOST_ROWS) {
      const [oldest, item] = state.rows.entries().next().value;
      item.row.remove();
      if (item.details) {
        item.details.remove();
      }
      state.rows.delete(oldest);
    }
  }

  // --- the list's filter -----------------------------------------------------------------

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
        (!filter.refused || entry.success === "false");
  }

  // The resources and players seen so far become the filter's choices.
  function noteFilterChoices(entry) {
    for (const [id, value] of [["filter-resource", resourceOf(entry.path)],
      ["filter-player", entry.player]]) {
      const select = document.getElementById(id);
      if (value && ![...select.options].some((option) => option.value === value)) {
        select.append(el("option", {value}, shorten(value, 60)));
      }
    }
  }

  function applyFilter() {
    const filter = filterValues();
    for (const item of state.rows.values()) {
      item.row.hidden = !matchesFilter(item.entry, filter);
      if (item.details) {
        item.details.hidden = item.row.hidden;
      }
    }
    showRequestCount();
  }

  function clearRequests() {
    document.querySelector("#requests tbody").replaceChildren();
    state.rows.clear();
  }

  function showRequestCount() {
    const shown = [...state.rows.values()].filter((item) => !item.row.hidden).length;
    const filtered = shown < state.rows.size ? ` of ${state.rows.size}` : "";
    document.getElementById("request-count").textContent =
        state.rows.size ? `${shown}${filtered} shown, up to #${state.last}` : "";
    document.getElementById("no-requests").hidden = state.rows.size > 0;
    document.getElementById("none-match").hidden = !state.rows.size || shown > 0;
  }

  // The log comes in pages; a few of them at each poll catch up with a burst.
  async function pollRequests() {
    if (state.paused) {
      await fetchJson("/_dev/clock");  // still tells whether the server answers
      return;
    }
    const first = state.clearedAt === null;
    for (let page = 0; page < MOST_PAGES_PER_POLL; ++page) {
      const log = await fetchJson(`/_dev/requests?since=${state.last}&limit=${MOST_ROWS}`);
      if (state.clearedAt !== null && log.cleared_at !== state.clearedAt) {
        clearRequests();
      }
      state.clearedAt = log.cleared_at;
      let metFault = false;
      for (const entry of log.requests) {
        if (!state.rows.has(entry.number)) {
          addRequest(entry, !first);
          metFault = metFault || entry.fault !== null;
        }
      }
      if (metFault) {
        await refreshFaults();  // one of them used a fault up
      }
      state.last = log.next_since === null ? Math.max(state.last, log.last) : log.next_since;
      showRequestCount();
      if (log.next_since === null) {
        break;
      }
    }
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
        await refreshStore();
      } catch (error) {
        result("clock-result", error.message, true);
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
        await sendJson("POST", "/_dev/reset");
        clearRequests();
        result("reset-result", "The store holds the seed again.");
        await Promise.all([refreshStore(), pollRequests()]);
      } catch (error) {
        result("reset-result", error.message, true);
      }
    });
    for (const id of ["filter-resource", "filter-player", "filter-refused"]) {
      document.getElementById(id).addEventListener("change", applyFilter);
    }
    const pause = document.getElementById("pause");
    pause.addEventListener("click", () => {
      state.paused = !state.paused;
      pause.textContent = state.paused ? "Resume" : "Pause";
      pause.setAttribute("aria-pressed", String(state.paused));
      document.getElementById("requests-panel").classList.toggle("paused", state.paused);
      setConnected(!document.body.classList.contains("stale"));
    });
    document.getElementById("clear-requests").addEventListener("click", async () => {
      try {
        await sendJson("POST", "/_dev/requests/clear");
        clearRequests();
        showRequestCount();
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
  keepDoing(pollRequests, REQUEST_POLL_MS);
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
