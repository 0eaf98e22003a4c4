// Reads every tile of a compiled chart set with @mapbox/vector-tile and with GDAL's MVT
// driver (ogrinfo) and checks layer names, extents and declared properties.
// Usage: node mvt_reference.test.js [SET.mbtiles]; without an argument the synthetic harbour
// set is written first by the fixture program.
'use strict';
const { spawnSync } = require('child_process');
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const Database = require('better-sqlite3');
const { VectorTile } = require('@mapbox/vector-tile');
const Pbf = require('pbf');

let file = process.argv[2];
let tmp = null;
if (!file) {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'navorin-mvt-'));
  file = path.join(tmp, 'harbour.mbtiles');
  const fixture = path.join(process.env.NAVORIN_BUILD_DIR, 'tests', 'tiles', 'tiles_harbour_fixture');
  const r = spawnSync(fixture, [file], { encoding: 'utf8' });
  assert.strictEqual(r.status, 0, r.stderr);
}

try {
  const db = new Database(file, { readonly: true });
  const meta = Object.fromEntries(db.prepare('SELECT name, value FROM metadata').all().map((r) => [r.name, r.value]));
  const declared = JSON.parse(meta.json);
  const layers = new Map(declared.vector_layers.map((l) => [l.id, l.fields]));
  assert.deepStrictEqual([...layers.keys()], ['under', 'depare', 'lndare', 'depcnt', 'coalne', 'soundg', 'dangers',
    'marks', 'lights', 'names', 'overhead', 'overhead-label', 'structures', 'areas', 'areas-label']);
  const contours = new Set(declared.navorin.contours);
  const typeOf = { Number: 'number', String: 'string', Boolean: 'boolean' };

  const counts = {};
  const perZoom = {};
  let tiles = 0;
  for (const row of db.prepare('SELECT zoom_level z, tile_column x, tile_row y, tile_data d FROM tiles').iterate()) {
    tiles++;
    const tile = new VectorTile(new Pbf(zlib.gunzipSync(row.d)));
    for (const [name, layer] of Object.entries(tile.layers)) {
      assert.ok(layers.has(name), `unknown layer ${name}`);
      assert.strictEqual(layer.extent, 4096);
      assert.strictEqual(layer.version, 2);
      const fields = layers.get(name);
      for (let i = 0; i < layer.length; i++) {
        const f = layer.feature(i);
        const geom = f.loadGeometry();
        assert.ok(geom.length > 0 && geom.every((ring) => ring.length > 0), `${name}: empty geometry`);
        for (const ring of geom) for (const p of ring) {
          assert.ok(p.x >= -64 && p.x <= 4160 && p.y >= -64 && p.y <= 4160, `${name}: point outside the buffer`);
        }
        // The style compares contour values with the listed contours exactly.
        if (name === 'depcnt' && 'valdco' in f.properties) {
          assert.ok(contours.has(f.properties.valdco), `valdco ${f.properties.valdco} not among the contours`);
        }
        if (typeof f.properties.name === 'string') {
          assert.ok(!f.properties.name.includes('Gulf of America'), `name not substituted: ${f.properties.name}`);
        }
        for (const [k, v] of Object.entries(f.properties)) {
          if (k === 'minz') { assert.strictEqual(typeof v, 'number'); continue; }
          assert.ok(k in fields, `${name}: undeclared property ${k}`);
          assert.strictEqual(typeof v, typeOf[fields[k]], `${name}.${k}`);
        }
        if (name === 'depare' || (name === 'under' && !('land' in f.properties))) {
          assert.strictEqual(typeof f.properties.drval1, 'number', `${name} without drval1`);
          assert.strictEqual(typeof f.properties.drval2, 'number', `${name} without drval2`);
        }
        counts[name] = (counts[name] || 0) + 1;
        perZoom[row.z] = perZoom[row.z] || {};
        perZoom[row.z][name] = (perZoom[row.z][name] || 0) + 1;
      }
    }
  }
  assert.ok(tiles > 0, 'no tiles');

  // GDAL reads the same set zoom by zoom; its feature counts per layer must match ours.
  let gdalChecked = 0;
  for (const z of Object.keys(perZoom)) {
    const r = spawnSync('ogrinfo', ['-ro', '-so', '-al', '-oo', `ZOOM_LEVEL=${z}`, file],
      { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C' } });
    assert.strictEqual(r.status, 0, r.stderr);
    const gdal = {};
    let layer = null;
    for (const line of r.stdout.split('\n')) {
      let m = line.match(/^Layer name: (.*)$/);
      if (m) layer = m[1];
      m = line.match(/^Feature Count: (\d+)$/);
      if (m && layer) gdal[layer] = Number(m[1]);
    }
    for (const [name, n] of Object.entries(perZoom[z])) {
      assert.strictEqual(gdal[name], n, `GDAL count of ${name} at zoom ${z}: ${gdal[name]} vs ${n}`);
      gdalChecked++;
    }
  }
  console.log(`${tiles} tiles read by @mapbox/vector-tile; ${gdalChecked} layer counts agree with GDAL`);
  console.log('features per layer:', JSON.stringify(counts));
  db.close();
} finally {
  if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
}
