// Draws test styles with our renderer (navorin-tools render) and with maplibre-gl in headless
// Chromium at the same cameras, labels left out, and compares the pictures: where each
// renders water and land, and whether lines lie where the reference draws them. Two styles:
// the world style (GeoJSON from Natural Earth) and a chart style over an MBTiles file made
// here from hand-written vector tiles (gzip, TMS rows, drawn past its maxzoom).
// Prints one figure line per camera; fails when water, land or lines are plainly misplaced, when
// a picture lacks water, land or lines, or when the pictures differ too much on the whole.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require(path.join(process.env.NODE_PATH, 'playwright-core'));

const root = process.env.NAVORIN_SOURCE_DIR;
const tool = process.env.NAVORIN_TOOLS;
const styleFile = path.join(root, 'tests/renderer/styles/world.json');
const mapLibreJs = path.join(process.env.NODE_PATH, 'maplibre-gl/dist/maplibre-gl.js');

const worldCameras = [
  { name: 'europe', center: [50, 5], zoom: 3.5, bearing: 0 },
  { name: 'world', center: [20, 0], zoom: 0.7, bearing: 0 },
  { name: 'channel-rotated', center: [50.5, -1.5], zoom: 5.6, bearing: 35 },
  { name: 'aegean', center: [38.5, 24.5], zoom: 6.2, bearing: 0 },
  { name: 'great-lakes', center: [45, -83], zoom: 4.4, bearing: -20 },
];
const W = 512, H = 384;

// The comparison style: labels left out, data given inline with absolute paths resolved.
function comparisonStyle() {
  const style = JSON.parse(fs.readFileSync(styleFile, 'utf8'));
  style.layers = style.layers.filter((l) => l.type !== 'symbol');
  for (const src of Object.values(style.sources)) {
    if (src.type === 'geojson' && typeof src.data === 'string') src.data = path.resolve(path.dirname(styleFile), src.data);
  }
  return style;
}

function worldScenario(tmp) {
  const style = comparisonStyle();
  const ourStyle = path.join(tmp, 'world.json');
  fs.writeFileSync(ourStyle, JSON.stringify(style));
  const refStyle = JSON.parse(JSON.stringify(style));
  for (const src of Object.values(refStyle.sources)) {
    if (src.type === 'geojson' && typeof src.data === 'string') src.data = JSON.parse(fs.readFileSync(src.data, 'utf8'));
  }
  const colours = {
    water: style.layers.find((l) => l.id === 'water').paint['background-color'],
    land: style.layers.find((l) => l.id === 'land').paint['fill-color'],
  };
  return { name: 'world', ourStyle, refStyle, colours, cameras: worldCameras, tiles: null };
}

// --- A chart-like tile set written here: MVT 2.1 by hand with pbf, gzip, TMS rows.
function encodeTile(layers, z, x, y) {
  const Pbf = require('pbf');
  const pbf = new Pbf();
  const extent = 4096;
  const n = 2 ** z;
  const project = ([lon, lat]) => {
    const s = Math.sin((lat * Math.PI) / 180);
    const wx = lon / 360 + 0.5, wy = 0.5 - (0.25 * Math.log((1 + s) / (1 - s))) / Math.PI;
    return [Math.round((wx * n - x) * extent), Math.round((wy * n - y) * extent)];
  };
  const zz = (v) => (v << 1) ^ (v >> 31);
  for (const [name, features] of Object.entries(layers)) {
    pbf.writeMessage(3, (layerFeatures, p) => {
      p.writeVarintField(15, 2);
      p.writeStringField(1, name);
      const keys = [], values = [];
      const index = (list, v) => { let i = list.indexOf(v); if (i < 0) { list.push(v); i = list.length - 1; } return i; };
      for (const f of layerFeatures) {
        p.writeMessage(2, (feat, q) => {
          const tags = [];
          for (const [k, v] of Object.entries(feat.properties)) tags.push(index(keys, k), index(values, v));
          q.writePackedVarint(2, tags);
          q.writeVarintField(3, feat.type);
          const geom = [];
          let cx = 0, cy = 0;
          for (const part of feat.parts) {
            part.map(project).forEach(([px, py], i) => {
              if (i === 0) geom.push(1 | (1 << 3));
              else if (i === 1) geom.push(2 | ((part.length - 1) << 3));
              geom.push(zz(px - cx), zz(py - cy));
              cx = px; cy = py;
            });
            if (feat.type === 3) geom.push(7 | (1 << 3));
          }
          q.writePackedVarint(4, geom);
        }, f);
      }
      for (const k of keys) p.writeStringField(3, k);
      for (const v of values) p.writeMessage(4, (val, q) => q.writeStringField(1, val), v);
      p.writeVarintField(5, extent);
    }, features);
  }
  return Buffer.from(pbf.finish());
}

