// The game served by Debian's nginx with the site file the README gives (web/nginx.conf), as a host
// would: nginx runs as the test's own user on a loopback port, from a generated configuration whose
// every path is in a folder of its own. The page's build is at /game/; every other path goes on to
// `fallback` (the tests' own server: their scripts, stories and services). Each request is logged
// as "METHOD URI STATUS BODY_BYTES RANGE" for the figures that count what was sent.
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {execFileSync, spawn} from 'node:child_process';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const brotliModule = '/usr/lib/nginx/modules/ngx_http_brotli_static_module.so';  // libnginx-mod-http-brotli-static

export function nginxPath() {
  for (const file of [process.env.NGINX, '/usr/sbin/nginx'])
    if (file && fs.existsSync(file)) return file;
  return null;
}

function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const {port} = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The site file with the test's port and folder, and the paths it has no file for passed on.
function site(port, www, fallback, brotli) {
  let text = fs.readFileSync(path.join(root, 'web/nginx.conf'), 'utf8')
    .replace(/listen 80;/, `listen 127.0.0.1:${port};`).replace(/\n\s*listen \[::\]:80;/, '')
    .replace(/root \/var\/www\/tmitter;/, `root ${www};`).replace(/=404;/, '@tests;')
    .replace(/\n}\s*$/, `\n    location @tests {\n        proxy_pass http://127.0.0.1:${fallback};\n        proxy_buffering off;\n    }\n}\n`);
  if (!brotli) text = text.replace(/\n\s*brotli_static on;/, '');
  return text;
}

export async function startNginx(game, fallback) {
  const nginx = nginxPath();
  if (!nginx) throw new Error('no nginx: install Debian\'s nginx-light');
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'tmitter-nginx-'));
  const www = path.join(top, 'www');
  fs.mkdirSync(www);
  fs.symlinkSync(path.resolve(game), path.join(www, 'game'));
  const port = await freePort();
  const brotli = fs.existsSync(brotliModule);
  const log = path.join(top, 'access.log');
  const user = process.getuid?.() === 0 ? 'user root root;\n' : '';  // workers stay the test's user
  const conf = `${user}daemon off;
master_process on;
worker_processes 1;
pid ${top}/nginx.pid;
error_log ${top}/error.log warn;
${brotli ? `load_module ${brotliModule};\n` : ''}events { worker_connections 256; }
http {
    client_body_temp_path ${top}/body;
    proxy_temp_path ${top}/proxy;
    fastcgi_temp_path ${top}/fastcgi;
    uwsgi_temp_path ${top}/uwsgi;
    scgi_temp_path ${top}/scgi;
    log_format counted '$request_method $uri $status $body_bytes_sent $http_range';
    access_log ${log} counted;
    sendfile on;
    keepalive_timeout 65;
${site(port, www, fallback, brotli).replace(/^/gm, '    ')}
}
`;
  const file = path.join(top, 'nginx.conf');
  fs.writeFileSync(file, conf);
  execFileSync(nginx, ['-t', '-q', '-p', top, '-c', file], {stdio: ['ignore', 'ignore', 'inherit']});
  const child = spawn(nginx, ['-p', top, '-c', file], {stdio: ['ignore', 'ignore', 'inherit']});
  // A test that ends without closing it (process.exit) takes it along.
  const gone = () => { child.kill('SIGTERM'); fs.rmSync(top, {recursive: true, force: true}); };
  process.on('exit', gone);
  for (let i = 0; i < 200; ++i) {  // until it listens
    const up = await new Promise((resolve) => {
      const s = net.connect(port, '127.0.0.1', () => { s.destroy(); resolve(true); });
      s.on('error', () => resolve(false));
    });
    if (up) break;
    await new Promise((r) => setTimeout(r, 50));
  }
  return {
    port, log,
    requests() {  // what was asked and sent so far
      if (!fs.existsSync(log)) return [];
      return fs.readFileSync(log, 'utf8').split('\n').filter(Boolean).map((line) => {
        const [method, uri, status, bytes, range] = line.split(' ');
        return {method, uri, status: Number(status), bytes: Number(bytes), range: range === '-' ? null : range};
      });
    },
    close() {
      return new Promise((resolve) => {
        if (child.exitCode !== null) return done();
        child.on('exit', done);
        child.kill('SIGTERM');
        function done() { process.off('exit', gone); fs.rmSync(top, {recursive: true, force: true}); resolve(); }
      });
    },
  };
}
