// The page side of the view protocol (docs/view-protocol.md). The interface, in C++, owns every
// piece of state and renders HTML; this script morphs that HTML into #app, keeps what the person
// is typing, and sends back what they did. No screen logic lives here.
(() => {
  "use strict";

  const app = document.getElementById("app");
  const MAX_ERRORS = 20;

  // ---- Transport -------------------------------------------------------------------------

  // The desktop web view's message handler, else a transport injected by a test, else the
  // loopback HTTP viewport of `vendrix --serve`.
  function openTransport(receive) {
    const handler = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.vendrix;
    if (handler) return { send: (text) => handler.postMessage(text), start: (hello) => hello() };
    const injected = window.__vendrixTransport;
    if (injected && typeof injected.send === "function") {
      injected.onMessage = receive;
      return { send: (text) => injected.send(text), start: (hello) => hello() };
    }
    return httpTransport(receive);
  }

  function httpTransport(receive) {
    // One POST at a time, so that the interface gets the page's messages in order.
    const queue = [];
    let busy = false;
    const pump = () => {
      if (busy || queue.length === 0) return;
      busy = true;
      fetch("/__view/send", {
        method: "POST",
        headers: { "Content-Type": "text/plain" },
        body: queue.shift(),
        credentials: "same-origin",
      })
        .then((response) => {
          if (!response.ok) console.warn("vendrix: view message refused", response.status);
        })
        .catch((error) => console.warn("vendrix: view message lost", error))
        .finally(() => {
          busy = false;
          pump();
        });
    };
    return {
      send(text) {
        queue.push(text);
        pump();
      },
      start(hello) {
        const stream = new EventSource("/__view/stream");
        stream.onmessage = (event) => receive(event.data);
        // Also after a reconnection: the interface answers a hello with a full render.
        stream.onopen = () => hello();
      },
    };
  }

  const transport = openTransport(receive);
  Object.defineProperty(window, "__vendrix", {
    value: Object.freeze({ receive }),
    writable: false,
    configurable: false,
  });

  function send(message) {
    transport.send(JSON.stringify(message));
  }

  let eventCount = 0;
  function sendEvent(type, h, payload) {
    eventCount += 1;
    send(Object.assign({ t: "event", n: eventCount, h, type }, payload));
  }

  let errorsReported = 0;
  function reportError(message) {
    if (errorsReported >= MAX_ERRORS) return;
    errorsReported += 1;
    send({ t: "error", message: String(message).slice(0, 2000) });
  }
  window.addEventListener("error", (e) =>
    reportError(`${e.message} (${e.filename || "?"}:${e.lineno || 0})`));
  window.addEventListener("unhandledrejection", (e) =>
    reportError(`unhandled rejection: ${e.reason && (e.reason.stack || e.reason)}`));

  function receive(text) {
    let message;
    try {
      message = JSON.parse(text);
    } catch (error) {
      reportError(`unreadable view message: ${error}`);
      return;
    }
    if (message.t === "render") render(message);
    else if (message.t === "effect") runEffect(message);
    else if (message.t === "reload") reloadForInterface();
    else reportError(`unknown view message type ${message.t}`);
  }

  // ---- Render ----------------------------------------------------------------------------

  let quiet = 0;  // > 0 while the page itself moves focus: no focus/blur events then
  function quietly(fn) {
    quiet += 1;
    try {
      return fn();
    } finally {
      quiet -= 1;
    }
  }

  function render(message) {
    try {
      morph(String(message.html == null ? "" : message.html), Number(message.reflects) || 0);
    } catch (error) {
      reportError(`render ${message.seq} failed: ${error && (error.stack || error)}`);
    }
    if (typeof message.title === "string") document.title = message.title;
    if (message.route) syncHistory(message.route);
    send({ t: "ack", seq: message.seq });
    keys.refresh();
    for (const el of app.querySelectorAll("[data-on-nearend]")) checkNearEnd(el);
    for (const el of app.querySelectorAll("[data-vlist-top][data-on-scroll]")) checkWindow(el);
  }

  // Markup is parsed in a document without a browsing context, so nothing in it loads or runs
  // before it is cleaned. Script elements never enter the page: a same-origin script would pass
  // the Content-Security-Policy, which refuses everything else (inline scripts, handlers).
  const inertDocument = document.implementation.createHTMLDocument("");
  function parse(html) {
    const holder = inertDocument.createElement("div");
    holder.innerHTML = html;
    for (const el of holder.querySelectorAll("script, base, meta")) el.remove();
    return holder;
  }

  const scrolledElements = new Set();

  function morph(html, reflects) {
    // A render that has seen every event sent may set a focused control's state.
    const fresh = reflects >= eventCount;
    const active = focusedControl();
    const before = active && {
      path: pathOf(active),
      selection: selectionOf(active),
      value: "value" in active ? active.value : null,
      markup: active.hasAttribute("data-rich-text") ? active.innerHTML : null,
    };
    const scrolls = snapshotScrolls();
    const next = parse(html);
    quietly(() => {
      morphdom(app, next, {
        childrenOnly: true,
        // The focused control keeps what the person typed: it takes the render's attributes
        // (new handler ids), and its value only by the forced-value rule.
        onBeforeElUpdated(fromEl, toEl) {
          // Only controls that hold typed input are special; a focused button takes the
          // render like any other element (its label, its spinner).
          if (fromEl !== active || !holdsInput(fromEl)) return true;
          copyAttributes(fromEl, toEl);
          takeRenderedState(active, toEl, fresh);
          return false;
        },
      });
      if (active && !active.isConnected) refocus(active, before, fresh);
      restoreScrolls(scrolls);
    });
  }

  function copyAttributes(fromEl, toEl) {
    for (const attr of Array.from(fromEl.attributes)) {
      if (!toEl.hasAttribute(attr.name)) fromEl.removeAttribute(attr.name);
    }
    for (const attr of Array.from(toEl.attributes)) {
      if (fromEl.getAttribute(attr.name) !== attr.value) fromEl.setAttribute(attr.name, attr.value);
    }
  }

  function holdsInput(el) {
    return el.isContentEditable || el.tagName === "INPUT" || el.tagName === "TEXTAREA" ||
      el.tagName === "SELECT";
  }

  function focusedControl() {
    const el = document.activeElement;
    return el && el !== document.body && app.contains(el) ? el : null;
  }

  // The focused control keeps what the person typed; only a forced value from a fresh render
  // replaces it, keeping the caret's offsets.
  function takeRenderedState(el, next, fresh) {
    if (el.tagName === "SELECT") {
      const chosen = el.value;
      if (el.innerHTML !== next.innerHTML) el.innerHTML = next.innerHTML;
      el.value = fresh ? next.value : chosen;
      return;
    }
    if (el.tagName === "INPUT" && (el.type === "checkbox" || el.type === "radio")) {
      if (fresh) el.checked = next.checked;
      return;
    }
    if (!fresh || !next.hasAttribute("data-force-value")) return;
    if (el.tagName === "TEXTAREA") {
      setValueKeepingCaret(el, next.value);
    } else if (el.tagName === "INPUT") {
      const value = next.getAttribute("value") || "";
      setValueKeepingCaret(el, value);
      if (el.getAttribute("value") !== value) el.setAttribute("value", value);
    }
  }

  function setValueKeepingCaret(el, value) {
    if (el.value === value) return;
    const selection = selectionOf(el);
    el.value = value;
    if (selection) {
      restoreSelection(el, {
        start: Math.min(selection.start, value.length),
        end: Math.min(selection.end, value.length),
        direction: selection.direction,
      });
    }
  }

  function selectionOf(el) {
    try {
      if (typeof el.selectionStart !== "number") return null;
      return { start: el.selectionStart, end: el.selectionEnd, direction: el.selectionDirection };
    } catch {
      return null;  // input types without text selection
    }
  }

  function restoreSelection(el, selection) {
    try {
      el.setSelectionRange(selection.start, selection.end, selection.direction || "none");
    } catch {
      // not a text control any more
    }
  }

  function pathOf(el) {
    const path = [];
    for (let node = el; node && node !== app; node = node.parentElement) {
      path.unshift(Array.prototype.indexOf.call(node.parentElement.children, node));
    }
    return path;
  }

  function follow(path) {
    let node = app;
    for (const index of path) {
      node = node && node.children[index];
    }
    return node || null;
  }

  // The morph had to replace the focused control (its surroundings changed shape): focus the
  // control that took its place, by id or else by position, with the person's text and caret.
  function refocus(old, before, fresh) {
    const current = focusedControl();
    if (current && current !== old) return;
    const id = old.getAttribute("id");
    const el = (id && document.getElementById(id)) || follow(before.path);
    if (!el || el.tagName !== old.tagName || el.type !== old.type) return;
    if (before.value !== null && !(fresh && el.hasAttribute("data-force-value"))) {
      el.value = before.value;
    }
    if (before.markup !== null && el.hasAttribute("data-rich-text")) el.innerHTML = before.markup;
    el.focus({ preventScroll: true });
    if (before.selection) {
      const length = (el.value || "").length;
      restoreSelection(el, {
        start: Math.min(before.selection.start, length),
        end: Math.min(before.selection.end, length),
        direction: before.selection.direction,
      });
    }
  }

  function snapshotScrolls() {
    const list = [];
    for (const el of scrolledElements) {
      if (!el.isConnected) {
        scrolledElements.delete(el);
        continue;
      }
      if (el.scrollTop || el.scrollLeft) {
        list.push({ el, id: el.getAttribute("id"), vlist: el.getAttribute("data-vlist"),
          path: app.contains(el) ? pathOf(el) : null, top: el.scrollTop, left: el.scrollLeft });
      }
    }
    return list;
  }

  // Elements that stayed keep their scroll by themselves; one that was rebuilt gets it back.
  function restoreScrolls(list) {
    for (const s of list) {
      // A windowed list is found by its key: when a dialog opens over it, its old element can
      // be morphed into something else and the list built anew elsewhere.
      const windowed = s.vlist && app.querySelector(`[data-vlist="${CSS.escape(s.vlist)}"]`);
      if (s.vlist ? windowed === s.el : s.el.isConnected) continue;
      const el = windowed || (s.id && document.getElementById(s.id)) || (s.path && follow(s.path));
      if (el && el.tagName === s.el.tagName) {
        el.scrollTop = s.top;
        el.scrollLeft = s.left;
        scrolledElements.add(el);
      }
    }
  }

  // ---- History ---------------------------------------------------------------------------

  let pendingRoute = null;  // set while a history.go() of ours has not yet arrived

  function historyIndex() {
    const state = history.state;
    return state && Number.isInteger(state.idx) ? state.idx : null;
  }

  function syncHistory(route) {
    if (typeof route.path !== "string" || !Number.isInteger(route.index)) return;
    if (pendingRoute) {
      pendingRoute = route;
      return;
    }
    const current = historyIndex();
    const state = { idx: route.index };
    try {
      if (current === null || route.index === current) {
        history.replaceState(state, "", route.path);
      } else if (route.index > current) {
        history.pushState(state, "", route.path);
      } else if (current - route.index < history.length) {
        pendingRoute = route;
        history.go(route.index - current);
      } else {
        history.replaceState(state, "", route.path);  // those entries are not the page's
      }
    } catch (error) {
      pendingRoute = null;
      reportError(`history: ${error}`);
    }
  }

  window.addEventListener("popstate", () => {
    if (pendingRoute) {
      const route = pendingRoute;
      pendingRoute = null;
      syncHistory(route);
      return;
    }
    send({ t: "history", index: historyIndex() ?? 0 });
  });

  // ---- Effects (glue/effects.js) --------------------------------------------------------

  async function runEffect(message) {
    let result;
    try {
      result = await vxEffects.run(message, quietly);
    } catch (error) {
      result = { ok: false, value: (error && error.name) || "Error" };
      reportError(`effect ${message.kind}: ${error}`);
    }
    if (message.reply) {
      send({ t: "effectResult", id: message.id, ok: !!result.ok,
        value: result.value === undefined ? null : result.value });
    }
  }

  // ---- Events from the person ------------------------------------------------------------

  // The element whose handler gets an event: the target or its nearest ancestor with one. A
  // click does not go past an element with data-stop-click (a dialog inside its dismissing
  // overlay).
  function handlerElement(target, type) {
    const attribute = `data-on-${type}`;
    let el = target instanceof Element ? target : null;
    for (; el && el !== app; el = el.parentElement) {
      if (el.hasAttribute(attribute)) return app.contains(el) ? el : null;
      if (type === "click" && el.hasAttribute("data-stop-click")) return null;
    }
    return null;
  }

  function handlerId(el, type) {
    return el.getAttribute(`data-on-${type}`);
  }

  function valueOf(el) {
    // A rich-text region sends its markup, which the interface sanitises before keeping it.
    if (el.isContentEditable) return el.hasAttribute("data-rich-text") ? el.innerHTML : el.innerText;
    return "value" in el ? String(el.value) : "";
  }

  // A long press: held still on an element with data-on-longpress for LONG_PRESS_MS. The click
  // that ends it is swallowed, so the element's short-press action does not follow.
  const LONG_PRESS_MS = 500;
  let longPress = null;  // { el, timer, fired }
  function endLongPress() {
    if (longPress) clearTimeout(longPress.timer);
  }
  document.addEventListener("pointerdown", (e) => {
    endLongPress();
    longPress = null;
    const el = handlerElement(e.target, "longpress");
    if (!el || el.closest("[aria-disabled=\"true\"]")) return;
    const press = { el, fired: false };
    press.timer = setTimeout(() => {
      press.fired = true;
      sendEvent("longpress", handlerId(el, "longpress"), {});
    }, LONG_PRESS_MS);
    longPress = press;
  }, true);
  for (const type of ["pointerup", "pointercancel"]) {
    document.addEventListener(type, endLongPress, true);
  }
  document.addEventListener("pointerleave", (e) => {
    if (longPress && e.target === longPress.el) endLongPress();
  }, true);
  document.addEventListener("click", (e) => {
    if (longPress && longPress.fired && longPress.el.contains(e.target)) {
      longPress = null;
      e.stopImmediatePropagation();
      e.preventDefault();
    }
  }, true);

  document.addEventListener("click", (e) => {
    const el = handlerElement(e.target, "click");
    if (!el || el.closest("[aria-disabled=\"true\"]")) return;
    if (el.closest("a[href]")) e.preventDefault();  // the router navigates, not the page
    sendEvent("click", handlerId(el, "click"), {});
  });

  document.addEventListener("input", (e) => {
    const el = handlerElement(e.target, "input");
    if (el) sendEvent("input", handlerId(el, "input"), { value: valueOf(e.target) });
  });

  document.addEventListener("change", (e) => {
    const target = e.target;
    if (target.type === "file") {
      const el = handlerElement(target, "files");
      if (el) {
        const chosen = Array.from(target.files || []);
        target.value = "";  // choosing the same file again is a new choice
        files.sendFiles("files", handlerId(el, "files"), chosen, files.maxBytesOf(el));
      }
      return;
    }
    const el = handlerElement(target, "change");
    if (el) {
      sendEvent("change", handlerId(el, "change"),
        { value: valueOf(target), checked: !!target.checked });
    }
  });

  document.addEventListener("keydown", (e) => {
    const target = e.target;
    const blocker = target.closest && target.closest("[data-block-keys]");
    if (blocker && blocker.getAttribute("data-block-keys").split(/\s+/).includes(e.key)) {
      e.preventDefault();
    }
    const el = handlerElement(target, "keydown");
    if (el) {
      sendEvent("keydown", handlerId(el, "keydown"), {
        key: e.key, code: e.code,
        shift: e.shiftKey, ctrl: e.ctrlKey, alt: e.altKey, meta: e.metaKey,
      });
    }
  });

  document.addEventListener("paste", (e) => {
    const el = handlerElement(e.target, "paste");
    if (!el) return;
    e.preventDefault();
    sendEvent("paste", handlerId(el, "paste"), {
      text: e.clipboardData ? e.clipboardData.getData("text/plain") : "",
    });
  });

  document.addEventListener("submit", (e) => {
    e.preventDefault();
    const el = handlerElement(e.target, "submit");
    if (el) sendEvent("submit", handlerId(el, "submit"), {});
  });

  for (const [dom, type] of [["focusin", "focus"], ["focusout", "blur"]]) {
    document.addEventListener(dom, (e) => {
      if (quiet > 0) return;
      const el = handlerElement(e.target, type);
      if (el) sendEvent(type, handlerId(el, type), { value: valueOf(e.target) });
    });
  }

  // An image reports that it loaded or failed (the loader waits for its wordmark). These
  // events do not bubble, so listen in the capture phase.
  for (const type of ["load", "error"]) {
    document.addEventListener(type, (e) => {
      const target = e.target;
      if (!(target instanceof Element) || !app.contains(target)) return;
      const h = target.getAttribute(`data-on-${type}`);
      if (h) sendEvent(type, h, {});
    }, true);
  }

  // Bursts and hotkeys (glue/keys.js); files from inputs and drops (glue/files.js); the
  // scanner's camera frames (glue/camera.js).
  const keys = vxKeys.install({ app, sendEvent, reportError, quietly });
  const files = vxFiles.install({ send, sendEvent, reportError, handlerElement, handlerId });
  vxCamera.install({ send, reportError });

  // ---- Page events -----------------------------------------------------------------------

  const nearEnd = new WeakMap();  // element → { sent, height }: one nearend per growth

  function checkNearEnd(el) {
    const h = el.getAttribute("data-on-nearend");
    if (!h) return;
    const text = el.getAttribute("data-nearend-px");
    const margin = text !== null && Number.isFinite(Number(text)) ? Number(text) : 200;
    const near = el.scrollTop + el.clientHeight >= el.scrollHeight - margin;
    const state = nearEnd.get(el) || { sent: false, height: -1 };
    if (near && (!state.sent || state.height !== el.scrollHeight)) {
      state.sent = true;
      state.height = el.scrollHeight;
      sendEvent("nearend", h, {});
    } else if (!near) {
      state.sent = false;
    }
    nearEnd.set(el, state);
  }

  // A windowed list's rows are for the offset the interface last heard of. Where the list
  // really is can differ without a scroll event: a new list element starts at its top, a
  // resize clamps the offset, a rebuilt list gets its offset back. Then the page reports it,
  // or the rows would stand outside the view.
  function checkWindow(el) {
    const assumed = Number(el.getAttribute("data-vlist-top"));
    if (!Number.isFinite(assumed) || Math.abs(el.scrollTop - assumed) < 1) return;
    if (scrollPending.has(el)) return;  // a scroll event is on its way
    sendEvent("scroll", el.getAttribute("data-on-scroll"), {
      top: el.scrollTop, height: el.clientHeight, scrollHeight: el.scrollHeight,
    });
  }

  const scrollPending = new Set();
  document.addEventListener("scroll", (e) => {
    const el = e.target === document ? document.scrollingElement : e.target;
    if (!(el instanceof Element)) return;
    scrolledElements.add(el);
    if (!el.hasAttribute("data-on-scroll") && !el.hasAttribute("data-on-nearend")) return;
    if (scrollPending.size === 0) {
      requestAnimationFrame(() => {
        for (const target of scrollPending) {
          if (!target.isConnected) continue;
          const h = target.getAttribute("data-on-scroll");
          if (h) {
            sendEvent("scroll", h, {
              top: target.scrollTop, height: target.clientHeight, scrollHeight: target.scrollHeight,
            });
          }
          checkNearEnd(target);
        }
        scrollPending.clear();
      });
    }
    scrollPending.add(el);
  }, { capture: true, passive: true });

  // A row that scrolls sideways (data-wheel-x) takes the vertical mouse wheel as sideways
  // scrolling while it overflows; a wheel that moves sideways by itself is left alone.
  document.addEventListener("wheel", (e) => {
    if (e.ctrlKey || Math.abs(e.deltaY) <= Math.abs(e.deltaX)) return;
    const row = e.target instanceof Element && e.target.closest("[data-wheel-x]");
    if (!row || !app.contains(row) || row.scrollWidth <= row.clientWidth) return;
    const step = e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? row.clientWidth : 1;
    const before = row.scrollLeft;
    row.scrollLeft += e.deltaY * step;
    if (row.scrollLeft !== before) e.preventDefault();
  }, { passive: false });

  let resizePending = false;
  window.addEventListener("resize", () => {
    if (resizePending) return;
    resizePending = true;
    requestAnimationFrame(() => {
      resizePending = false;
      send({ t: "size", width: window.innerWidth, height: window.innerHeight });
    });
  });

  let front = document.visibilityState === "visible";
  document.addEventListener("visibilitychange", () => {
    const now = document.visibilityState === "visible";
    if (now === front) return;
    front = now;
    send({ t: "visibility", front });
  });

  // Leaving or reloading the page while a form has unsaved changes asks first: the shell's frame
  // carries data-confirm-unload for as long as a form is dirty. A reload the interface asked for
  // itself does not ask.
  let interfaceReload = false;
  function reloadForInterface() {
    interfaceReload = true;
    location.reload();
  }
  window.addEventListener("beforeunload", (event) => {
    if (interfaceReload || !app.querySelector("[data-confirm-unload]")) return;
    event.preventDefault();
    event.returnValue = "";  // engines that ask only when it is set
  });

  let lastPointer = -Infinity;
  window.addEventListener("pointerdown", () => {
    const now = performance.now();
    if (now - lastPointer < 250) return;
    lastPointer = now;
    send({ t: "pointer" });
  }, true);

  // ---- Start -----------------------------------------------------------------------------

  let fontsAnnounced = false;
  function announceFonts() {
    if (fontsAnnounced || !document.fonts) return;
    fontsAnnounced = true;
    const loads = [400, 500, 600, 700, 800].map((weight) =>
      document.fonts.load(`${weight} 16px "Plus Jakarta Sans"`));
    Promise.allSettled(loads)
      .then(() => document.fonts.ready)
      .then(() => send({ t: "fonts" }));
  }

  if (typeof morphdom === "undefined") reportError("the morphing library did not load");

  transport.start(() => {
    send({
      t: "hello",
      path: location.pathname + location.search,
      width: window.innerWidth,
      height: window.innerHeight,
      front: document.visibilityState === "visible",
      historyIndex: historyIndex(),
    });
    announceFonts();
  });
})();
