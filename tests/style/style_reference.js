// Style documents written by navorin-tools chart-style, checked against the reference style
// package: gl-style-validate must find no error, and the layers' expressions must give the
// charted values when the package's own evaluator runs them.
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');
const styleLib = require('@maplibre/maplibre-gl-style-spec');

const tools = process.env.NAVORIN_TOOLS;
const bin = path.join(process.env.NODE_PATH, '.bin', 'gl-style-validate');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'navorin-style-'));
let failures = 0;

function check(name, fn) {
  try {
    fn();
  } catch (e) {
    failures++;
    console.error(`FAIL ${name}: ${e.message}`);
  }
}

function chartStyle(args) {
  return execFileSync(tools, ['chart-style', ...args], { encoding: 'utf8' });
}

const sets = [
  ['--name', 'puget', '--contours', '2,5,10,20,30', '--safety-depth', '5.0'],
  ['--name', 'empty', '--contours', '', '--safety-depth', '4.25'],
  ['--name', 'shallow', '--contours', '0.5,1.0', '--bounds', '-70.5,41,-70,41.5'],
];

// 1. Validation of the day document and its dusk and night recolourings.
for (const set of sets) {
  for (const palette of ['day', 'dusk', 'night']) {
    const file = path.join(work, `${set[1]}-${palette}.json`);
    const args = palette === 'day' ? [...set, '--out', file] : [...set, '--palette', palette, '--out', file];
    chartStyle(args);
    check(`gl-style-validate ${set[1]} ${palette}`, () => {
      const r = spawnSync(process.execPath, [bin, file], { encoding: 'utf8' });
      assert.strictEqual(r.status, 0, r.stdout + r.stderr);
      assert.strictEqual((r.stdout + r.stderr).trim(), '');
      const errors = styleLib.validateStyleMin(JSON.parse(fs.readFileSync(file, 'utf8')));
      assert.deepStrictEqual(errors.map(String), []);
    });
  }
}

// 2. The recoloured text is compact JSON with sorted keys, and only paint colours differ.
function sortedCompact(v) {
  if (Array.isArray(v)) return '[' + v.map(sortedCompact).join(',') + ']';
  if (v && typeof v === 'object')
    return '{' + Object.keys(v).sort().map((k) => JSON.stringify(k) + ':' + sortedCompact(v[k])).join(',') + '}';
  return JSON.stringify(v);
}
check('recolouring form', () => {
  const day = JSON.parse(fs.readFileSync(path.join(work, 'puget-day.json'), 'utf8'));
  const nightText = fs.readFileSync(path.join(work, 'puget-night.json'), 'utf8').trim();
  const night = JSON.parse(nightText);
  // JSON.parse keeps the text's member order, so every object must come out sorted.
  const sortedKeys = (v) => {
    if (Array.isArray(v)) return v.forEach(sortedKeys);
    if (v && typeof v === 'object') {
      const keys = Object.keys(v);
      assert.deepStrictEqual(keys, [...keys].sort(), 'unsorted members');
      keys.forEach((k) => sortedKeys(v[k]));
    }
  };
  sortedKeys(night);
  assert.ok(!/[\n ]"/.test(nightText.replace(/"(?:[^"\\]|\\.)*"/g, '""')), 'blank between tokens');
  const dayCompact = chartStyle([...sets[0], '--palette', 'day']).trim();
  assert.strictEqual(sortedCompact(JSON.parse(dayCompact)), sortedCompact(day));
  const keys = dayCompact.match(/"[^"]*":/g);
  assert.ok(keys.length > 100);
  // Strip paint colours: the rest must be identical.
  const strip = (doc) => {
    const copy = JSON.parse(JSON.stringify(doc));
    for (const l of copy.layers) for (const k of Object.keys(l.paint || {})) if (k.endsWith('-color')) delete l.paint[k];
    return sortedCompact(copy);
  };
  assert.strictEqual(strip(night), strip(day));
  assert.notStrictEqual(sortedCompact(night), sortedCompact(day));
});
// A written document (a compiled set's, say) recoloured from its file gives the same text as the
// recolouring of the described set; text that is no style fails plainly.
check('recolouring a style file', () => {
  const dayFile = path.join(work, 'puget-day.json');
  for (const palette of ['dusk', 'night'])
    assert.strictEqual(chartStyle(['--style', dayFile, '--palette', palette]),
      fs.readFileSync(path.join(work, `puget-${palette}.json`), 'utf8'));
  const bad = path.join(work, 'not-a-style.json');
  fs.writeFileSync(bad, '{"layers": [');
  const r = spawnSync(tools, ['chart-style', '--style', bad, '--palette', 'night'], { encoding: 'utf8' });
  assert.strictEqual(r.status, 1);
  assert.match(r.stderr, /^chart-style: not a style: /);
  const missing = spawnSync(tools, ['chart-style', '--style', path.join(work, 'absent.json'), '--palette', 'dusk'], { encoding: 'utf8' });
  assert.strictEqual(missing.status, 1);
});


