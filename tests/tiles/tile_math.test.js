// Our tile arithmetic against @mapbox/tilebelt and @mapbox/sphericalmercator.
'use strict';
const { spawnSync } = require('child_process');
const assert = require('assert');
const tilebelt = require('@mapbox/tilebelt');
const { SphericalMercator } = require('@mapbox/sphericalmercator');

const points = [
  [0, 0], [-180, 0], [179.999, 0], [-76.45, 38.95], [-122.4, 47.6], [151.2, -33.9], [18.07, 59.33],
  [-0.0001, 0.0001], [12.5, -84.9], [-70.5, 41.25], [100, 80], [-45, -60],
];
const zooms = [0, 1, 3, 7, 10, 12, 14, 16];
const cases = [];
for (const z of zooms) for (const [lon, lat] of points) cases.push([z, lon, lat]);
const input = cases.map(([z, lon, lat]) => `${z} ${lon} ${lat}`).join('\n') + '\n';
const run = spawnSync(process.env.NAVORIN_TOOLS, ['tile-math'], { input, encoding: 'utf8' });
assert.strictEqual(run.status, 0, run.stderr);
const lines = run.stdout.trim().split('\n').map((l) => JSON.parse(l));
assert.strictEqual(lines.length, cases.length);

const merc = new SphericalMercator({ size: 4096 });
let checked = 0;
cases.forEach(([z, lon, lat], i) => {
  const ours = lines[i];
  const tile = tilebelt.pointToTile(lon, lat, z);
  assert.deepStrictEqual(ours.tile, [tile[0], tile[1]], `tile of ${lon},${lat} at ${z}`);
  const bbox = tilebelt.tileToBBOX([ours.tile[0], ours.tile[1], z]);
  ours.bounds.forEach((v, k) => assert.ok(Math.abs(v - bbox[k]) < 1e-9, `bounds ${k} of ${ours.tile} at ${z}: ${v} vs ${bbox[k]}`));
  const px = merc.px([lon, lat], z);  // rounded world units at 4096 per tile
  assert.ok(Math.abs(ours.world[0] - px[0]) <= 0.5 + 1e-6, `x of ${lon},${lat} at ${z}: ${ours.world[0]} vs ${px[0]}`);
  assert.ok(Math.abs(ours.world[1] - px[1]) <= 0.5 + 1e-6, `y of ${lon},${lat} at ${z}: ${ours.world[1]} vs ${px[1]}`);
  checked++;
});
console.log(`tile maths agree with tilebelt and sphericalmercator on ${checked} cases`);
