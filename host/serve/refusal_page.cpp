#include "host/serve/refusal_page.h"

#include "ui/runtime/html.h"

namespace vx::host {

std::string refusalPage(int port) {
  using namespace html;
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/?token=…";
  Node page = el(
      "html", attr("lang", "en"),
      el("head", el("title", "Vendrix: open the address from the terminal")),
      el("body",
         style("margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
               "background:#f4f5f2;color:#1a1a1a;font:16px/1.5 system-ui,sans-serif"),
         el("main",
            style("max-width:34rem;margin:2rem;padding:2rem;background:#fff;border-radius:12px;"
                  "box-shadow:0 1px 4px rgba(0,0,0,.12)"),
            el("h1", style("font-size:1.4rem;margin:0 0 1rem"),
               "Open the address from the terminal"),
            el("p", "This browser has not been let in to Vendrix. Open the address that ",
               el("code", "vendrix --serve"),
               " printed in the terminal where it runs. It looks like ",
               el("code", style("word-break:break-all"), address),
               ": the token at its end is what lets a browser in."),
            el("p",
               "The address lets one browser in, once. If it was opened already, in another "
               "browser or profile, stop ",
               el("code", "vendrix --serve"), " and start it again: it prints a new address."))));
  return "<!doctype html>\n" + toHtml(page);
}

} // namespace vx::host