// 3. Case tables, evaluated by the reference evaluator.
const styles = {};
for (const [name, palette] of [['puget', 'day'], ['puget', 'night'], ['empty', 'day'], ['shallow', 'day']])
  styles[`${name}-${palette}`] = JSON.parse(fs.readFileSync(path.join(work, `${name}-${palette}.json`), 'utf8'));
styles['safety425-day'] = JSON.parse(chartStyle(['--contours', '2,5,10,20,30', '--safety-depth', '4.25']));

const geometryTypes = { Point: 1, LineString: 2, Polygon: 3 };
function layerOf(style, id) {
  const l = style.layers.find((x) => x.id === id);
  assert.ok(l, `no layer ${id}`);
  return l;
}
function hex(c) {
  const t = (x) => Math.round(x * 255).toString(16).padStart(2, '0');
  return c.a === 1 ? '#' + t(c.r) + t(c.g) + t(c.b) : c.toString();
}
function plain(v) {
  if (v === null || v === undefined) return v;
  if (v instanceof styleLib.Color) return hex(v);
  if (v instanceof styleLib.Formatted) return v.toString();
  if (v instanceof styleLib.ResolvedImage) return v.name;
  if (v instanceof styleLib.Padding) return v.values;
  return v;
}
function feature(props, geom) {
  return { type: geometryTypes[geom || 'Point'], properties: props || {} };
}
function value(layer, group, prop, zoom, props, geom) {
  const e = styleLib.expression.createExpression(layer[group][prop], styleLib.latest[`${group}_${layer.type}`][prop]);
  assert.strictEqual(e.result, 'success', JSON.stringify(e.value));
  // No error handling: an evaluation error is a fault, not a default value.
  return plain(e.value.evaluateWithoutErrorHandling({ zoom }, feature(props, geom)));
}
function shown(layer, zoom, props, geom) {
  if (layer.minzoom !== undefined && zoom < layer.minzoom) return false;
  if (!layer.filter) return true;
  return styleLib.featureFilter(layer.filter).filter({ zoom }, feature(props, geom));
}
function table(name, rows, fn) {
  rows.forEach((row, i) => check(`${name} #${i} ${JSON.stringify(row)}`, () => fn(...row)));
}

const day = styles['puget-day'];
const L = (id, style) => layerOf(style || day, id);

// Soundings: text and colour against the safety depth 5.0.
table('soundg', [
  [0.37, '0.4', '#111418'], [4.9, '4.9', '#111418'], [4.99, '5.0', '#111418'], [5.0, '5.0', '#7c848c'],
  [30.96, '31.0', '#7c848c'], [30.99, '31.0', '#7c848c'], [31, '31', '#7c848c'],
  // Known difference of the reference package: it skips a "max-fraction-digits" of 0 (a
  // falsy test), so it writes 123.6 where MapLibre Native and the number formatting rule
  // write 124. The document keeps the rule's expression; the form is checked below.
  [123.6, '123.6', '#7c848c'],
], (depth, text, colour) => {
  assert.strictEqual(value(L('soundg'), 'layout', 'text-field', 14, { depth }), text);
  assert.strictEqual(value(L('soundg'), 'paint', 'text-color', 14, { depth }), colour);
});
check('soundg whole metres from 31 m', () =>
  assert.deepStrictEqual(L('soundg').layout['text-field'][3], ['number-format', ['get', 'depth'], { 'max-fraction-digits': 0 }]));
table('soundg safety 4.25', [[4.2, '#111418'], [4.25, '#7c848c']], (depth, colour) =>
  assert.strictEqual(value(L('soundg', styles['safety425-day']), 'paint', 'text-color', 14, { depth }), colour));

