// Compiles the NOAA cell US4MD81M (with its updates) into a chart set in a temporary folder and
// draws it in the day, dusk and night palettes with our renderer (navorin-tools render) and with
// maplibre-gl in headless Chromium, from the same style document, tiles and sprite sheets, at
// the same cameras (one at device pixel ratio 2), symbol layers left out. Prints one figure
// line per picture; fails when water, land, depth bands or lines are plainly misplaced.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const Database = require('better-sqlite3');
const { chromium } = require(path.join(process.env.NODE_PATH, 'playwright-core'));

const tool = process.env.NAVORIN_TOOLS;
const cell = path.join(process.env.NAVORIN_SHARED_DATA, 'enc/US4MD81M/US4MD81M.000');
const mapLibreJs = path.join(process.env.NODE_PATH, 'maplibre-gl/dist/maplibre-gl.js');
const W = 512, H = 384;
const palettes = ['day', 'dusk', 'night'];

// The set's own style with its folders filled in, recoloured by the core for dusk and night,
// the sprite sheets of that palette, and no symbol layers.
function paletteStyle(tmp, palette, keepSymbols = false) {
  let text = fs.readFileSync(path.join(tmp, 'US4MD81M.style.json'), 'utf8');
  text = text.replaceAll('{TILES_DIR}', tmp).replaceAll('{CHARTS_DIR}', tmp).replaceAll('{DATA_DIR}', tmp);
  const dayFile = path.join(tmp, 'style-day-full.json');
  fs.writeFileSync(dayFile, text);
  if (palette !== 'day') {
    const out = path.join(tmp, `style-${palette}-full.json`);
    execFileSync(tool, ['chart-style', '--style', dayFile, '--palette', palette, '--out', out]);
    text = fs.readFileSync(out, 'utf8');
  }
  const style = JSON.parse(text);
  if (typeof style.sprite === 'string') style.sprite = style.sprite.replace(/-sprite-day$/, `-sprite-${palette}`);
  if (!keepSymbols) style.layers = style.layers.filter((l) => l.type !== 'symbol');
  return style;
}

// The same style as the reference reads it: tiles and sprites through the page's protocols, and
// no glyph URL, so that it draws text locally with the system's fonts.
function referenceStyle(style, meta) {
  const refStyle = JSON.parse(JSON.stringify(style));
  for (const src of Object.values(refStyle.sources)) {
    if (src.type === 'vector' && String(src.url).startsWith('mbtiles://')) {
      delete src.url;
      src.tiles = ['mbtiles://chart/{z}/{x}/{y}'];
      src.minzoom = Number(meta.minzoom);
      src.maxzoom = Number(meta.maxzoom);
    }
  }
  // With a path after the host: the reference appends "@2x.json" and the like to the path.
  if (typeof refStyle.sprite === 'string') refStyle.sprite = 'chartsprite://set/' + path.basename(refStyle.sprite);
  delete refStyle.glyphs;
  return refStyle;
}

