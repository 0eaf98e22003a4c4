// Draws the world test style with our renderer (navorin-tools render) and with maplibre-gl
// in headless Chromium at the same cameras, labels left out, and compares the pictures:
// where each renders water and land, and whether lines lie where the reference draws them.
// Prints one figure line per camera; fails when water, land or lines are plainly misplaced.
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

const cameras = [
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

async function main() {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'navorin-picture-'));
  const style = comparisonStyle();
  const ourStyle = path.join(tmp, 'style.json');
  fs.writeFileSync(ourStyle, JSON.stringify(style));
  const inlineStyle = JSON.parse(JSON.stringify(style));
  for (const src of Object.values(inlineStyle.sources)) {
    if (src.type === 'geojson' && typeof src.data === 'string') src.data = JSON.parse(fs.readFileSync(src.data, 'utf8'));
  }
  const colours = {
    water: style.layers.find((l) => l.id === 'water').paint['background-color'],
    land: style.layers.find((l) => l.id === 'land').paint['fill-color'],
  };

  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  let failed = false;
  try {
    const page = await browser.newPage({ viewport: { width: W, height: H }, deviceScaleFactor: 1 });
    await page.setContent(`<html><body style="margin:0"><div id="map" style="width:${W}px;height:${H}px"></div></body></html>`);
    await page.addScriptTag({ path: mapLibreJs });
    await page.evaluate((s) => {
      window.map = new maplibregl.Map({
        container: 'map', style: s, center: [0, 0], zoom: 1, interactive: false, attributionControl: false,
        fadeDuration: 0, canvasContextAttributes: { preserveDrawingBuffer: true },
      });
      return new Promise((resolve) => window.map.once('idle', resolve));
    }, inlineStyle);

    for (const cam of cameras) {
      const ours = path.join(tmp, cam.name + '.png');
      execFileSync(tool, ['render', ourStyle, '--center', cam.center.join(','), '--zoom', String(cam.zoom),
        '--bearing', String(cam.bearing), '--size', `${W}x${H}`, '--out', ours], { stdio: ['ignore', 'ignore', 'inherit'] });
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
        const klass = (d, i) => (dist(d, i, water) < 24 ? 1 : dist(d, i, land) < 24 ? 2 : 0);
        let both = 0, disagree = 0, sum = 0, inkOurs = 0, inkNear = 0, inkRef = 0, inkRefNear = 0;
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
          if (ka && kb) { both++; if (ka !== kb) disagree++; }
          if (ka === 0) { inkOurs++; if (near(b, x, y, 2)) inkNear++; }
          if (kb === 0) { inkRef++; if (near(a, x, y, 2)) inkRefNear++; }
        }
        return {
          meanDifference: sum / (W * H * 3),
          areaDisagreement: disagree / Math.max(1, both),
          oursInkMatched: inkOurs ? inkNear / inkOurs : 1,
          referenceInkMatched: inkRef ? inkRefNear / inkRef : 1,
          inkOurs, inkRef,
        };
      }, { cam, oursUrl, colours, W, H });
      const bad = figures.areaDisagreement > 0.03 || figures.oursInkMatched < 0.75 || figures.referenceInkMatched < 0.75;
      failed = failed || bad;
      console.log(`${bad ? 'MISPLACED' : 'ok'} ${cam.name}: mean difference ${figures.meanDifference.toFixed(2)}/255, ` +
        `water/land disagreement ${(100 * figures.areaDisagreement).toFixed(2)}%, ` +
        `our line pixels near reference lines ${(100 * figures.oursInkMatched).toFixed(1)}%, ` +
        `reference line pixels near ours ${(100 * figures.referenceInkMatched).toFixed(1)}%`);
      if (process.env.NAVORIN_KEEP_PICTURES) {
        fs.copyFileSync(ours, path.join(process.env.NAVORIN_KEEP_PICTURES, cam.name + '-ours.png'));
        const ref = await page.evaluate(() => map.getCanvas().toDataURL('image/png'));
        fs.writeFileSync(path.join(process.env.NAVORIN_KEEP_PICTURES, cam.name + '-reference.png'), Buffer.from(ref.split(',')[1], 'base64'));
      }
    }
  } finally {
    await browser.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  process.exit(failed ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
