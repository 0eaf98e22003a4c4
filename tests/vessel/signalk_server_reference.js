// Compares the delta reader with a real signalk-server: the server plays its own sample
// NMEA 0183 and NMEA 2000 logs, we take what its WebSocket stream sends for a few seconds and
// check that the reader keeps every path and value of it.
//
// The server listens on 127.0.0.1 only, with mDNS, the MFD announcer, its TCP feeds, plugins
// and the update check off: this file runs a second time as the server's launcher (with
// "--serve"), where it pins every listening socket to loopback and refuses any connection or
// datagram beyond it.
'use strict';
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');

const loopback = (h) => h === undefined || h === null || h === '' || h === 'localhost' || h === '::1' ||
  /^127\./.test(String(h)) || /^::ffff:127\./.test(String(h));

if (process.argv[2] === '--serve') {
  serve(process.argv[3]);
} else {
  main().catch((e) => {
    console.error('FAIL ' + (e && e.stack ? e.stack : e));
    process.exit(1);
  });
}

// ---- The launcher ----------------------------------------------------------------------
function serve(configDir) {
  // Gone with the test, however the test ends: its end of this pipe closes.
  process.stdin.on('end', () => process.exit(0));
  process.stdin.on('error', () => process.exit(0));
  process.stdin.resume();
  const listen = net.Server.prototype.listen;
  net.Server.prototype.listen = function (...args) {
    const cb = typeof args[args.length - 1] === 'function' ? args.pop() : undefined;
    let opts;
    if (args[0] !== null && typeof args[0] === 'object' && !Array.isArray(args[0])) opts = { ...args[0] };
    else opts = { port: args[0] };
    if (opts.path === undefined) opts.host = '127.0.0.1';
    return cb ? listen.call(this, opts, cb) : listen.call(this, opts);
  };
  const connect = net.Socket.prototype.connect;
  net.Socket.prototype.connect = function (...args) {
    let o = Array.isArray(args[0]) ? args[0][0] : args[0];
    let host;
    if (o !== null && typeof o === 'object') {
      if (o.path !== undefined) return connect.apply(this, args);
      host = o.host;
    } else {
      host = typeof args[1] === 'string' ? args[1] : undefined;
    }
    if (!loopback(host)) {
      process.stderr.write(`REFUSED connection to ${host}\n`);
      process.nextTick(() => this.destroy(new Error(`connection to ${host} refused by the test`)));
      return this;
    }
    return connect.apply(this, args);
  };
  const dgram = require('dgram');
  dgram.Socket.prototype.send = function (...args) {
    process.stderr.write('REFUSED datagram\n');
    const cb = args.find((a) => typeof a === 'function');
    if (cb) process.nextTick(() => cb(new Error('datagrams refused by the test')));
  };
  dgram.Socket.prototype.bind = function () {
    process.stderr.write('REFUSED datagram socket\n');
    throw new Error('datagram sockets refused by the test');
  };
  process.argv = [process.argv[0], 'signalk-server', '-c', configDir];
  require('signalk-server/bin/signalk-server');
}

// ---- The comparison --------------------------------------------------------------------
function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const p = s.address().port;
      s.close(() => resolve(p));
    });
  });
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Messages are gathered from the moment the socket exists: the hello can arrive in the same
// turn as the opening, before a listener added after it would see it.
function connectStream(WebSocket, port, deadline, onMessage) {
  return new Promise((resolve, reject) => {
    const attempt = () => {
      const ws = new WebSocket(`ws://127.0.0.1:${port}/signalk/v1/stream?subscribe=all`);
      ws.on('message', onMessage);
      ws.once('open', () => resolve(ws));
      ws.once('error', () => {
        ws.terminate();
        if (Date.now() > deadline) reject(new Error('signalk-server did not open its stream in time'));
        else setTimeout(attempt, 200);
      });
    };
    attempt();
  });
}

function deepEqual(a, b) {
  if (a === b) return true;
  if (!a || !b || typeof a !== 'object' || typeof b !== 'object' || Array.isArray(a) !== Array.isArray(b)) return false;
  const ka = Object.keys(a), kb = Object.keys(b);
  return ka.length === kb.length && kb.every((k) => k in a && deepEqual(a[k], b[k]));
}
// Positions are read into latitude, longitude and altitude (absent when null); anything else is
// kept as received.
function sameExactly(a, b) {
  if (b && typeof b === 'object' && !Array.isArray(b) && typeof b.latitude === 'number' &&
      typeof b.longitude === 'number') {
    return a !== null && typeof a === 'object' && a.latitude === b.latitude && a.longitude === b.longitude &&
      (b.altitude === undefined || b.altitude === null ? a.altitude === undefined : a.altitude === b.altitude);
  }
  return deepEqual(a, b);
}

