// Serves the web build's static site (build-web/site by default) with node's http module only:
// the right MIME types (.wasm as application/wasm, which the browser needs to compile it while it
// downloads), gzip when the client asks for it (with its length, so the page can show how far the
// download is), and no caching, so a rebuild shows on reload.
//
//   node tools/web/serve.mjs [DIR] [--port N] [--host H]      (PORT and HOST work too)
import { createServer } from 'node:http';
import { createReadStream, promises as fs } from 'node:fs';
import { gzipSync } from 'node:zlib';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
let root = path.resolve(here, '../../build-web/site');
let port = Number(process.env.PORT || 8080);
let host = process.env.HOST || '127.0.0.1';
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--port') port = Number(args[++i]);
  else if (args[i] === '--host') host = args[++i];
  else root = path.resolve(args[i]);
}
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`serve: the port must be a whole number from 0 to 65535, not '${port}'`);
  process.exit(2);
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
};

// Compressed once per version of a file.
const gzipped = new Map();
async function gzipOf(file, stat) {
  const key = `${file}:${stat.size}:${stat.mtimeMs}`;
  if (!gzipped.has(key)) {
    for (const k of gzipped.keys()) if (k.startsWith(file + ':')) gzipped.delete(k);
    gzipped.set(key, gzipSync(await fs.readFile(file), { level: 9 }));
  }
  return gzipped.get(key);
}

const server = createServer(async (req, res) => {
  const fail = (status, text) => {
    res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
    res.end(text + '\n');
  };
  if (req.method !== 'GET' && req.method !== 'HEAD') return fail(405, 'only GET and HEAD');
  let pathname;
  try {
    pathname = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  } catch {
    return fail(400, 'bad address');
  }
  // Never outside the site: the resolved file must stay under root.
  let file = path.join(root, path.normalize(pathname));
  if (file !== root && !file.startsWith(root + path.sep)) return fail(403, 'outside the site');
  let stat;
  try {
    stat = await fs.stat(file);
    if (stat.isDirectory()) {
      file = path.join(file, 'index.html');
      stat = await fs.stat(file);
    }
  } catch {
    return fail(404, 'not found: ' + pathname);
  }
  const type = types[path.extname(file).toLowerCase()] || 'application/octet-stream';
  const headers = { 'Content-Type': type, 'Cache-Control': 'no-cache', Vary: 'Accept-Encoding' };
  if (/\bgzip\b/.test(req.headers['accept-encoding'] || '') && type !== 'image/png') {
    let body;
    try {
      body = await gzipOf(file, stat);
    } catch {
      return fail(500, 'cannot read ' + pathname);
    }
    headers['Content-Encoding'] = 'gzip';
    headers['Content-Length'] = body.length;
    // What the page will have once inflated, for its loading bar ("x of y MB").
    headers['X-Decoded-Length'] = stat.size;
    res.writeHead(200, headers);
    return res.end(req.method === 'HEAD' ? undefined : body);
  }
  headers['Content-Length'] = stat.size;
  res.writeHead(200, headers);
  if (req.method === 'HEAD') return res.end();
  const stream = createReadStream(file);
  stream.on('error', () => res.destroy());
  stream.pipe(res);
});

server.on('error', (e) => {
  console.error(`serve: cannot listen on ${host}:${port}: ${e.message}`);
  process.exit(1);
});
server.listen(port, host, () => {
  const { port: bound } = server.address();
  console.log(`Serving ${path.relative(process.cwd(), root) || '.'} at http://${host}:${bound}/`);
});