function chartScenario(tmp) {
  const zlib = require('zlib');
  const Database = require('better-sqlite3');
  const rect = (w, s, e, n) => [[w, n], [e, n], [e, s], [w, s], [w, n]];
  const layers = {
    land: [
      { type: 3, properties: { kind: 'island' }, parts: [rect(-30, 10, 20, 45)] },
      { type: 3, properties: { kind: 'island' }, parts: [[[40, -10], [100, -30], [70, 30], [40, -10]]] },
      { type: 3, properties: { kind: 'rock' }, parts: [rect(-120, -40, -80, -5)] },
    ],
    lines: [
      { type: 2, properties: { kind: 'contour' }, parts: [[[-150, 60], [-60, 50], [0, 60], [60, 50], [150, 60]]] },
      { type: 2, properties: { kind: 'cable' }, parts: [[[-20, -50], [30, -20], [120, -45]]] },
    ],
    marks: [
      { type: 1, properties: { cat: 'lateral' }, parts: [[[-60, 20]]] },
      { type: 1, properties: { cat: 'cardinal' }, parts: [[[130, 10]]] },
    ],
  };
  const file = path.join(tmp, 'chart.mbtiles');
  const db = new Database(file);
  db.exec('CREATE TABLE metadata (name TEXT, value TEXT); CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB);');
  const meta = db.prepare('INSERT INTO metadata VALUES (?, ?)');
  for (const [k, v] of [['minzoom', '0'], ['maxzoom', '2'], ['format', 'pbf'], ['name', 'hand-made']]) meta.run(k, v);
  const ins = db.prepare('INSERT INTO tiles VALUES (?, ?, ?, ?)');
  const raw = new Map();
  for (let z = 0; z <= 2; z++) for (let x = 0; x < 2 ** z; x++) for (let y = 0; y < 2 ** z; y++) {
    const tile = encodeTile(layers, z, x, y);
    raw.set(`${z}/${x}/${y}`, tile);
    ins.run(z, x, 2 ** z - 1 - y, zlib.gzipSync(tile));
  }
  db.close();
  const layerList = [
    { id: 'water', type: 'background', paint: { 'background-color': '#aad3f2' } },
    { id: 'land', type: 'fill', source: 'enc', 'source-layer': 'land', filter: ['==', ['get', 'kind'], 'island'], paint: { 'fill-color': '#f2efe6' } },
    { id: 'rock', type: 'fill', source: 'enc', 'source-layer': 'land', filter: ['==', ['get', 'kind'], 'rock'], paint: { 'fill-color': '#f2efe6', 'fill-outline-color': '#333333' } },
    { id: 'contour', type: 'line', source: 'enc', 'source-layer': 'lines', filter: ['==', ['get', 'kind'], 'contour'], paint: { 'line-color': '#336699', 'line-width': ['interpolate', ['linear'], ['zoom'], 1, 1, 5, 4] } },
    { id: 'cable', type: 'line', source: 'enc', 'source-layer': 'lines', filter: ['==', ['get', 'kind'], 'cable'], layout: { 'line-cap': 'round' }, paint: { 'line-color': '#a0307a', 'line-width': 3, 'line-dasharray': [2, 2] } },
    { id: 'marks', type: 'circle', source: 'enc', 'source-layer': 'marks', paint: { 'circle-radius': 6, 'circle-color': ['match', ['get', 'cat'], 'lateral', '#cc2222', '#222222'] } },
  ];
  const ourStyle = path.join(tmp, 'chart.json');
  fs.writeFileSync(ourStyle, JSON.stringify({ version: 8, sources: { enc: { type: 'vector', url: 'mbtiles://' + file } }, layers: layerList }));
  const refStyle = { version: 8, sources: { enc: { type: 'vector', tiles: ['mbtiles://chart/{z}/{x}/{y}'], minzoom: 0, maxzoom: 2 } }, layers: layerList };
  const cameras = [
    { name: 'chart-z1', center: [10, 0], zoom: 1.3, bearing: 0 },
    // Past the set's maxzoom, at a corner of the outlined rock.
    { name: 'chart-overzoom', center: [-5, -80], zoom: 4, bearing: 0 },
    { name: 'chart-rotated', center: [-10, -70], zoom: 2.4, bearing: -40 },
  ];
  return { name: 'chart', ourStyle, refStyle, colours: { water: '#aad3f2', land: '#f2efe6' }, cameras, tiles: raw };
}

