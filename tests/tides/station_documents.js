// The committed station documents are what tools/tide-tables/generate.js makes from the
// installed @neaps/tide-database; a package update shows here until they are rebuilt.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const root = process.env.NAVORIN_SOURCE_DIR || path.resolve(__dirname, '..', '..');
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'navorin-tide-tables-'));
try {
  execFileSync(process.execPath, [path.join(root, 'tools/tide-tables/generate.js'), dir], { stdio: 'inherit' });
  let stale = false;
  for (const name of ['tide-stations.json', 'current-stations.json']) {
    const made = fs.readFileSync(path.join(dir, name));
    const kept = fs.readFileSync(path.join(root, 'resources/tides', name));
    if (!made.equals(kept)) {
      console.error(`resources/tides/${name} differs from what the generator makes; run tools/tide-tables/generate.js`);
      stale = true;
    }
  }
  if (stale) process.exit(1);
  console.log('the station documents are up to date');
} finally {
  fs.rmSync(dir, { recursive: true, force: true });
}
