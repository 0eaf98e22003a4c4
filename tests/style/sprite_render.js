// The sprite sheets of a chart set drawn by the reference renderer (maplibre-gl in headless
// Chromium) at device pixel ratios 1 and 2: the renderer must find every symbol through our
// index and show the cell's colours where the drawing puts them.
'use strict';
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'navorin-sprite-'));
const maplibreDist = path.join(process.env.NODE_PATH, 'maplibre-gl', 'dist');
execFileSync(process.env.NAVORIN_TOOLS, ['chart-style', '--name', 'set', '--sprites', work,
  '--mark', 'BOYLAT:BOYSHP=2;COLOUR=3', '--mark', 'BCNLAT:COLOUR=4', '--out', path.join(work, 'style.json')]);

// Symbols, where to probe them (design units from the cell's top left) and the day colour.
const probes = [
  ['lt-red', 19, 19, [0xd1, 0x2d, 0x2d]],
  ['lt-green', 19, 19, [0x1f, 0xa0, 0x45]],
  ['dg-obstn', 12, 12, [0x8f, 0xbf, 0xe6]],
  ['dg-obstn-dries', 12, 12, [0x7d, 0xc0, 0x8c]],
  ['st-dolphin', 12, 12, [0xe4, 0xd5, 0xa5]],
  ['ar-arrow', 12, 16, [0xd2, 0x86, 0xc2]],
  ['mk-buoy-lateral-2-3-0-0', 12, 12, [0xd1, 0x2d, 0x2d]],
  ['mk-beacon-lateral-0-4-0-0', 12, 9, [0x1f, 0x8a, 0x3a]],
];

const page = `<!doctype html><html><head><link rel="stylesheet" href="/lib/maplibre-gl.css">
<script src="/lib/maplibre-gl.js"></script><style>body{margin:0}#map{width:640px;height:320px}</style></head>
<body><div id="map"></div><script>
const probes = ${JSON.stringify(probes)};
const features = probes.map((p, i) => ({type: 'Feature', properties: {icon: p[0]},
  geometry: {type: 'Point', coordinates: [-87.5 + i * 25, 0]}}));
window.map = new maplibregl.Map({container: 'map', center: [0, 0], zoom: 1, fadeDuration: 0,
  canvasContextAttributes: {preserveDrawingBuffer: true}, attributionControl: false,
  style: {version: 8, sprite: location.origin + '/set-sprite-day', sources: {p: {type: 'geojson', data:
    {type: 'FeatureCollection', features}}}, layers: [
    {id: 'bg', type: 'background', paint: {'background-color': '#ffffff'}},
    {id: 's', type: 'symbol', source: 'p', layout: {'icon-image': ['get', 'icon'], 'icon-allow-overlap': true}}]}});
window.missing = [];
map.on('styleimagemissing', (e) => window.missing.push(e.id));
window.ready = new Promise((r) => map.once('idle', r));
window.sample = () => {
  const gl = map.getCanvas();
  const c = document.createElement('canvas');
  c.width = gl.width; c.height = gl.height;
  const ctx = c.getContext('2d');
  ctx.drawImage(gl, 0, 0);
  const dpr = window.devicePixelRatio;
  return probes.map((p, i) => {
    const pt = map.project(features[i].geometry.coordinates);
    const x = Math.floor((pt.x + p[1] - 12) * dpr), y = Math.floor((pt.y + p[2] - 12) * dpr);
    return Array.from(ctx.getImageData(x, y, 1, 1).data);
  });
};
</script></body></html>`;

const server = http.createServer((req, res) => {
  const url = decodeURIComponent(req.url.split('?')[0]);
  let file = null;
  if (url === '/') return res.end(page);
  if (url.startsWith('/lib/')) file = path.join(maplibreDist, path.basename(url));
  else file = path.join(work, path.basename(url));
  fs.readFile(file, (err, data) => {
    if (err) { res.statusCode = 404; return res.end(); }
    res.setHeader('Content-Type', file.endsWith('.png') ? 'image/png' : file.endsWith('.json') ? 'application/json' : 'text/plain');
    res.end(data);
  });
});

(async () => {
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--headless', '--disable-gpu',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'] });
  let failures = 0;
  try {
    for (const ratio of [1, 2]) {
      const ctx = await browser.newContext({ deviceScaleFactor: ratio, viewport: { width: 640, height: 320 } });
      const tab = await ctx.newPage();
      const requested = [];
      tab.on('request', (r) => requested.push(new URL(r.url()).pathname));
      await tab.goto(origin);
      await tab.evaluate(() => window.ready);
      const missing = await tab.evaluate(() => window.missing);
      const got = await tab.evaluate(() => window.sample());
      try {
        assert.deepStrictEqual(missing, []);
        const sheet = ratio === 2 ? '/set-sprite-day@2x.png' : '/set-sprite-day.png';
        assert.ok(requested.includes(sheet), `${sheet} not loaded: ${requested.join(' ')}`);
        probes.forEach((p, i) => {
          const d = Math.max(...p[3].map((v, k) => Math.abs(v - got[i][k])));
          assert.ok(d <= 6, `ratio ${ratio} ${p[0]}: got ${got[i]} want ${p[3]}`);
        });
      } catch (e) {
        failures++;
        console.error('FAIL', e.message);
      }
      await ctx.close();
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  if (failures) process.exit(1);
  console.log('sprite render checks passed');
})().catch((e) => { console.error(e); process.exit(1); });
