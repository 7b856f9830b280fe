// Starts the real `vendrix --serve` for a browser test and hands back its address. The binary
// comes from the build (ctest sets VENDRIX_BINARY); every test gets its own process.
import { spawn } from "node:child_process";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export function chromiumPath() {
  if (process.env.VENDRIX_CHROMIUM) return process.env.VENDRIX_CHROMIUM;
  if (existsSync("/usr/bin/chromium")) return "/usr/bin/chromium";
  return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
}

export const chromiumArgs = ["--disable-gpu", "--disable-quic", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync"];

export async function startServe({ env = {}, args = [] } = {}) {
  const binary = process.env.VENDRIX_BINARY;
  if (!binary || !existsSync(binary)) throw new Error("VENDRIX_BINARY must name the built vendrix (ctest sets it)");
  const dataDir = mkdtempSync(join(tmpdir(), "vendrix-browser-"));
  const child = spawn(binary, ["--serve", ...args], {
    env: { ...process.env, VENDRIX_TESTING: "1", VENDRIX_DATA_DIR: dataDir, ...env },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`vendrix did not print its address:\n${output}`)), 20000);
    const onData = (chunk) => {
      output += chunk.toString();
      const found = output.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/);
      if (found) {
        clearTimeout(timer);
        resolve(found[0]);
      }
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", (chunk) => { output += chunk.toString(); });
    child.on("exit", (code) => reject(new Error(`vendrix exited with ${code}:\n${output}`)));
  });
  const origin = new URL(url).origin;
  const token = new URL(url).searchParams.get("token");
  return {
    url,
    origin,
    // A deep link: the token buys the session cookie and the page lands on `path`.
    at: (path) => `${origin}${path}${path.includes("?") ? "&" : "?"}token=${token}`,
    output: () => output,
    async stop() {
      child.kill("SIGTERM");
      await new Promise((resolve) => child.exitCode !== null ? resolve() : child.on("exit", resolve));
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

// `vendrix --serve --demo` on the profile `dataDir` (kept between runs, so a test can restart the
// app on it). `waitFor(re, from)` resolves with the first match of `re` in what the app printed
// after offset `from`; `printed()` is that offset now.
export function startDemo(dataDir, { timeout = 20000, env = {} } = {}) {
  const binary = process.env.VENDRIX_BINARY;
  if (!binary || !existsSync(binary)) throw new Error("VENDRIX_BINARY must name the built vendrix (ctest sets it)");
  const child = spawn(binary, ["--serve", "--demo"], {
    env: { ...process.env, VENDRIX_TESTING: "1", VENDRIX_DATA_DIR: dataDir, ...env },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  const watchers = [];
  const onData = (chunk) => {
    output += chunk.toString();
    for (const w of [...watchers]) w();
  };
  child.stdout.on("data", onData);
  child.stderr.on("data", onData);
  const waitFor = (re, from = 0) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`vendrix never printed ${re}:\n${output}`)), timeout);
    const check = () => {
      const found = output.slice(from).match(re);
      if (!found) return false;
      clearTimeout(timer);
      watchers.splice(watchers.indexOf(check), 1);
      resolve(found);
      return true;
    };
    watchers.push(check);
    check();
  });
  const exited = new Promise((resolve) => child.on("exit", resolve));
  return {
    waitFor,
    printed: () => output.length,
    // The address with its token and the demo owner's password for this run.
    async signInDetails() {
      const [url] = await waitFor(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/);
      const [, password] = await waitFor(/Password:\s+(\S+)/);
      return { url, password };
    },
    async stop() {
      child.kill("SIGTERM");
      await exited;
    },
  };
}

// Resolves once no CSS animation or transition is running, so that a screenshot shows the
// settled screen (waiting on the page's state rather than for a fixed time).
export const animationsDone = (page, timeout = 20000) =>
  page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"), null, { timeout });
