// A stand-in for the C++ interface, installed in the page before the glue loads (through
// window.__vendrixTransport). It keeps the interface's rules: handler ids unique across renders,
// at most one render in flight (the next goes after the ack), `reflects` = the last event it had
// processed when it rendered, and an optional render latency.
//
// Everything here runs inside the page; tests read and drive it through `window.fake`.
export function installFakeInterface({ screen, latencyMs = 0, scanConfig = null }) {
  const esc = (text) =>
    String(text).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

  const fake = {
    latencyMs,
    paused: false,          // renders wait while true (the page keeps its DOM)
    seq: 0,
    acked: 0,
    inFlight: false,
    dirty: false,
    lastN: 0,
    nextId: 0,
    handlers: new Map(),    // every id ever rendered → its closure
    received: [],           // every message from the page
    events: [],             // the `event` messages
    files: new Map(),       // transfer → { chunks: [], done }
    effectResults: new Map(),
    route: null,            // { path, index } sent with the next render
    paths: [],              // the router's stack of paths
    state: { name: "", pin: "", log: [], rows: ["A", "B"], clicked: [], markup: "",
      shown: "<p>Fresh stock</p>", rich: "" },
  };

  // A handler attribute for a closure, with a new id each render.
  fake.on = (type, fn) => {
    fake.nextId += 1;
    const id = `h${fake.nextId}`;
    fake.handlers.set(id, fn);
    return `data-on-${type}="${id}"`;
  };

  const screens = {
    // Two fields: one the interface only mirrors, one it upper-cases and forces.
    form: (f) => `
      <form class="column gap-md pad-lg" ${f.on("submit", () => f.state.log.push("submit"))}>
        <label class="label" for="name">Name</label>
        <input id="name" class="input" value="${esc(f.state.name)}"
          ${f.on("input", (e) => { f.state.name = e.value; })}>
        <p id="mirror">${esc(f.state.name)} (render ${f.seq})</p>
        <label class="label" for="pin">KRA PIN</label>
        <input id="pin" class="input" data-force-value value="${esc(f.state.pin)}"
          ${f.on("input", (e) => { f.state.pin = e.value.toUpperCase(); })}>
        <input id="blocked" class="input" data-block-keys="Enter"
          ${f.on("keydown", (e) => f.state.log.push(`keydown ${e.key}`))}>
        <div data-hotkeys="Mod+K Escape" ${f.on("hotkey", (e) => f.state.log.push(`hotkey ${e.combo}`))}></div>
        <button id="save" type="submit" class="btn btn-primary">Save</button>
      </form>`,

    // A till: the burst detector, a focused button, a marker button to flush the event order.
    scan: (f) => `
      <div class="column gap-md pad-lg" ${f.on("scan", (e) => f.state.log.push(`scan ${e.value}`))}
        data-scan-config="${esc(JSON.stringify(f.scanConfig))}">
        <button id="pay" class="btn btn-primary" ${f.on("click", () => f.state.log.push("click pay"))}>Pay</button>
        <input id="field" class="input" ${f.on("keydown", (e) => f.state.log.push(`keydown ${e.key}`))}>
        <button id="marker" class="btn" ${f.on("click", () => f.state.log.push("marker"))}>Marker</button>
      </div>`,

    rows: (f) => `
      <ul class="column gap-sm">${f.state.rows.map((row) =>
        `<li><button class="btn row-button" ${f.on("click", () => f.state.clicked.push(row))}>${esc(row)}</button></li>`
      ).join("")}</ul>`,

    // A key with a short and a long press.
    press: (f) => `
      <button id="key" class="btn" ${f.on("click", () => f.state.log.push("click"))}
        ${f.on("longpress", () => f.state.log.push("longpress"))}>Backspace</button>`,

    // A dialog over a dismissing overlay.
    dialog: (f) => `
      <div id="overlay" class="overlay" ${f.on("click", () => f.state.log.push("dismiss"))}>
        <div class="dialog" data-stop-click>
          <p id="text" class="dialog-body">Are you sure you want to log out?</p>
          <div class="dialog-actions">
            <button id="confirm" class="btn btn-danger" ${f.on("click", () => f.state.log.push("confirm"))}>Log out</button>
          </div>
        </div>
      </div>`,

    // A rich-text editor: a toolbar that keeps the focus, the editable region (whose content is
    // `shown`, what the interface would render) and another field to move the focus to.
    rich: (f) => `
      <div class="column gap-md pad-lg">
        <div role="toolbar" data-keep-focus>
          <button id="tool" class="rte-tool" ${f.on("click", () => f.state.log.push("tool"))}>B</button>
        </div>
        <div id="rich" class="rte-content rich-text" contenteditable="true" data-rich-text
          ${f.on("input", (e) => { f.state.rich = e.value; })}>${f.state.shown}</div>
        <input id="elsewhere" class="input">
      </div>`,

    // Markup handed through unchanged, as trustedMarkup() would.
    markup: (f) => `<div id="holder">${f.state.markup}</div>`,

    files: (f) => `
      <input id="picker" type="file" multiple data-max-bytes="300000"
        ${f.on("files", (e) => f.state.log.push(e.files))}>
      <div id="zone" class="card" data-max-bytes="300000" ${f.on("drop", (e) => f.state.log.push(e.files))}>Drop here</div>`,
  };
  fake.scanConfig = scanConfig || { maxAvgMs: 55, maxGapMs: 200, minLength: 3, endKeys: ["Enter", "Tab"] };
  fake.screen = screens[screen];

  const transport = {
    onMessage: null,
    send(text) {
      fake.receive(JSON.parse(text));
    },
  };

  fake.deliver = (message) => transport.onMessage(JSON.stringify(message));

  fake.receive = (message) => {
    fake.received.push(message);
    switch (message.t) {
      case "hello":
        fake.inFlight = false;
        fake.invalidate();
        break;
      case "ack":
        fake.acked = message.seq;
        fake.inFlight = false;
        fake.pump();
        break;
      case "event": {
        fake.events.push(message);
        fake.lastN = message.n;
        const handler = fake.handlers.get(message.h);
        if (handler) handler(message);
        fake.invalidate();
        break;
      }
      case "file": {
        const transfer = fake.files.get(message.transfer) || { chunks: [], done: false };
        transfer.chunks.push(message);
        transfer.done = message.last;
        fake.files.set(message.transfer, transfer);
        break;
      }
      case "history":
        fake.paths.length = message.index + 1;
        fake.route = { path: fake.paths[message.index], index: message.index };
        fake.state.log.push(`history ${message.index}`);
        fake.invalidate();
        break;
      case "effectResult":
        fake.effectResults.set(message.id, message);
        break;
      default:
        break;
    }
  };

  fake.invalidate = () => {
    fake.dirty = true;
    fake.pump();
  };

  fake.pump = () => {
    if (fake.inFlight || !fake.dirty || fake.paused) return;
    fake.dirty = false;
    fake.inFlight = true;
    fake.seq += 1;
    fake.lastHtml = fake.screen(fake);
    const message = { t: "render", seq: fake.seq, reflects: fake.lastN, html: fake.lastHtml };
    if (fake.route) message.route = fake.route;
    if (fake.latencyMs > 0) setTimeout(() => fake.deliver(message), fake.latencyMs);
    else queueMicrotask(() => fake.deliver(message));
  };

  // Nothing waiting: every event has been rendered and the render is in the DOM.
  fake.idle = () => !fake.inFlight && !fake.dirty && fake.acked === fake.seq && fake.seq > 0;

  // The router: push a path, or go back to an index.
  fake.navigate = (path) => {
    fake.paths.push(path);
    fake.route = { path, index: fake.paths.length - 1 };
    fake.invalidate();
  };
  fake.back = (index) => {
    fake.paths.length = index + 1;
    fake.route = { path: fake.paths[index], index };
    fake.invalidate();
  };

  fake.effect = (effect) => fake.deliver(Object.assign({ t: "effect" }, effect));

  window.fake = fake;
  window.__vendrixTransport = transport;
}