// Colours of opaque area fills (background and plain fills): the classes a pixel can belong to.
function areaColours(style) {
  const out = new Set();
  const walk = (v) => {
    if (typeof v === 'string' && /^(#|rgb|hsl)/.test(v)) out.add(v);
    else if (Array.isArray(v)) v.forEach(walk);
  };
  for (const l of style.layers) {
    const p = l.paint || {};
    if (l.type === 'background') walk(p['background-color']);
    if (l.type === 'fill' && p['fill-opacity'] === undefined && !p['fill-pattern']) walk(p['fill-color']);
  }
  return [...out];
}

// Runs in the page: classes of each pixel (an area colour, a blend of two, or ink) and figures.
function compareInPage({ oursUrl, refUrl, colours, W, H }) {
  const load = (url) => new Promise((resolve) => { const i = new Image(); i.onload = () => resolve(i); i.src = url; });
  const pixels = async (url) => {
    const img = await load(url);
    const c = document.createElement('canvas'); c.width = W; c.height = H;
    const g = c.getContext('2d'); g.drawImage(img, 0, 0, W, H);
    return g.getImageData(0, 0, W, H).data;
  };
  const rgb = (css) => {
    const g = document.createElement('canvas').getContext('2d');
    g.fillStyle = css; g.fillRect(0, 0, 1, 1);
    const d = g.getImageData(0, 0, 1, 1).data;
    return [d[0], d[1], d[2]];
  };
  return Promise.all([pixels(oursUrl), pixels(refUrl)]).then(([a, b]) => {
    const areas = colours.map(rgb);
    const dist = (d, i, c) => Math.abs(d[i] - c[0]) + Math.abs(d[i + 1] - c[1]) + Math.abs(d[i + 2] - c[2]);
    const BLEND = -1, INK = 0;
    const classify = (d) => {
      const k = new Int8Array(W * H);
      for (let p = 0; p < W * H; p++) {
        const i = p * 4;
        let best = 1e9, which = 0;
        areas.forEach((c, n) => { const e = dist(d, i, c); if (e < best) { best = e; which = n + 1; } });
        if (best < 24) { k[p] = which; continue; }
        // Antialiased edges between two areas are neither.
        k[p] = INK;
        for (let s = 0; s < areas.length && k[p] === INK; s++) for (let t = s + 1; t < areas.length && k[p] === INK; t++)
          for (let f = 0.05; f < 1; f += 0.05)
            if (dist(d, i, areas[s].map((v, m) => v + f * (areas[t][m] - v))) < 12) { k[p] = BLEND; break; }
      }
      return k;
    };
    const ka = classify(a), kb = classify(b);
    const near = (k, x, y, r) => {
      for (let dy = -r; dy <= r; dy++) for (let dx = -r; dx <= r; dx++) {
        const xx = x + dx, yy = y + dy;
        if (xx >= 0 && yy >= 0 && xx < W && yy < H && k[yy * W + xx] === INK) return true;
      }
      return false;
    };
    let both = 0, disagree = 0, sum = 0, inkOurs = 0, inkNear = 0, inkRef = 0, inkRefNear = 0;
    const classCounts = { ours: new Array(areas.length + 1).fill(0), reference: new Array(areas.length + 1).fill(0) };
    for (let y = 0; y < H; y++) for (let x = 0; x < W; x++) {
      const p = y * W + x, i = p * 4;
      if (ka[p] > 0) classCounts.ours[ka[p] - 1]++;
      if (kb[p] > 0) classCounts.reference[kb[p] - 1]++;
      sum += Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]);
      if (ka[p] > 0 && kb[p] > 0) { both++; if (ka[p] !== kb[p]) disagree++; }
      if (ka[p] === INK) { inkOurs++; if (near(kb, x, y, 2)) inkNear++; }
      if (kb[p] === INK) { inkRef++; if (near(ka, x, y, 2)) inkRefNear++; }
    }
    return {
      meanDifference: sum / (W * H * 3),
      areaDisagreement: disagree / Math.max(1, both),
      oursInkMatched: inkOurs > 30 ? inkNear / inkOurs : 1,
      referenceInkMatched: inkRef > 30 ? inkRefNear / inkRef : 1,
      inkOurs, inkRef, classCounts,
    };
  });
}

// Agreement alone proves nothing (two blank pictures agree): every camera looks at land, water
// of some depth and lines, so each picture must show enough of each, and the pictures must not
// differ much on the whole.
const MIN_AREA_FRACTION = 0.02;
const MIN_LINE_PIXELS = 300;
const MAX_MEAN_DIFFERENCE = 5;
function contentFaults(f, colours, style) {
  const land = colours.indexOf(style.layers.find((l) => l.id === 'lndare').paint['fill-color']);
  const background = colours.indexOf(style.layers.find((l) => l.type === 'background').paint['background-color']);
  const out = [], kinds = {};
  for (const who of ['ours', 'reference']) {
    const counts = f.classCounts[who];
    const water = counts.reduce((n, c, i) => (i === land || i === background ? n : n + c), 0);
    kinds[who] = { land: counts[land], water };
    for (const [kind, n] of Object.entries(kinds[who])) {
      if (n < MIN_AREA_FRACTION * W * H) out.push(`${who} picture shows ${n} ${kind} pixels, fewer than ${100 * MIN_AREA_FRACTION}%`);
    }
    const ink = who === 'ours' ? f.inkOurs : f.inkRef;
    if (ink < MIN_LINE_PIXELS) out.push(`${who} picture shows ${ink} line pixels, fewer than ${MIN_LINE_PIXELS}`);
  }
  if (land < 0) out.push('the style has no land colour among its area colours');
  return { faults: out, kinds };
}

