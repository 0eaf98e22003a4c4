// Compiles the IHO S-58 test cells together (two scales, deliberate faults): the cells the
// reader refuses are left out, the rest make one chart set whose tiles both vector-tile
// readers accept, with ground fill marked as land or carrying both depths.
'use strict';
const { spawnSync } = require('child_process');
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');

const tools = process.env.NAVORIN_TOOLS;
const root = path.join(process.env.NAVORIN_SHARED_DATA, 'enc', 'iho-s58');
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'navorin-iho-'));
try {
  const cells = fs.readdirSync(root).sort().flatMap((d) => {
    const dir = path.join(root, d);
    return fs.statSync(dir).isDirectory() ? fs.readdirSync(dir).filter((f) => f.endsWith('.000')).map((f) => path.join(dir, f)) : [];
  });
  const readable = [];
  for (const cell of cells) {
    const r = spawnSync(tools, ['compile', path.join(tmp, 'one.mbtiles'), cell], { encoding: 'utf8' });
    if (r.status !== 0 && /no S-57 reader/.test(r.stderr)) process.exit(77);
    if (r.status === 0) readable.push(cell);
    else assert.match(r.stderr, /compile failed: /, `${cell}: ${r.stderr}`);
  }
  assert.ok(readable.length >= 10, `only ${readable.length} readable cells`);
  const set = path.join(tmp, 'iho.mbtiles');
  const r = spawnSync(tools, ['compile', set, ...readable], { encoding: 'utf8' });
  assert.strictEqual(r.status, 0, r.stderr);
  const mvt = spawnSync(process.execPath, [path.join(__dirname, 'mvt_reference.test.js'), set], { encoding: 'utf8' });
  assert.strictEqual(mvt.status, 0, mvt.stderr);
  console.log(`${readable.length} of ${cells.length} cells compiled together; ${mvt.stdout.trim()}`);
} finally {
  fs.rmSync(tmp, { recursive: true, force: true });
}
