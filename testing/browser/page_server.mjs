// Serves the page on 127.0.0.1 (an ephemeral port) exactly as the packed asset table lays it
// out: the build writes that layout to ui/web/assets.manifest ("<path>\t<mime>\t<source>").
import { readFileSync } from "node:fs";
import { createServer } from "node:http";

export function readManifest(path) {
  const assets = new Map();
  for (const line of readFileSync(path, "utf8").split("\n")) {
    if (!line) continue;
    const [url, mime, source] = line.split("\t");
    assets.set(url, { mime, source });
  }
  return assets;
}

// Same rules as vx::web::findAsset: the query is ignored, and "/" and every route path (no
// extension in its last segment) give the document.
export function lookup(assets, rawPath) {
  const path = rawPath.split(/[?#]/)[0];
  const last = path.slice(path.lastIndexOf("/") + 1);
  return assets.get(last.includes(".") ? path : "/index.html") || null;
}

export function policyOf(assets) {
  const html = readFileSync(assets.get("/index.html").source, "utf8");
  const match = html.match(/http-equiv="Content-Security-Policy" content="([^"]+)"/);
  if (!match) throw new Error("index.html has no Content-Security-Policy");
  return match[1];
}

// `extra` maps paths to { mime, body } for files only a test needs.
export async function startPageServer(manifestPath, extra = {}) {
  const assets = readManifest(manifestPath);
  const policy = policyOf(assets);
  const server = createServer((request, response) => {
    const path = request.url.split(/[?#]/)[0];
    const fixture = extra[path];
    const asset = fixture ? null : lookup(assets, request.url);
    if (!fixture && !asset) {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found");
      return;
    }
    response.writeHead(200, {
      "Content-Type": fixture ? fixture.mime : asset.mime,
      "Content-Security-Policy": policy,
      "Cache-Control": "no-store",
    });
    response.end(fixture ? fixture.body : readFileSync(asset.source));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