// Agreement alone proves nothing (two blank pictures agree): every camera here looks at water,
// land and lines or dots, so each picture must show enough of each, and the pictures must not differ
// much on the whole.
const MIN_AREA_FRACTION = 0.03;
const MIN_LINE_PIXELS = 80;
const MAX_MEAN_DIFFERENCE = 4;
const pct = (n) => ((100 * n) / (W * H)).toFixed(1);
function contentFaults(f, pixels) {
  const out = [];
  for (const who of ['ours', 'reference']) {
    for (const kind of ['water', 'land']) {
      if (f.kinds[who][kind] < MIN_AREA_FRACTION * pixels) {
        out.push(`${who} picture shows ${f.kinds[who][kind]} ${kind} pixels, fewer than ${100 * MIN_AREA_FRACTION}%`);
      }
    }
    const ink = who === 'ours' ? f.inkOurs : f.inkRef;
    if (ink < MIN_LINE_PIXELS) out.push(`${who} picture shows ${ink} line or dot pixels, fewer than ${MIN_LINE_PIXELS}`);
  }
  return out;
}

async function main() {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'navorin-picture-'));
  const scenarios = [worldScenario(tmp), chartScenario(tmp)];

  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  let failed = false;
  try {
   for (const scenario of scenarios) {
    const { ourStyle, refStyle, colours, cameras } = scenario;
    const page = await browser.newPage({ viewport: { width: W, height: H }, deviceScaleFactor: 1 });
    await page.setContent(`<html><body style="margin:0"><div id="map" style="width:${W}px;height:${H}px"></div></body></html>`);
    await page.addScriptTag({ path: mapLibreJs });
    if (scenario.tiles) {
      // Tiles reach the reference through a protocol backed by the file's own (inflated) tiles.
      await page.exposeFunction('readTile', (key) => {
        const t = scenario.tiles.get(key);
        return t ? t.toString('base64') : '';
      });
      await page.evaluate(() => {
        maplibregl.addProtocol('mbtiles', async (params) => {
          const key = /(\d+\/\d+\/\d+)$/.exec(params.url)[1];
          const b64 = await window.readTile(key);
          const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
          return { data: bytes.buffer };
        });
      });
    }
    await page.evaluate((s) => {
      window.map = new maplibregl.Map({
        container: 'map', style: s, center: [0, 0], zoom: 1, interactive: false, attributionControl: false,
        fadeDuration: 0, canvasContextAttributes: { preserveDrawingBuffer: true },
      });
      return new Promise((resolve) => window.map.once('idle', resolve));
    }, refStyle);

    for (const cam of cameras) {
      const ours = path.join(tmp, cam.name + '.png');
      // The world style's data lie in their own folders, not beside the copy written here.
      const folders = [];
      for (const src of Object.values(JSON.parse(fs.readFileSync(ourStyle, 'utf8')).sources)) {
        if (src.type === 'geojson' && typeof src.data === 'string') folders.push('--folder', path.dirname(src.data));
      }
      execFileSync(tool, ['render', ourStyle, '--center', cam.center.join(','), '--zoom', String(cam.zoom),
        '--bearing', String(cam.bearing), '--size', `${W}x${H}`, ...folders, '--out', ours],
        { stdio: ['ignore', 'ignore', 'inherit'] });
      const oursUrl = 'data:image/png;base64,' + fs.readFileSync(ours).toString('base64');
      const figures = await page.evaluate(async ({ cam, oursUrl, colours, W, H }) => {
        map.jumpTo({ center: [cam.center[1], cam.center[0]], zoom: cam.zoom, bearing: cam.bearing });
        await new Promise((resolve) => { map.once('idle', resolve); map.triggerRepaint(); });
        const refUrl = map.getCanvas().toDataURL('image/png');
        const load = (url) => new Promise((resolve) => { const i = new Image(); i.onload = () => resolve(i); i.src = url; });
        const pixels = async (url) => {
          const img = await load(url);
          const c = document.createElement('canvas'); c.width = W; c.height = H;
          const g = c.getContext('2d'); g.drawImage(img, 0, 0, W, H);
          return g.getImageData(0, 0, W, H).data;
        };
        const a = await pixels(oursUrl), b = await pixels(refUrl);
        const hex = (h) => [1, 3, 5].map((i) => parseInt(h.substr(i, 2), 16));
        const water = hex(colours.water), land = hex(colours.land);
        const dist = (d, i, c) => Math.abs(d[i] - c[0]) + Math.abs(d[i + 1] - c[1]) + Math.abs(d[i + 2] - c[2]);
        // A pixel is water or land when it is near that colour; otherwise it is ink (lines, dots).
        // Antialiased shore pixels, blends of the two, are neither.
        const mix = (d, i) => {
          let best = 1e9;
          for (let t = 0; t <= 1; t += 0.05) best = Math.min(best, dist(d, i, water.map((w, k) => w + t * (land[k] - w))));
          return best < 12;
        };
        const klass = (d, i) => (dist(d, i, water) < 24 ? 1 : dist(d, i, land) < 24 ? 2 : mix(d, i) ? 3 : 0);
        let both = 0, disagree = 0, sum = 0, inkOurs = 0, inkNear = 0, inkRef = 0, inkRefNear = 0;
        const kinds = { ours: { water: 0, land: 0 }, reference: { water: 0, land: 0 } };
        const isInk = (d, x, y) => klass(d, (y * W + x) * 4) === 0;
        const near = (d, x, y, r) => {
          for (let dy = -r; dy <= r; dy++) for (let dx = -r; dx <= r; dx++) {
            const xx = x + dx, yy = y + dy;
            if (xx >= 0 && yy >= 0 && xx < W && yy < H && isInk(d, xx, yy)) return true;
          }
          return false;
        };
        for (let y = 0; y < H; y++) for (let x = 0; x < W; x++) {
          const i = (y * W + x) * 4;
          sum += Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]);
          const ka = klass(a, i), kb = klass(b, i);
          if (ka && kb && ka < 3 && kb < 3) { both++; if (ka !== kb) disagree++; }
          if (ka === 1) kinds.ours.water++; else if (ka === 2) kinds.ours.land++;
          if (kb === 1) kinds.reference.water++; else if (kb === 2) kinds.reference.land++;
          if (ka === 0) { inkOurs++; if (near(b, x, y, 2)) inkNear++; }
          if (kb === 0) { inkRef++; if (near(a, x, y, 2)) inkRefNear++; }
        }
        return {
          meanDifference: sum / (W * H * 3),
          areaDisagreement: disagree / Math.max(1, both),
          // A handful of stray pixels says nothing about lines.
          oursInkMatched: inkOurs > 30 ? inkNear / inkOurs : 1,
          referenceInkMatched: inkRef > 30 ? inkRefNear / inkRef : 1,
          inkOurs, inkRef, kinds,
        };
      }, { cam, oursUrl, colours, W, H });
      const empty = contentFaults(figures, W * H);
      const bad = figures.areaDisagreement > 0.03 || figures.oursInkMatched < 0.75 || figures.referenceInkMatched < 0.75 ||
        figures.meanDifference > MAX_MEAN_DIFFERENCE || empty.length > 0;
      failed = failed || bad;
      for (const e of empty) console.log(`EMPTY ${cam.name}: ${e}`);
      console.log(`${bad ? 'MISPLACED' : 'ok'} ${cam.name}: mean difference ${figures.meanDifference.toFixed(2)}/255 ` +
        `(at most ${MAX_MEAN_DIFFERENCE}), ` +
        `water ${pct(figures.kinds.ours.water)}/${pct(figures.kinds.reference.water)}%, ` +
        `land ${pct(figures.kinds.ours.land)}/${pct(figures.kinds.reference.land)}% (ours/reference), ` +
        `water/land disagreement ${(100 * figures.areaDisagreement).toFixed(2)}%, ` +
        `our line pixels near reference lines ${(100 * figures.oursInkMatched).toFixed(1)}%, ` +
        `reference line pixels near ours ${(100 * figures.referenceInkMatched).toFixed(1)}% ` +
        `(line pixels: ours ${figures.inkOurs}, reference ${figures.inkRef})`);
      if (process.env.NAVORIN_KEEP_PICTURES) {
        fs.copyFileSync(ours, path.join(process.env.NAVORIN_KEEP_PICTURES, cam.name + '-ours.png'));
        const ref = await page.evaluate(() => map.getCanvas().toDataURL('image/png'));
        fs.writeFileSync(path.join(process.env.NAVORIN_KEEP_PICTURES, cam.name + '-reference.png'), Buffer.from(ref.split(',')[1], 'base64'));
      }
    }
    await page.close();
   }
  } finally {
    await browser.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  process.exit(failed ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
