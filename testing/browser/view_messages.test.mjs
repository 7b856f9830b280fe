// The real `vendrix --serve`, spoken to over HTTP as the page would, without a browser: a page
// message that does not fit the view protocol is dropped, and the interface answers the next one.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { startServe } from "./serve_app.mjs";

let app;
let cookie;

before(async () => {
  app = await startServe();
  const answer = await fetch(app.url, { redirect: "manual" });
  assert.equal(answer.status, 303);
  cookie = answer.headers.get("set-cookie").split(";")[0];
});

after(async () => {
  await app?.stop();
});

// What the page's own requests carry: the browser's fetch metadata of a same-origin request.
const sameOrigin = { "Sec-Fetch-Site": "same-origin", "Sec-Fetch-Mode": "cors" };

const post = (text) => fetch(`${app.origin}/__view/send`, {
  method: "POST",
  headers: { Cookie: cookie, "Content-Type": "text/plain", ...sameOrigin },
  body: text,
});

// The interface's messages as they arrive on the event stream; `next(pred)` resolves with the
// first one from now on that satisfies pred.
async function openStream() {
  const controller = new AbortController();
  const answer = await fetch(`${app.origin}/__view/stream`, { headers: { Cookie: cookie, ...sameOrigin }, signal: controller.signal });
  assert.equal(answer.status, 200);
  const reader = answer.body.getReader();
  const decoder = new TextDecoder();
  let buffer = "";
  const waiting = [];
  (async () => {
    try {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) return;
        buffer += decoder.decode(value, { stream: true });
        let end;
        while ((end = buffer.indexOf("\n\n")) >= 0) {
          const block = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          if (!block.startsWith("data: ")) continue;  // a keep-alive
          const message = JSON.parse(block.slice(6));
          for (const w of [...waiting]) {
            if (w.pred(message)) {
              waiting.splice(waiting.indexOf(w), 1);
              w.resolve(message);
            }
          }
        }
      }
    } catch {
      // aborted at the end of the test
    }
  })();
  return {
    next: (pred) => new Promise((resolve) => waiting.push({ pred, resolve })),
    close: () => controller.abort(),
  };
}

const hello = JSON.stringify({ t: "hello", path: "/some/unknown/route", width: 1366, height: 768, front: true });
const isRender = (m) => m.t === "render";

test("a size whose width is not a number is dropped and the next message is answered", async () => {
  const stream = await openStream();
  let render = stream.next(isRender);
  assert.equal((await post(hello)).status, 204);
  const first = await render;
  assert.equal(first.route.path, "/some/unknown/route");
  assert.equal((await post(JSON.stringify({ t: "ack", seq: first.seq }))).status, 204);

  // The viewport refuses what is not a message at all; the interface drops what does not fit.
  const cases = [
    ['{"t":"size","width":"x"}', 204],
    ['{"t":"history","index":"0"}', 204],
    ['{"t":5}', 400],
    ["[1,2", 400],
  ];
  for (const [bad, status] of cases) {
    const answer = await post(bad);
    assert.equal(answer.status, status, bad);
  }
  // Still there: the page loads again and gets its render.
  render = stream.next(isRender);
  assert.equal((await post(hello)).status, 204);
  const again = await render;
  assert.equal(again.route.path, "/some/unknown/route");
  assert.ok(again.seq > first.seq);
  const index = await fetch(`${app.origin}/`, { headers: { Cookie: cookie } });
  assert.equal(index.status, 200);
  assert.match(app.output(), /page message dropped: size\.width must be a whole number/);
  assert.match(app.output(), /page message dropped: history\.index must be/);
  stream.close();
});