// Clearances: text and icon.
table('overhead-label', [
  [{ kind: 'bridge', clr: 12.5, opening: true }, 'Bridge clearance 12.5 m closed', 'ov-opening'],
  [{ kind: 'bridge', clr: 12.5 }, 'Bridge clearance 12.5 m', ''],
  [{ kind: 'bridge', clr: 4.5, opening: true, radar: true }, 'Bridge clearance 4.5 m closed', 'ov-opening'],
  [{ kind: 'bridge', opening: true }, '', 'ov-opening'],
  [{ kind: 'bridge', clr: 3, power: true }, 'Bridge clearance 3 m', ''],
  [{ kind: 'cable', clr: 21, power: true }, 'Power line clearance 21 m', ''],
  [{ kind: 'cable', clr: 9.4 }, 'Cable clearance 9.4 m', ''],
  [{ kind: 'cable', clr: 9.44, radar: true }, 'Cable clearance 9.4 m', 'ov-radar'],
  [{ kind: 'pipe', clr: 6 }, 'Pipe clearance 6 m', ''],
  [{ kind: 'conveyor' }, '', ''],
  [{ clr: 7 }, 'Cable clearance 7 m', ''],
], (props, text, icon) => {
  assert.strictEqual(value(L('overhead-label'), 'layout', 'text-field', 12, props), text);
  assert.strictEqual(value(L('overhead-label'), 'layout', 'icon-image', 12, props) || '', icon);
});
table('overhead-label zoom', [[11.9, {}, false], [12, {}, true], [13.9, { minz: 14 }, false], [14, { minz: 14 }, true]],
  (zoom, props, want) => assert.strictEqual(shown(L('overhead-label'), zoom, props), want));

// Dangers under the safety contour 5.
table('dangers', [
  [{ kind: 'rock', depth: 3, area: 12 }, 'dg-isolated', 0, ''],
  [{ kind: 'rock', depth: 3, area: 4 }, 'dg-hazard', 2.03, '3.0'],
  [{ kind: 'wreck', depth: 25, area: 40 }, 'dg-hazard-deep', 2.25, '25.0'],
  [{ kind: 'obstruction', depth: 150 }, 'dg-hazard-deep', 3, '150'],
  [{ kind: 'rock', watlev: 4 }, 'dg-rock-awash', 1, ''],
  [{ kind: 'rock', depth: 1.2, watlev: 4 }, 'dg-rock-awash', 1, ''],
  [{ kind: 'rock', depth: 1.2 }, 'dg-hazard', 2.012, '1.2'],
  [{ kind: 'rock' }, 'dg-rock-unknown', 3, ''],
  [{ kind: 'wreck', cat: 2 }, 'dg-wreck-dangerous', 3, ''],
  [{ kind: 'wreck', cat: 1 }, 'dg-wreck', 3, ''],
  [{ kind: 'obstruction', watlev: 5 }, 'dg-obstn-dries', 1, ''],
  [{ kind: 'obstruction', depth: 2, watlev: 5 }, 'dg-hazard', 1, '2.0'],
  [{ kind: 'obstruction' }, 'dg-obstn', 3, ''],
  [{ kind: 'wreck', depth: -1 }, 'dg-hazard', 2, '-1.0'],
], (props, icon, key, text) => {
  assert.strictEqual(value(L('dangers'), 'layout', 'icon-image', 14, props), icon);
  assert.ok(Math.abs(value(L('dangers'), 'layout', 'symbol-sort-key', 14, props) - key) < 1e-9);
  assert.strictEqual(value(L('dangers'), 'layout', 'text-field', 14, props), text);
});
table('dangers text colour', [[20, '#1b1f24'], [20.5, '#7c848c'], [undefined, '#1b1f24']], (depth, colour) =>
  assert.strictEqual(value(L('dangers'), 'paint', 'text-color', 14, depth === undefined ? {} : { depth }), colour));
table('dangers shown', [
  ['dangers', 12, { kind: 'rock', area: 1.5 }, 'Point', false],
  ['dangers', 13, { kind: 'rock', area: 1.5 }, 'Point', true],
  ['dangers', 12, { kind: 'rock' }, 'Point', true],
  ['dangers', 12, { kind: 'wreck', area: 0.5 }, 'Point', true],
  ['dangers', 12, { kind: 'wreck', minz: 12.5 }, 'Point', false],
  ['dangers', 14, { kind: 'rock' }, 'Polygon', false],
  ['dangers-area', 14, { kind: 'rock' }, 'Polygon', true],
  ['dangers-area', 14, { kind: 'rock' }, 'Point', false],
], (id, zoom, props, geom, want) => assert.strictEqual(shown(L(id), zoom, props, geom), want));
check('dangers follow the safety contour', () => {
  // No contours and safety depth 4.25: the safety contour is 4.25 itself.
  const l = L('dangers', styles['empty-day']);
  assert.strictEqual(value(l, 'layout', 'icon-image', 14, { depth: 4.25, area: 4.25 }), 'dg-isolated');
  assert.strictEqual(value(l, 'layout', 'icon-image', 14, { depth: 4.3, area: 10 }), 'dg-hazard');
});

