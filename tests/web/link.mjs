// A phone's link between the browser and the server: a TCP proxy on loopback that every connection
// of the page and of its service worker goes through (the page's address is the link's port, so
// nothing reaches the server another way). One bandwidth shared by all connections, in each
// direction, and a round-trip delay; it can be cut (every connection closed, new ones refused) or go
// silent (connections accepted, nothing ever answered), as a phone's network does.
//
//   const link = await openLink(serverPort, {bytesPerSecond: 200000, rttMs: 150});
//   page.goto(`http://127.0.0.1:${link.port}/game/index.html`); link.cut(); link.silent(); link.mend(); link.close()
import net from 'node:net';

const piece = 16 * 1024;       // bytes sent at a time, so that connections take turns on the line
const buffered = 1024 * 1024;  // a source is paused while this much of it waits for the line

export async function openLink(target, {bytesPerSecond = 0, rttMs = 0} = {}) {
  const shape = {bytesPerSecond, rttMs};
  const sockets = new Set();
  let state = 'up';  // up, cut, silent
  const counted = {down: 0, up: 0};
  let cutAt = 0;  // cut once this many bytes have gone down (0: never)

  // One line per direction: each piece leaves when the line is free and arrives half a round trip later.
  const lines = {down: {freeAt: 0}, up: {freeAt: 0}};
  function carry(direction, from, to, chunk) {
    for (let at = 0; at < chunk.length; at += piece) {
      const part = chunk.subarray(at, at + piece);
      const line = lines[direction];
      const now = performance.now();
      const leaves = Math.max(now, line.freeAt) + (shape.bytesPerSecond ? 1000 * part.length / shape.bytesPerSecond : 0);
      line.freeAt = leaves;
      from.waiting = (from.waiting || 0) + part.length;
      if (from.waiting > buffered) from.pause();
      setTimeout(() => {
        from.waiting -= part.length;
        if (from.waiting <= buffered && from.isPaused()) from.resume();
        if (state !== 'up' || to.destroyed) return;
        counted[direction] += part.length;
        to.write(part);
        if (direction === 'down' && cutAt && counted.down >= cutAt) { cutAt = 0; cut(); }
      }, leaves + shape.rttMs / 2 - now);
    }
  }

  const proxy = net.createServer((client) => {
    sockets.add(client);
    client.on('close', () => sockets.delete(client));
    client.on('error', () => {});
    if (state === 'cut') return client.destroy();
    if (state === 'silent') return;  // accepted, never answered
    const server = net.connect(target, '127.0.0.1');
    sockets.add(server);
    server.on('close', () => { sockets.delete(server); setTimeout(() => client.end(), shape.rttMs / 2); });
    server.on('error', () => client.destroy());
    client.on('close', () => server.destroy());
    client.on('data', (chunk) => carry('up', client, server, chunk));
    server.on('data', (chunk) => carry('down', server, client, chunk));
  });
  await new Promise((resolve) => proxy.listen(0, '127.0.0.1', resolve));

  const closeAll = () => { for (const s of sockets) s.destroy(); sockets.clear(); };
  function cut() { state = 'cut'; closeAll(); }
  return {
    port: proxy.address().port,
    counted,  // bytes carried so far: down (to the browser) and up
    shape(bytes, rtt) { Object.assign(shape, {bytesPerSecond: bytes, rttMs: rtt}); },
    cut,
    cutAfter(bytes) { cutAt = counted.down + bytes; },  // a download cut halfway, wherever the bytes fall
    silent() { state = 'silent'; },  // what is under way stops too: nothing more is carried
    mend() { if (state === 'silent') closeAll(); state = 'up'; },  // what went silent is broken for good
    close() { closeAll(); return new Promise((resolve) => proxy.close(resolve)); },
  };
}
