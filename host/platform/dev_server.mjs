// The page straight from its sources for the desktop window in development: a debug build of
// `vendrix` started with VENDRIX_DEV_SERVER=1 loads http://127.0.0.1:8081/ instead of the
// compiled-in table, so an edit to ui/web/ shows on a reload, without a rebuild.
//
//   node host/platform/dev_server.mjs build/dev/ui/web/assets.manifest
//
// Same layout, types and Content-Security-Policy as the table (the manifest is the build's list
// of the packed files); loopback only.
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { lookup, policyOf, readManifest } from "../../testing/browser/page_server.mjs";

const manifestPath = process.argv[2];
if (!manifestPath) {
  console.error("usage: node host/platform/dev_server.mjs <build>/ui/web/assets.manifest");
  process.exit(2);
}
const assets = readManifest(manifestPath);
const policy = policyOf(assets);

createServer((request, response) => {
  const asset = request.method === "GET" || request.method === "HEAD"
    ? lookup(assets, request.url) : null;
  if (!asset) {
    response.writeHead(404, { "Content-Type": "text/plain" }).end("not found");
    return;
  }
  response.writeHead(200, {
    "Content-Type": asset.mime,
    "Content-Security-Policy": policy,
    "X-Content-Type-Options": "nosniff",
    "Cache-Control": "no-store",
  });
  response.end(request.method === "HEAD" ? undefined : readFileSync(asset.source));
}).listen(8081, "127.0.0.1", () => {
  console.log("Serving the page on http://127.0.0.1:8081/ — start vendrix with VENDRIX_DEV_SERVER=1");
});
