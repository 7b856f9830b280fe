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

// The printed address lets one browser in, once: the first request that brings its token gets
// the session cookie, and the token is spent. A test that opens several browser contexts on one
// run lets each in with `enter(context, address)`: the first exchanges the token (as the browser
// would on opening the address), the others get the same cookie, as one browser's tabs share it.
// After it the context may open the address, or any path of its origin.
const sessions = new Map(); // address → the session cookies
export async function enter(context, address) {
  let cookies = sessions.get(address);
  if (!cookies) {
    const answer = await context.request.get(address, { maxRedirects: 0 });
    if (answer.status() !== 303) throw new Error(`${address} let no one in: HTTP ${answer.status()}`);
    cookies = await context.cookies(new URL(address).origin);
    if (!cookies.some((c) => c.name === "vx_session")) throw new Error(`${address} gave no session cookie`);
    sessions.set(address, cookies);
  }
  await context.addCookies(cookies);
}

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
    // A deep link: the token (spent once, see `enter`) and the page lands on `path`.
    at: (path) => `${origin}${path}${path.includes("?") ? "&" : "?"}token=${token}`,
    enter: (context) => enter(context, url),
    output: () => output,
    async stop() {
      child.kill("SIGTERM");
      await new Promise((resolve) => child.exitCode !== null ? resolve() : child.on("exit", resolve));
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

// What a child process prints, as it comes. `waitFor(re, from)` resolves with the first match of
// `re` in the output after offset `from` (rejecting after `timeout` ms with all of it);
// `printed()` is that offset now.
function watchOutput(child, name, timeout) {
  let output = "";
  const watchers = [];
  const onData = (chunk) => {
    output += chunk.toString();
    for (const w of [...watchers]) w();
  };
  child.stdout.on("data", onData);
  child.stderr.on("data", onData);
  const waitFor = (re, from = 0) => new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${name} never printed ${re}:\n${output}`)), timeout);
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
    output: () => output,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
      await exited;
    },
  };
}

// `vendrix --serve` with `args` on the profile `dataDir` (kept between runs, so a test can restart
// the app on it). `address()` resolves with the address to open, token included.
export function startApp(dataDir, { args = [], timeout = 20000, env = {} } = {}) {
  const binary = process.env.VENDRIX_BINARY;
  if (!binary || !existsSync(binary)) throw new Error("VENDRIX_BINARY must name the built vendrix (ctest sets it)");
  const child = spawn(binary, ["--serve", ...args], {
    env: { ...process.env, VENDRIX_TESTING: "1", VENDRIX_DATA_DIR: dataDir, ...env },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const run = watchOutput(child, "vendrix", timeout);
  return {
    ...run,
    async address() {
      const [url] = await run.waitFor(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/);
      return url;
    },
  };
}

// `vendrix --serve --demo` on the profile `dataDir`, as startApp.
export function startDemo(dataDir, options = {}) {
  const run = startApp(dataDir, { ...options, args: ["--demo"] });
  return {
    ...run,
    // The address with its token and the demo owner's password for this run.
    async signInDetails() {
      const url = await run.address();
      const [, password] = await run.waitFor(/Password:\s+(\S+)/);
      return { url, password };
    },
  };
}

// The backend stand-in `vendrix-sandbox` (ctest sets VENDRIX_SANDBOX_BINARY) on a port of its
// own, its data in memory. `url` is the address to give the app as VENDRIX_API_URL; `control(path)`
// asks one of its test controls (/__sandbox/…) and resolves with the JSON answer.
export async function startSandbox({ timeout = 20000 } = {}) {
  const binary = process.env.VENDRIX_SANDBOX_BINARY;
  if (!binary || !existsSync(binary)) {
    throw new Error("VENDRIX_SANDBOX_BINARY must name the built vendrix-sandbox (ctest sets it)");
  }
  const child = spawn(binary, ["--port", "0"], { stdio: ["ignore", "pipe", "pipe"] });
  const run = watchOutput(child, "vendrix-sandbox", timeout);
  const [, url] = await run.waitFor(/Vendrix sandbox backend: (http:\/\/127\.0\.0\.1:\d+)\/api\/v1/);
  const [, password] = await run.waitFor(/Password:\s+(\S+)/);
  const [, controlToken] = await run.waitFor(/X-Sandbox-Control: (\S+)/);
  return {
    ...run,
    url,
    password,
    async control(path) {
      const answer = await fetch(`${url}/__sandbox${path}`, { headers: { "X-Sandbox-Control": controlToken } });
      if (!answer.ok) throw new Error(`${path}: HTTP ${answer.status} ${await answer.text()}`);
      return answer.json();
    },
  };
}

// The owner of the demo shop.
export const DEMO_OWNER = "njeri@kilimani-corner.example";

// The sign-in screens up to the code: the page opens `url` and lands on the sign-in screen, the
// e-mail and the password are typed and "Send code" is pressed; resolves with the code the shop
// printed (`shop` is what prints the codes: a demo app or the sandbox). Entering the code is the
// test's own, since there are several ways to do it.
export async function requestSignInCode(page, { url, shop, password, email = DEMO_OWNER, timeout = 20000 }) {
  const wait = { timeout };
  await enter(page.context(), url);
  await page.goto(url);
  await page.waitForFunction(() => location.pathname === "/login", null, wait);
  await page.locator("#email").fill(email);
  await page.getByRole("button", { name: "Continue" }).click();
  await page.locator("#password").fill(password);
  await page.getByRole("button", { name: "Sign In" }).click();
  await page.waitForFunction(
    () => document.querySelector("#app").innerText.includes("Choose a delivery method, then send your verification code."),
    null, wait);
  const from = shop.printed();
  await page.getByRole("button", { name: "Send code" }).click();
  const [, code] = await shop.waitFor(new RegExp(`Sign-in code for ${email}: (\\d{6})`), from);
  return code;
}

// Makes the page's clock the test's (from the next page load on): `performance.now` moves only
// when the test steps it, so the keyboard-wedge burst detector sees exactly the gaps typed.
export const useTestClock = (page) => page.addInitScript(() => {
  let now = 10000;
  performance.now = () => now;
  window.__advanceClock = (ms) => { now += ms; };
});

// A hardware scanner on the test's clock: the code one key every `gapMs`, closed with Enter.
export async function scanCode(page, code, gapMs = 10) {
  for (const ch of code) {
    await page.evaluate((ms) => window.__advanceClock(ms), gapMs);
    await page.keyboard.press(ch);
  }
  await page.evaluate((ms) => window.__advanceClock(ms), gapMs);
  await page.keyboard.press("Enter");
}

// Resolves once no CSS animation or transition is running, so that a screenshot shows the
// settled screen (waiting on the page's state rather than for a fixed time).
export const animationsDone = (page, timeout = 20000) =>
  page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"), null, { timeout });
