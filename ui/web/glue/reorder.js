// Reordering by dragging, for lists the interface marks with `data-reorder` (the product
// pictures, the products table's columns). The page only reports what the person did; the
// interface decides and renders the new order. Items carry `data-reorder-item="<index>"` and
// `draggable`; a drop on another item reports "move:<from>:<to>". An item that also carries
// `data-longpress` reports "cover:<index>" when pressed and held for half a second without
// moving. Either report goes through the list's hidden `data-reorder-input` as an ordinary
// `change` event, so it reaches the list's `data-on-change` handler like any other control.
// Self-contained: it needs nothing from glue.js.
(() => {
  "use strict";

  const LONG_PRESS_MS = 500;
  const MOVE_TOLERANCE_PX = 8;
  let dragged = null; // { list, from }
  let press = null;   // { timer, x, y, item }
  let swallowClick = false;

  const itemOf = (target) =>
    target instanceof Element ? target.closest("[data-reorder-item]") : null;
  const listOf = (item) => (item ? item.closest("[data-reorder]") : null);
  const indexOf = (item) => Number(item.getAttribute("data-reorder-item"));

  function report(list, value) {
    const field = list.querySelector("input[data-reorder-input]");
    if (!field) return;
    field.value = value;
    field.dispatchEvent(new Event("change", { bubbles: true }));
  }

  function clearTargets() {
    for (const el of document.querySelectorAll(".is-drop-target")) el.classList.remove("is-drop-target");
  }

  document.addEventListener("dragstart", (e) => {
    const item = itemOf(e.target);
    const list = listOf(item);
    if (!item || !list) return;
    cancelPress();
    dragged = { list, from: indexOf(item) };
    item.classList.add("is-dragging");
    e.dataTransfer.effectAllowed = "move";
    e.dataTransfer.setData("text/plain", String(dragged.from));
  });

  document.addEventListener("dragover", (e) => {
    if (!dragged) return;
    const item = itemOf(e.target);
    if (!item || listOf(item) !== dragged.list) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = "move";
    clearTargets();
    if (indexOf(item) !== dragged.from) item.classList.add("is-drop-target");
  });

  document.addEventListener("drop", (e) => {
    if (!dragged) return;
    const item = itemOf(e.target);
    const state = dragged;
    dragged = null;
    clearTargets();
    if (!item || listOf(item) !== state.list) return;
    e.preventDefault();
    const to = indexOf(item);
    if (Number.isInteger(state.from) && Number.isInteger(to) && to !== state.from) {
      report(state.list, `move:${state.from}:${to}`);
    }
  });

  document.addEventListener("dragend", () => {
    dragged = null;
    clearTargets();
    for (const el of document.querySelectorAll(".is-dragging")) el.classList.remove("is-dragging");
  });

  function cancelPress() {
    if (press) clearTimeout(press.timer);
    press = null;
  }

  document.addEventListener("pointerdown", (e) => {
    swallowClick = false;
    const item = itemOf(e.target);
    if (!item || !item.hasAttribute("data-longpress") || e.button !== 0) return;
    if (e.target instanceof Element && e.target.closest("button, input, a")) return;
    cancelPress();
    const list = listOf(item);
    press = {
      x: e.clientX, y: e.clientY,
      timer: setTimeout(() => {
        press = null;
        swallowClick = true;
        if (list && item.isConnected) report(list, `cover:${indexOf(item)}`);
      }, LONG_PRESS_MS),
    };
  });

  document.addEventListener("pointermove", (e) => {
    if (press && Math.hypot(e.clientX - press.x, e.clientY - press.y) > MOVE_TOLERANCE_PX) cancelPress();
  });
  for (const type of ["pointerup", "pointercancel"]) document.addEventListener(type, cancelPress);

  // The click that ends a long press is not also a click.
  document.addEventListener("click", (e) => {
    if (!swallowClick) return;
    swallowClick = false;
    e.stopPropagation();
    e.preventDefault();
  }, true);
})();