async function main() {
  let WebSocket;
  try {
    require.resolve('signalk-server/package.json');
    WebSocket = require(require.resolve('ws', { paths: [path.dirname(require.resolve('signalk-server/package.json'))] }));
  } catch (e) {
    // The package is in tests/node/package.json: its absence is a broken setup, not a pass.
    console.error('FAIL signalk-server (or its ws package) is not installed under tests/node: run scripts/setup');
    process.exit(1);
  }
  const { spawn, execFileSync } = require('child_process');
  const tools = process.env.NAVORIN_TOOLS;
  if (!tools) throw new Error('NAVORIN_TOOLS is not set');
  const appPath = path.dirname(require.resolve('signalk-server/package.json'));

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'navorin-signalk-'));
  const port = await freePort();
  // Everything but the WebSocket stream off; the server's own sample logs played faster than
  // its 1000 bytes a second default, so a few seconds hold many sentence kinds.
  const off = ['applicationData', 'appstore', 'logfiles', 'mfd_webapp', 'nmea-tcp', 'playground', 'plugins',
    'providers', 'tcp', 'unitpreferences-api', 'wasm', 'webapps'];
  const settings = {
    mdns: false,
    ssl: false,
    port,
    interfaces: Object.fromEntries(off.map((k) => [k, false])),
    pipedProviders: [
      { id: 'sample-0183', enabled: true, pipeElements: [{ type: 'providers/simple', options: {
        logging: false, type: 'FileStream',
        subOptions: { dataType: 'NMEA0183', filename: path.join(appPath, 'samples/plaka.log'), throttleRate: 10000 } } }] },
      { id: 'sample-n2k', enabled: true, pipeElements: [{ type: 'providers/simple', options: {
        logging: false, type: 'FileStream',
        subOptions: { dataType: 'NMEA2000JS', filename: path.join(appPath, 'samples/aava-n2k.data') } } }] },
    ],
  };
  fs.writeFileSync(path.join(dir, 'settings.json'), JSON.stringify(settings, null, 2));

  const env = { ...process.env, PORT: String(port), SIGNALK_DISABLE_SERVER_UPDATES: '1', HOME: dir };
  delete env.SSLPORT;
  delete env.EXTERNALPORT;
  const child = spawn(process.execPath, [__filename, '--serve', dir], { env, stdio: ['pipe', 'pipe', 'pipe'] });
  let serverLog = '';
  const keepLog = (b) => { if (serverLog.length < 20000) serverLog += b.toString(); };
  child.stdout.on('data', keepLog);
  child.stderr.on('data', keepLog);
  let exited = false;
  child.once('exit', () => { exited = true; });
  const stop = () => { if (!exited) { try { child.kill('SIGKILL'); } catch (e) { /* already gone */ } } };
  process.on('exit', () => {
    stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });
  for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => process.exit(1));

  // ---- Collect the stream: until it holds what the checks below need (both feeds, twice
  // the values and the distinct paths they ask for) or 4000 messages, within a deadline ----
  const messages = [];
  const seenPaths = new Set(), seenFeeds = new Set();
  let seenValues = 0;
  const enough = () => messages.length >= 4000 ||
    (seenFeeds.has('sample-0183') && seenFeeds.has('sample-n2k') && seenValues >= 1000 && seenPaths.size >= 40);
  const note = (text) => {
    let m;
    try { m = JSON.parse(text); } catch (e) { return; }
    for (const u of (m && Array.isArray(m.updates)) ? m.updates : []) {
      const label = typeof u.$source === 'string' ? u.$source : (u.source && u.source.label) || '';
      for (const v of Array.isArray(u.values) ? u.values : []) {
        if (!v || typeof v.path !== 'string' || v.value === null || v.value === undefined) continue;
        seenFeeds.add(String(label).split('.')[0]);
        seenPaths.add(v.path);
        seenValues++;
      }
    }
  };
  try {
    let full = () => {};
    const ws = await connectStream(WebSocket, port, Date.now() + 60000, (data) => {
      if (messages.length < 4000) {
        messages.push(data.toString());
        note(messages[messages.length - 1]);
      }
      if (enough()) full();
    });
    await new Promise((resolve) => {
      // Only a deadline: a stream that never holds enough fails the checks below.
      const timer = setTimeout(resolve, 90000);
      full = () => { clearTimeout(timer); resolve(); };
      if (enough()) full();
      ws.once('close', full);
    });
    ws.terminate();
  } catch (e) {
    stop();
    console.error(serverLog);
    throw e;
  }
  stop();
  await sleep(50);

  // ---- Feed them to the reader ------------------------------------------------------------
  let failures = 0;
  const fail = (msg) => {
    if (failures < 40) console.error('FAIL ' + msg);
    failures++;
  };
  const sent = messages.map((m) => JSON.parse(m));
  if (!sent.length || sent[0].self === undefined) fail(`the stream did not start with a hello: ${messages[0]}`);
  const self = sent.length && typeof sent[0].self === 'string' ? sent[0].self : undefined;
  const out = execFileSync(tools, ['signalk-delta'], { input: messages.join('\n') + '\n', maxBuffer: 1 << 28 })
    .toString().split('\n').filter((l) => l.length).map((l) => JSON.parse(l));
  if (out.length !== sent.length) fail(`reader gave ${out.length} results for ${sent.length} messages`);
  if (out.length && self !== undefined && out[0].hello !== self) fail(`hello read as ${JSON.stringify(out[0])}`);

  const contextOf = (ctx) => {
    if (ctx === undefined || ctx === 'vessels.self' || ctx === self) return 'vessels.self';
    const m = /^(vessels|atons|sar)\.urn:mrn:imo:mmsi:(\d+)$/.exec(ctx);
    return m ? Number(m[2]) : ctx;
  };
  // Intended differences: metadata ("meta" in place of "values") is not kept by the reader, a
  // null value means "no data" and is dropped, and the empty path is kept only for its "name".
  const usable = (v) => v && typeof v.path === 'string' && v.value !== null && v.value !== undefined &&
    (v.path !== '' || (typeof v.value === 'object' && typeof v.value.name === 'string'));
  let kept = 0, metaOnly = 0;
  const paths = new Set(), contexts = new Set(), feeds = new Set();
  for (let i = 1; i < Math.min(out.length, sent.length); i++) {
    const ref = sent[i], ours = out[i];
    if (!Array.isArray(ref.updates)) continue;
    const refUpdates = ref.updates.filter((u) => Array.isArray(u.values) && u.values.some(usable));
    if (!refUpdates.length) {
      metaOnly++;
      if (ours !== null) fail(`message ${i}: nothing usable sent, reader gave ${JSON.stringify(ours)}`);
      continue;
    }
    if (!ours || ours.error) { fail(`message ${i} refused: ${JSON.stringify(ours)} for ${messages[i]}`); continue; }
    if (ours.context !== contextOf(ref.context)) fail(`message ${i}: context ${ours.context} for ${ref.context}`);
    contexts.add(typeof ours.context === 'number' ? 'mmsi' : ours.context);
    if (ours.updates.length !== refUpdates.length) {
      fail(`message ${i}: ${ours.updates.length} updates read, ${refUpdates.length} sent`);
      continue;
    }
    refUpdates.forEach((u, k) => {
      const ou = ours.updates[k];
      const label = typeof u.$source === 'string' ? u.$source
        : (u.source && typeof u.source.label === 'string' ? u.source.label : 'signalk');
      feeds.add(label.split('.')[0]);
      if (ou.source !== 'sk.' + label) fail(`message ${i}: source ${ou.source}, expected sk.${label}`);
      if (typeof u.timestamp === 'string' && ou.timestamp !== Date.parse(u.timestamp))
        fail(`message ${i}: timestamp ${ou.timestamp} for ${u.timestamp}`);
      const want = u.values.filter(usable);
      if (ou.values.length !== want.length) fail(`message ${i}: ${ou.values.length} values read, ${want.length} sent`);
      for (const v of want) {
        const p = v.path === '' ? 'name' : v.path;
        const value = v.path === '' ? v.value.name : v.value;
        const got = ou.values.find((x) => x.path === p);
        if (!got) { fail(`message ${i}: ${p} missing`); continue; }
        if (!sameExactly(got.value, value)) fail(`message ${i}: ${p} ${JSON.stringify(got.value)} != ${JSON.stringify(value)}`);
        paths.add(p);
        kept++;
      }
    });
  }
  console.log(`signalk-server sent ${sent.length} messages (${metaOnly} without usable values); ` +
    `${kept} values on ${paths.size} paths kept exactly; feeds: ${[...feeds].join(', ')}; contexts: ${[...contexts].join(', ')}`);
  // The server must not even try to reach beyond loopback with these settings.
  for (const m of serverLog.match(/^REFUSED .*$/gm) || []) fail(`signalk-server tried: ${m}`);
  for (const f of ['sample-0183', 'sample-n2k']) if (!feeds.has(f)) fail(`nothing compared from the ${f} feed`);
  if (kept < 500) fail('too few values compared');
  if (paths.size < 20) fail('too few distinct paths compared');
  if (failures) {
    console.error(`${failures} failures`);
    process.exit(1);
  }
}