// Lights.
table('lights', [[3, 'lt-red'], [4, 'lt-green'], [1, 'lt-yellow'], [6, 'lt-yellow'], [11, 'lt-yellow'],
  [5, 'lt-magenta'], [0, 'lt-magenta'], [undefined, 'lt-magenta']], (colour, icon) =>
  assert.strictEqual(value(L('lights'), 'layout', 'icon-image', 14, colour === undefined ? {} : { colour }), icon));
table('lights-label zoom', [[12.9, false], [13, true]], (zoom, want) =>
  assert.strictEqual(shown(L('lights-label'), zoom, { desc: 'Fl G 4s' }), want));

// Marks.
table('marks', [
  [15, { name: 'Alki', catcam: 1, cat: 'cardinal' }, 'Alki', 0],
  [15, { catcam: 3, cat: 'cardinal' }, 'S', 0],
  [15, { catcam: 7, cat: 'isolated_danger' }, '', 0],
  [15, { cat: 'lateral' }, '', 1],
  [14.9, { name: 'Alki', cat: 'safe_water' }, '', 1],
  [16, { catcam: 2, cat: 'special' }, 'E', 2],
  [16, { catcam: 4, cat: 'installation' }, 'W', 3],
  [16, { catcam: 1, cat: 'daymark' }, 'N', 3],
], (zoom, props, text, key) => {
  assert.strictEqual(value(L('marks'), 'layout', 'text-field', zoom, props), text);
  assert.strictEqual(value(L('marks'), 'layout', 'symbol-sort-key', zoom, props), key);
  assert.strictEqual(value(L('marks'), 'layout', 'icon-image', zoom, { icon: 'mk-buoy-lateral-2-3-0-0' }),
    'mk-buoy-lateral-2-3-0-0');
});

// Depth bands, contour picks and the contour emphasis.
table('depare', [
  ['puget-day', { drval1: 1, drval2: 2 }, '#86b6e0'],
  ['puget-day', { drval1: 2, drval2: 5 }, '#aacdea'],
  ['puget-day', { drval1: 4.9, drval2: 5 }, '#aacdea'],
  ['puget-day', { drval1: 5, drval2: 10 }, '#cfe2f2'],
  ['puget-day', { drval1: 29.9, drval2: 30 }, '#cfe2f2'],
  ['puget-day', { drval1: 30, drval2: 50 }, '#f4f8fb'],
  ['puget-day', { drval1: -1, drval2: 0 }, '#a3c99c'],
  ['puget-day', { drval1: -1, drval2: 0.5 }, '#86b6e0'],
  ['puget-day', {}, '#86b6e0'],
  ['puget-day', { drval1: 10 }, '#cfe2f2'],
  ['puget-night', { drval1: -1, drval2: 0 }, '#152008'],
  ['puget-night', { drval1: 1, drval2: 2 }, '#0f212a'],
  ['safety425-day', { drval1: 4.5, drval2: 5 }, '#aacdea'],
  ['empty-day', { drval1: 1.9, drval2: 3 }, '#86b6e0'],
  ['empty-day', { drval1: 4.3, drval2: 5 }, '#cfe2f2'],
  ['empty-day', { drval1: 29, drval2: 31 }, '#cfe2f2'],
  ['empty-day', { drval1: 30, drval2: 31 }, '#f4f8fb'],
  ['shallow-day', { drval1: 0.9, drval2: 1 }, '#86b6e0'],
  ['shallow-day', { drval1: 1, drval2: 2 }, '#f4f8fb'],
], (style, props, colour) => {
  assert.strictEqual(value(L('depare', styles[style]), 'paint', 'fill-color', 12, props, 'Polygon'), colour);
  assert.strictEqual(value(L('under', styles[style]), 'paint', 'fill-color', 12, props, 'Polygon'), colour);
});
check('under land', () =>
  assert.strictEqual(value(L('under'), 'paint', 'fill-color', 12, { land: 1, drval1: 30, drval2: 50 }, 'Polygon'), '#e4d5a5'));
