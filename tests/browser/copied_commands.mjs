// What the dashboard's "Copy as curl" must stand: request lines that a page
// or a script may send to the service, each holding what a shell would run
// or a terminal would act on, and a real shell that runs a copied command
// with curl replaced by a program that only tells its arguments.
import {spawnSync} from "node:child_process";
import {chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync,
  writeFileSync} from "node:fs";
import net from "node:net";
import path from "node:path";

// Each leaves a file named x behind when a shell runs it. `host` is the Host
// header to send (the service's own when absent).
export function hostileRequests(token) {
  const touch = "touch${IFS}x";
  return [
    {line: `$(${touch}) /api/game/v1_2/time/?game_id=1`},
    {line: `G'E;${touch};'T /api/game/v1_2/time/?game_id=1`},
    {line: `GET\u0001\u001b[201~;${touch} /api/game/v1_2/time/?game_id=1`},
    {line: `GET /api/game/v1_2/time/?game_id=1&a=$(${touch})'"\`${touch}\`;${touch}`},
    {line: `GET /api/game/v1_2/time/?game_id=1&a=\u0001\u001b[201~\u0015;${touch}`},
    {line: `G\u00c9T /api/game/v1_2/time/?a=%27\\%%s\u009b\u202e;${touch}`},
    {line: "GET /api/game/v1_2/time/?game_id=1", host: `a'$(${touch})`},
    {line: `GET /api/game/v1_2/users/auth/?game_id=1&username=Alice&user_token=${token}` +
      `&data=';${touch};'`},
  ];
}

// Sends `line` as a request line with its head, as it is, and resolves once
// the service has closed the connection (or after a while).
export function sendRawRequest(port, {line, host}) {
  return new Promise((resolve) => {
    const socket = net.connect(port, "127.0.0.1", () => {
      socket.end(Buffer.from(`${line} HTTP/1.1\r\nHost: ${host || `127.0.0.1:${port}`}\r\n` +
        "Connection: close\r\n\r\n", "utf8"));
    });
    socket.on("data", () => {});
    socket.on("error", () => {});
    socket.on("close", resolve);
    socket.setTimeout(10000, () => socket.destroy());
  });
}

// The shells to run copied commands with: the POSIX one, and bash where it is.
export function shells() {
  return ["/bin/sh", "/bin/bash"].filter((shell) => existsSync(shell));
}

// Runs `command` with `shell` in an empty folder, curl being a program that
// writes its arguments as JSON. Returns those arguments (null when curl was
// not run) and the files the command left.
export function runCopied(shell, command, scratch) {
  const bin = path.join(scratch, "bin");
  if (!existsSync(bin)) {
    mkdirSync(bin);
    writeFileSync(path.join(bin, "curl"), `#!${process.execPath}\n` +
      "process.stdout.write(JSON.stringify(process.argv.slice(2)));\n");
    chmodSync(path.join(bin, "curl"), 0o755);
  }
  const folder = mkdtempSync(path.join(scratch, "run-"));
  const ran = spawnSync(shell, ["-c", command], {cwd: folder, encoding: "utf8", timeout: 30000,
    env: {PATH: `${bin}:/usr/bin:/bin`, HOME: folder}});
  const left = readdirSync(folder);
  rmSync(folder, {recursive: true, force: true});
  let args = null;
  try {
    args = JSON.parse(ran.stdout);
  } catch {
    args = null;
  }
  return {args, left, errors: ran.stderr};
}