// ---- Symbols (with --symbols) ---------------------------------------------------------------
// Buoys and beacons (marks), lights, dangers and soundings, one layer at a time over a white
// ground, with overlap allowed on both sides: which of two overlapping symbols wins differs
// between the renderers' collision passes, so every symbol is drawn and where each one lies is
// compared. A symbol is a blob of ink (pixels grown by 2 so that the digits of one sounding or
// an icon with its label join); each of our blobs must have one of the reference's within
// SYMBOL_TOLERANCE pixels of its centre, and the other way round.
const SYMBOL_LAYERS = ['marks', 'lights', 'dangers', 'soundg'];
const SYMBOL_TOLERANCE = 4;
const MIN_SYMBOLS_MATCHED = 0.95;
const MIN_SYMBOLS_PER_LAYER = 5;

function symbolBlobsInPage({ oursUrl, refUrl, W, H }) {
  const load = (url) => new Promise((resolve) => { const i = new Image(); i.onload = () => resolve(i); i.src = url; });
  const pixels = async (url) => {
    const img = await load(url);
    const c = document.createElement('canvas'); c.width = W; c.height = H;
    const g = c.getContext('2d'); g.drawImage(img, 0, 0, W, H);
    return g.getImageData(0, 0, W, H).data;
  };
  const blobs = (d) => {
    const ink = new Uint8Array(W * H);
    for (let p = 0; p < W * H; p++) ink[p] = (765 - d[p * 4] - d[p * 4 + 1] - d[p * 4 + 2]) > 60 ? 1 : 0;
    const grown = new Uint8Array(W * H);
    const R = 2;
    for (let y = 0; y < H; y++) for (let x = 0; x < W; x++) {
      if (!ink[y * W + x]) continue;
      for (let dy = -R; dy <= R; dy++) for (let dx = -R; dx <= R; dx++) {
        const xx = x + dx, yy = y + dy;
        if (xx >= 0 && yy >= 0 && xx < W && yy < H) grown[yy * W + xx] = 1;
      }
    }
    const seen = new Uint8Array(W * H), out = [];
    for (let start = 0; start < W * H; start++) {
      if (!grown[start] || seen[start]) continue;
      const stack = [start];
      seen[start] = 1;
      let n = 0, sx = 0, sy = 0, x0 = W, y0 = H, x1 = 0, y1 = 0;
      while (stack.length) {
        const p = stack.pop(), x = p % W, y = (p - x) / W;
        if (ink[p]) { n++; sx += x; sy += y; }
        x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
        for (let dy = -1; dy <= 1; dy++) for (let dx = -1; dx <= 1; dx++) {
          const xx = x + dx, yy = y + dy, q = yy * W + xx;
          if (xx >= 0 && yy >= 0 && xx < W && yy < H && grown[q] && !seen[q]) { seen[q] = 1; stack.push(q); }
        }
      }
      // A few stray pixels are no symbol; blobs cut by the picture's edge are only partners.
      if (n >= 6) out.push({ x: sx / n, y: sy / n, n, edge: x0 <= 3 || y0 <= 3 || x1 >= W - 4 || y1 >= H - 4 });
    }
    return out;
  };
  return Promise.all([pixels(oursUrl), pixels(refUrl)]).then(([a, b]) => ({ ours: blobs(a), reference: blobs(b) }));
}

// Distances from each whole blob of `from` to the nearest blob of `to`.
function nearest(from, to) {
  return from.filter((b) => !b.edge).map((b) => Math.min(Infinity, ...to.map((c) => Math.hypot(b.x - c.x, b.y - c.y))));
}