table('depcnt', [
  ['puget-day', 5, '#1e2a33', 2.5], ['puget-day', 10, '#7792a8', 0.8], ['puget-day', 2, '#7792a8', 0.8],
  ['safety425-day', 5, '#1e2a33', 2.5], ['safety425-day', 4.25, '#7792a8', 0.8],
  ['empty-day', 4.25, '#1e2a33', 2.5], ['shallow-day', 1, '#1e2a33', 2.5], ['shallow-day', 0.5, '#7792a8', 0.8],
], (style, valdco, colour, width) => {
  const l = L('depcnt', styles[style]);
  assert.strictEqual(value(l, 'paint', 'line-color', 12, { valdco }, 'LineString'), colour);
  assert.strictEqual(value(l, 'paint', 'line-width', 12, { valdco }, 'LineString'), width);
});
table('depcnt-label', [[10, '10'], [18.288, '18.3'], [2.5, '2.5']], (valdco, text) =>
  assert.strictEqual(value(L('depcnt-label'), 'layout', 'text-field', 14, { valdco }, 'LineString'), text));

// Areas.
table('areas filters', [
  ['areas-limit', 10, { kind: 'precautionary' }, 'LineString', true],
  ['areas-limit', 10, { kind: 'restricted' }, 'Polygon', true],
  ['areas-limit', 10, { kind: 'restricted' }, 'LineString', false],
  ['areas-limit', 10, { kind: 'restricted', minz: 11 }, 'Polygon', false],
  ['areas-limit', 16, { kind: 'caution' }, 'Polygon', false],
  ['areas-limit', 16, { kind: 'restricted', symbol: 'ar-info' }, 'Polygon', false],
  ['areas-limit', 16, { kind: 'tss lane' }, 'Polygon', false],
  ['areas-limit', 16, { kind: 'anchorage' }, 'Polygon', false],
  ['areas-limit', 16, { kind: 'cable area' }, 'Polygon', false],
  ['areas-limit', 16, { kind: 'pipeline area' }, 'Polygon', false],
  ['areas-limit-quiet', 14, { kind: 'caution' }, 'Polygon', true],
  ['areas-limit-quiet', 13.9, { kind: 'caution' }, 'Polygon', false],
  ['areas-limit-quiet', 14, { kind: 'caution' }, 'LineString', false],
  ['areas-anchorage', 0, { kind: 'anchorage' }, 'Polygon', true],
  ['areas-anchorage', 10, { kind: 'anchorage', minz: 10.5 }, 'Polygon', false],
  ['areas-zone', 3, { kind: 'roundabout' }, 'Polygon', true],
  ['areas-ferry', 10.9, { kind: 'ferry route' }, 'LineString', false],
  ['areas-ferry', 11, { kind: 'ferry route' }, 'LineString', true],
  ['areas-label', 12.9, { symbol: 'ar-info' }, 'Point', false],
  ['areas-label', 13, { symbol: 'ar-info' }, 'Point', true],
  ['areas-label', 12.9, { symbol: 'ar-cable', kind: 'cable area' }, 'Point', false],
  ['areas-label', 12.9, { symbol: 'ar-anchor', kind: 'caution' }, 'Point', false],
  ['areas-label', 5, { symbol: 'ar-anchor', kind: 'anchorage' }, 'Point', true],
  ['areas-label', 5, { symbol: 'ar-anchor', kind: 'anchorage', minz: 6 }, 'Point', false],
  ['areas-label', 18, { symbol: 'ar-arrow', kind: 'tss lane' }, 'Point', false],
  ['areas-arrow', 11.9, { symbol: 'ar-arrow' }, 'Point', false],
  ['areas-arrow', 12, { symbol: 'ar-arrow', minz: 16 }, 'Point', true],
], (id, zoom, props, geom, want) => assert.strictEqual(shown(L(id), zoom, props, geom), want));
table('icon-rotate', [['areas-label', { orient: 90 }, 90], ['areas-label', {}, 0], ['areas-arrow', {}, 0]],
  (id, props, deg) => assert.strictEqual(value(L(id), 'layout', 'icon-rotate', 13, props), deg));

