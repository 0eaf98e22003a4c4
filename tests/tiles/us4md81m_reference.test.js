// Compiles the NOAA cell US4MD81M (with its updates) and checks the chart set against the
// reference readers: every tile through @mapbox/vector-tile and GDAL's MVT driver, and the
// object index against GDAL's own reading of the S-57 cell (marks, soundings, depth areas).
'use strict';
const { spawnSync } = require('child_process');
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const Database = require('better-sqlite3');

const tools = process.env.NAVORIN_TOOLS;
const cell = path.join(process.env.NAVORIN_SHARED_DATA, 'enc', 'US4MD81M', 'US4MD81M.000');
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'navorin-us4md81m-'));
const set = path.join(tmp, 'us4md81m.mbtiles');
const env = { ...process.env, LC_ALL: 'C' };

function gdalCsv(sql, extra = []) {
  const r = spawnSync('ogr2ogr', ['-f', 'CSV', '/vsistdout/', '-oo', 'UPDATES=APPLY', ...extra, cell, '-dialect', 'SQLite',
    '-sql', sql], { encoding: 'utf8', env, maxBuffer: 1 << 28 });
  assert.strictEqual(r.status, 0, r.stderr);
  const lines = r.stdout.trim().split('\n');
  const head = lines.shift().split(',');
  return lines.map((l) => {
    const cols = l.match(/("([^"]|"")*"|[^,]*)(,|$)/g).map((c) => c.replace(/,$/, '').replace(/^"|"$/g, '').replace(/""/g, '"'));
    return Object.fromEntries(head.map((h, i) => [h, cols[i]]));
  });
}

function query(...args) {
  const r = spawnSync(tools, ['chart-objects', ...args.map(String)], { encoding: 'utf8', maxBuffer: 1 << 28 });
  assert.strictEqual(r.status, 0, r.stderr);
  return r.stdout.trim().split('\n').filter((l) => l).map((l) => JSON.parse(l));
}

try {
  const c = spawnSync(tools, ['compile', set, cell], { encoding: 'utf8' });
  if (c.status !== 0 && /no S-57 reader/.test(c.stderr)) {
    console.log('skipped: this build has no S-57 reader');
    process.exit(77);
  }
  assert.strictEqual(c.status, 0, c.stderr);
  console.log(c.stdout);

  const db = new Database(set, { readonly: true });
  assert.strictEqual(db.prepare("SELECT rtreecheck('objects_box') r").get().r, 'ok');
  assert.strictEqual(db.prepare('PRAGMA integrity_check').get().integrity_check, 'ok');
  db.close();

  // Every tile through both vector-tile readers.
  const mvt = spawnSync(process.execPath, [path.join(__dirname, 'mvt_reference.test.js'), set], { encoding: 'utf8', env });
  assert.strictEqual(mvt.status, 0, mvt.stderr);
  console.log(mvt.stdout.trim());

  // Marks: one marks object per mark point of the cell, found where GDAL puts it.
  const markClasses = ['BOYLAT', 'BOYCAR', 'BOYISD', 'BOYSAW', 'BOYSPP', 'BOYINB', 'BCNLAT', 'BCNCAR', 'BCNISD',
    'BCNSAW', 'BCNSPP', 'DAYMAR'];
  const layersRun = spawnSync('ogrinfo', ['-ro', '-q', '-oo', 'UPDATES=APPLY', cell], { encoding: 'utf8', env });
  const present = new Set(layersRun.stdout.split('\n').map((l) => (l.match(/^\d+: (\w+)/) || [])[1]).filter(Boolean));
  const marks = [];
  for (const cls of markClasses.filter((m) => present.has(m))) {
    for (const row of gdalCsv(`SELECT OBJNAM, ST_X(geometry) AS x, ST_Y(geometry) AS y FROM ${cls} ` +
      "WHERE GeometryType(geometry) = 'POINT'")) marks.push({ cls, ...row });
  }
  const all = query('box', set, -180, -90, 180, 90);
  const indexed = all.filter((o) => o.layer === 'marks');
  assert.strictEqual(indexed.length, marks.length, 'marks objects vs GDAL mark points');
  const step = Math.max(1, Math.floor(marks.length / 25));
  let nearChecked = 0;
  for (let i = 0; i < marks.length; i += step) {
    const m = marks[i];
    const found = query('near', set, m.x, m.y, 16, 1).filter((f) => f.layer === 'marks' && f.class === m.cls);
    assert.ok(found.length >= 1, `no ${m.cls} at ${m.x},${m.y}`);
    assert.ok(found.some((f) => (f.attrs.OBJNAM || '') === m.OBJNAM && f.distance < 0.05), `${m.cls} ${m.OBJNAM}`);
    nearChecked++;
  }

  // Soundings: one object per sounding.
  const soundings = gdalCsv('SELECT DEPTH FROM SOUNDG', ['-oo', 'SPLIT_MULTIPOINT=ON', '-oo', 'ADD_SOUNDG_DEPTH=ON']);
  assert.strictEqual(all.filter((o) => o.layer === 'soundg').length, soundings.length, 'soundings');

  // Depth areas: at a point inside each depth area (GDAL's point on surface), depth_area_at gives
  // that area's depths unless another area of the cell also holds the point.
  const areas = gdalCsv('SELECT d.DRVAL1 AS d1, d.DRVAL2 AS d2, ST_X(ST_PointOnSurface(d.geometry)) AS x, ' +
    'ST_Y(ST_PointOnSurface(d.geometry)) AS y FROM DEPARE d');
  let depthChecked = 0;
  const dstep = Math.max(1, Math.floor(areas.length / 40));
  for (let i = 0; i < areas.length; i += dstep) {
    const a = areas[i];
    const [got] = query('depth', set, a.x, a.y);
    assert.ok(got, `no depth area at ${a.x},${a.y}`);
    assert.strictEqual(got.drval1, a.d1 === '' ? 0 : Number(a.d1), `drval1 at ${a.x},${a.y}`);
    assert.strictEqual(got.drval2, a.d2 === '' ? 0 : Number(a.d2), `drval2 at ${a.x},${a.y}`);
    depthChecked++;
  }
  console.log(`index: ${all.length} objects; ${marks.length} marks and ${soundings.length} soundings as GDAL; ` +
    `${nearChecked} marks found by features_near; ${depthChecked} depth areas by depth_area_at`);
} finally {
  fs.rmSync(tmp, { recursive: true, force: true });
}