async function compareSymbols({ tmp, meta, pages, cameras }) {
  const day = paletteStyle(tmp, 'day', true);
  let failed = false;
  const quantile = (v, q) => (v.length ? v.slice().sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(q * v.length))] : 0);
  for (const id of SYMBOL_LAYERS) {
    const layer = day.layers.find((l) => l.id === id);
    if (!layer) { console.log(`FAIL ${id}: no such layer in the style`); failed = true; continue; }
    const shown = JSON.parse(JSON.stringify(layer));
    shown.layout = { ...shown.layout, 'icon-allow-overlap': true, 'icon-ignore-placement': true,
      'text-allow-overlap': true, 'text-ignore-placement': true };
    const style = { ...day, layers: [{ id: 'white', type: 'background', paint: { 'background-color': '#ffffff' } }, shown] };
    const ourStyle = path.join(tmp, `symbols-${id}.json`);
    fs.writeFileSync(ourStyle, JSON.stringify(style));
    const refStyle = referenceStyle(style, meta);
    for (const page of Object.values(pages)) await page.evaluate((s) => {
      if (window.chartMap) window.chartMap.remove();
      window.chartMap = new maplibregl.Map({
        container: 'map', style: s, center: [0, 0], zoom: 1, interactive: false, attributionControl: false,
        fadeDuration: 0, canvasContextAttributes: { preserveDrawingBuffer: true },
      });
      return new Promise((resolve) => window.chartMap.once('idle', resolve));
    }, refStyle);
    const all = { ours: [], reference: [] };
    let counted = { ours: 0, reference: 0 };
    for (const cam of cameras) {
      const name = `symbols-${id}-${cam.name}`;
      const ours = path.join(tmp, name + '.png');
      execFileSync(tool, ['render', ourStyle, '--center', cam.center.join(','), '--zoom', String(cam.zoom),
        '--bearing', String(cam.bearing), '--size', `${W}x${H}`, '--ratio', String(cam.ratio || 1), '--out', ours], { stdio: ['ignore', 'ignore', 'inherit'] });
      const oursUrl = 'data:image/png;base64,' + fs.readFileSync(ours).toString('base64');
      const page = pages[cam.ratio || 1];
      const refUrl = await page.evaluate(async (cam) => {
        chartMap.jumpTo({ center: [cam.center[1], cam.center[0]], zoom: cam.zoom, bearing: cam.bearing });
        await new Promise((resolve) => { chartMap.once('idle', resolve); chartMap.triggerRepaint(); });
        return chartMap.getCanvas().toDataURL('image/png');
      }, cam);
      const blobs = await page.evaluate(symbolBlobsInPage, { oursUrl, refUrl, W, H });
      const d1 = nearest(blobs.ours, blobs.reference), d2 = nearest(blobs.reference, blobs.ours);
      all.ours.push(...d1);
      all.reference.push(...d2);
      counted.ours += d1.length;
      counted.reference += d2.length;
      const far1 = d1.filter((d) => d > SYMBOL_TOLERANCE).length, far2 = d2.filter((d) => d > SYMBOL_TOLERANCE).length;
      console.log(`  ${name}: ours ${d1.length} (${far1} with no reference symbol near), ` +
        `reference ${d2.length} (${far2} with none of ours near)`);
      if (process.env.NAVORIN_KEEP_PICTURES) {
        fs.copyFileSync(ours, path.join(process.env.NAVORIN_KEEP_PICTURES, name + '-ours.png'));
        fs.writeFileSync(path.join(process.env.NAVORIN_KEEP_PICTURES, name + '-reference.png'), Buffer.from(refUrl.split(',')[1], 'base64'));
      }
    }
    const near1 = all.ours.filter((d) => d <= SYMBOL_TOLERANCE), near2 = all.reference.filter((d) => d <= SYMBOL_TOLERANCE);
    const f1 = near1.length / Math.max(1, all.ours.length), f2 = near2.length / Math.max(1, all.reference.length);
    const few = counted.ours < MIN_SYMBOLS_PER_LAYER || counted.reference < MIN_SYMBOLS_PER_LAYER;
    const bad = few || f1 < MIN_SYMBOLS_MATCHED || f2 < MIN_SYMBOLS_MATCHED;
    failed = failed || bad;
    console.log(`${bad ? 'MISPLACED' : 'ok'} ${id}: ${near1.length} of our ${all.ours.length} symbols near one of the ` +
      `reference's, ${near2.length} of its ${all.reference.length} near one of ours (at least ${100 * MIN_SYMBOLS_MATCHED}% ` +
      `within ${SYMBOL_TOLERANCE} px, and ${MIN_SYMBOLS_PER_LAYER} symbols each); distance of matched: median ` +
      `${quantile(near1.concat(near2), 0.5).toFixed(2)} px, 95% ${quantile(near1.concat(near2), 0.95).toFixed(2)} px, ` +
      `largest ${Math.max(0, ...near1, ...near2).toFixed(2)} px`);
  }
  return failed;
}