// Structures and overhead.
table('structures', [
  [{ watlev: 4 }, 'Polygon', '#a3c99c', false, true],
  [{}, 'Polygon', '#e4d5a5', true, false],
  [{ watlev: 3 }, 'Polygon', null, false, true],
  [{ watlev: 4 }, 'LineString', null, false, true],
  [{ watlev: 2 }, 'LineString', null, true, false],
], (props, geom, fill, edge, tidal) => {
  assert.strictEqual(shown(L('structures-area'), 10, props, geom), fill !== null);
  if (fill) assert.strictEqual(value(L('structures-area'), 'paint', 'fill-color', 10, props, geom), fill);
  assert.strictEqual(shown(L('structures-edge'), 10, props, geom), edge);
  assert.strictEqual(shown(L('structures-edge-tidal'), 10, props, geom), tidal);
  if (edge) assert.strictEqual(value(L('structures-edge'), 'paint', 'line-width', 10, props, geom), geom === 'Polygon' ? 1 : 2);
});
table('structure points', [
  [{ kind: 'pile' }, true, null], [{}, true, null], [{ kind: 'mooring buoy' }, false, 'st-mooring-buoy'],
  [{ kind: 'dolphin' }, false, 'st-dolphin'], [{ kind: 'deviation dolphin' }, false, 'st-deviation'],
], (props, dot, icon) => {
  assert.strictEqual(shown(L('structures-dot'), 10, props), dot);
  assert.strictEqual(shown(L('structures-point'), 10, props), icon !== null);
  if (icon) assert.strictEqual(value(L('structures-point'), 'layout', 'icon-image', 10, props), icon);
  assert.strictEqual(shown(L('structures-dot'), 10, props, 'Polygon'), false);
});
table('overhead', [
  ['overhead-pylon', 14.9, { minz: 15 }, 'Point', false], ['overhead-pylon', 15, { minz: 15 }, 'Point', true],
  ['overhead-pylon', 0, {}, 'Point', true], ['overhead-bridge', 0, { kind: 'bridge' }, 'LineString', true],
  ['overhead-cable', 0, { kind: 'pylon' }, 'LineString', false], ['overhead-pipe', 0, {}, 'LineString', false],
  ['overhead-area', 0, { kind: 'anything' }, 'Polygon', true],
], (id, zoom, props, geom, want) => assert.strictEqual(shown(L(id), zoom, props, geom), want));

// Names.
table('names', [
  [{ kind: 'town' }, ['Noto Sans Regular'], 12, 0, 'center', [0, 0], '#2b2f33'],
  [{ kind: 'sea' }, ['Noto Sans Italic'], 12, 1, 'center', [0, 0], '#2f5f8a'],
  [{ kind: 'land' }, ['Noto Sans Italic'], 11, 2, 'center', [0, 0], '#6b5532'],
  [{ kind: 'landmark', conspicuous: true }, ['Noto Sans Bold'], 10, 3, 'left', [0.6, 0], '#2b2f33'],
  [{ kind: 'landmark', conspicuous: false }, ['Noto Sans Regular'], 10, 3, 'left', [0.6, 0], '#2b2f33'],
  [{}, ['Noto Sans Italic'], 10, 3, 'center', [0, 0], '#2b2f33'],
], (props, font, size, key, anchor, offset, colour) => {
  const l = L('names');
  assert.deepStrictEqual(value(l, 'layout', 'text-font', 10, props), font);
  assert.strictEqual(value(l, 'layout', 'text-size', 10, props), size);
  assert.strictEqual(value(l, 'layout', 'symbol-sort-key', 10, props), key);
  assert.strictEqual(value(l, 'layout', 'text-anchor', 10, props), anchor);
  assert.deepStrictEqual(value(l, 'layout', 'text-offset', 10, props), offset);
  assert.strictEqual(value(l, 'paint', 'text-color', 10, props), colour);
});
table('names-dot', [[{ kind: 'landmark', conspicuous: true }, 3], [{ kind: 'landmark', conspicuous: false }, 2]],
  (props, r) => assert.strictEqual(value(L('names-dot'), 'paint', 'circle-radius', 10, props), r));
table('names zoom', [[11.99, false], [12, true]], (zoom, want) => {
  assert.strictEqual(shown(L('names'), zoom, { kind: 'landmark', minz: 12 }), want);
  assert.strictEqual(shown(L('names-dot'), zoom, { kind: 'landmark', minz: 12 }), want);
});

fs.rmSync(work, { recursive: true, force: true });
if (failures) {
  console.error(`${failures} check(s) failed`);
  process.exit(1);
}
console.log('style reference checks passed');