const symbolsOnly = process.argv.includes('--symbols');
let spriteFaults = 0, spriteRequests = 0;

async function main() {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'navorin-chart-picture-'));
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  let failed = false;
  try {
    const mbtiles = path.join(tmp, 'US4MD81M.mbtiles');
    execFileSync(tool, ['compile', '-j', '4', mbtiles, cell], { stdio: ['ignore', 'ignore', 'inherit'] });
    const db = new Database(mbtiles, { readonly: true });
    const meta = Object.fromEntries(db.prepare('SELECT name, value FROM metadata').all().map((r) => [r.name, r.value]));
    const tileQuery = db.prepare('SELECT tile_data FROM tiles WHERE zoom_level = ? AND tile_column = ? AND tile_row = ?');
    const [west, south, east, north] = meta.bounds.split(',').map(Number);
    const lat = (south + north) / 2, lon = (west + east) / 2;
    const cameras = [
      { name: 'z10', center: [lat, lon], zoom: 10, bearing: 0 },
      { name: 'z12', center: [lat + 0.02, lon - 0.03], zoom: 12, bearing: 0 },
      // A harbour with piers, breakwaters and dredged channels.
      { name: 'z13-rotated', center: [lat + 0.02, lon - 0.022], zoom: 13.4, bearing: 30 },
      { name: 'z15', center: [lat + 0.0205, lon - 0.0215], zoom: 15, bearing: 0 },
      { name: 'z14-ratio2', center: [lat + 0.0205, lon - 0.0215], zoom: 14, bearing: 0, ratio: 2 },
    ];

    // One page per device pixel ratio: the ratio-2 pictures draw the @2x sprite sheets.
    const makePage = async (ratio) => {
      const page = await browser.newPage({ viewport: { width: W, height: H }, deviceScaleFactor: ratio });
      await page.setContent(`<html><body style="margin:0"><div id="map" style="width:${W}px;height:${H}px"></div></body></html>`);
      await page.addScriptTag({ path: mapLibreJs });
      // Tiles (inflated) and sprite files reach the reference through protocols backed by the set.
      await page.exposeFunction('readTile', (z, x, y) => {
        const row = tileQuery.get(z, x, 2 ** z - 1 - y);
        return row ? zlib.gunzipSync(row.tile_data).toString('base64') : '';
      });
      // A sprite file asked for and not there is a fault of the comparison, not a quiet gap.
      await page.exposeFunction('readSprite', (name) => {
        const file = path.join(tmp, path.basename(name));
        if (!fs.existsSync(file)) {
          console.log(`FAIL the reference asked for a sprite file that is not there: ${name}`);
          spriteFaults++;
          return '';
        }
        spriteRequests++;
        return fs.readFileSync(file).toString('base64');
      });
      await page.evaluate(() => {
        const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        maplibregl.addProtocol('mbtiles', async (params) => {
          const [z, x, y] = /(\d+)\/(\d+)\/(\d+)$/.exec(params.url).slice(1).map(Number);
          return { data: bytes(await window.readTile(z, x, y)).buffer };
        });
        maplibregl.addProtocol('chartsprite', async (params) => {
          const b = bytes(await window.readSprite(params.url.replace('chartsprite://', '')));
          return { data: params.type === 'json' ? JSON.parse(new TextDecoder().decode(b)) : b.buffer };
        });
      });
      return page;
    };
    const pages = { 1: await makePage(1), 2: await makePage(2) };

    if (symbolsOnly) {
      // The picture cameras from zoom 12 on, and a grid over the whole cell at zoom 13.5.
      const grid = [];
      for (let i = 0; i < 3; i++) for (let j = 0; j < 3; j++) {
        grid.push({ name: `grid-${i}${j}`, center: [south + ((i + 0.5) / 3) * (north - south), west + ((j + 0.5) / 3) * (east - west)],
          zoom: 13.5, bearing: 0 });
      }
      failed = await compareSymbols({ tmp, meta, pages, cameras: cameras.filter((c) => c.zoom >= 12).concat(grid) });
    } else for (const palette of palettes) {
      const style = paletteStyle(tmp, palette);
      const ourStyle = path.join(tmp, `style-${palette}.json`);
      fs.writeFileSync(ourStyle, JSON.stringify(style));
      const refStyle = referenceStyle(style, meta);
      const colours = areaColours(style);
      console.log(`${palette}: ${style.layers.length} layers drawn, ${colours.length} area colours`);
      for (const page of Object.values(pages)) await page.evaluate((s) => {
        if (window.chartMap) window.chartMap.remove();
        window.chartMap = new maplibregl.Map({
          container: 'map', style: s, center: [0, 0], zoom: 1, interactive: false, attributionControl: false,
          fadeDuration: 0, canvasContextAttributes: { preserveDrawingBuffer: true },
        });
        return new Promise((resolve) => window.chartMap.once('idle', resolve));
      }, refStyle);

      for (const cam of cameras) {
        const name = `${palette}-${cam.name}`;
        const ours = path.join(tmp, name + '.png');
        execFileSync(tool, ['render', ourStyle, '--center', cam.center.join(','), '--zoom', String(cam.zoom),
          '--bearing', String(cam.bearing), '--size', `${W}x${H}`, '--ratio', String(cam.ratio || 1), '--out', ours], { stdio: ['ignore', 'ignore', 'inherit'] });
        const oursUrl = 'data:image/png;base64,' + fs.readFileSync(ours).toString('base64');
        const page = pages[cam.ratio || 1];
        const refUrl = await page.evaluate(async (cam) => {
          chartMap.jumpTo({ center: [cam.center[1], cam.center[0]], zoom: cam.zoom, bearing: cam.bearing });
          await new Promise((resolve) => { chartMap.once('idle', resolve); chartMap.triggerRepaint(); });
          return chartMap.getCanvas().toDataURL('image/png');
        }, cam);
        const f = await page.evaluate(compareInPage, { oursUrl, refUrl, colours, W, H });
        const content = contentFaults(f, colours, style);
        const bad = f.areaDisagreement > 0.03 || f.oursInkMatched < 0.75 || f.referenceInkMatched < 0.75 ||
          f.meanDifference > MAX_MEAN_DIFFERENCE || content.faults.length > 0;
        failed = failed || bad;
        for (const e of content.faults) console.log(`EMPTY ${name}: ${e}`);
        const pct = (n) => ((100 * n) / (W * H)).toFixed(1);
        console.log(`${bad ? 'MISPLACED' : 'ok'} ${name}: mean difference ${f.meanDifference.toFixed(2)}/255 ` +
          `(at most ${MAX_MEAN_DIFFERENCE}), land ${pct(content.kinds.ours.land)}/${pct(content.kinds.reference.land)}%, ` +
          `water ${pct(content.kinds.ours.water)}/${pct(content.kinds.reference.water)}% (ours/reference), ` +
          `water/land/depth band disagreement ${(100 * f.areaDisagreement).toFixed(2)}%, ` +
          `our line pixels near reference lines ${(100 * f.oursInkMatched).toFixed(1)}%, ` +
          `reference line pixels near ours ${(100 * f.referenceInkMatched).toFixed(1)}% ` +
          `(line pixels: ours ${f.inkOurs}, reference ${f.inkRef})`);
        if (process.env.NAVORIN_KEEP_PICTURES) {
          fs.copyFileSync(ours, path.join(process.env.NAVORIN_KEEP_PICTURES, name + '-ours.png'));
          fs.writeFileSync(path.join(process.env.NAVORIN_KEEP_PICTURES, name + '-reference.png'), Buffer.from(refUrl.split(',')[1], 'base64'));
        }
      }
    }
    db.close();
    for (const page of Object.values(pages)) await page.close();
    // Fill patterns and icons come from the sheets: a reference without them compares nothing.
    console.log(`${spriteRequests} sprite files read by the reference, ${spriteFaults} missing`);
    if (spriteFaults > 0 || spriteRequests === 0) failed = true;
  } finally {
    await browser.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  process.exit(failed ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
