// Times @neaps/tide-predictor over a year of 10-minute heights at one station of our tide
// document, fed the same constituents; prints the milliseconds of the best of a few runs.
'use strict';
const fs = require('fs');
const path = require('path');

async function main() {
  const root = path.resolve(__dirname, '..', '..');
  const modules = process.env.NODE_PATH || path.join(root, 'tests', 'node', 'node_modules');
  const { createTidePredictor } = await import(path.join(modules, '@neaps', 'tide-predictor', 'dist', 'index.js'));
  const doc = JSON.parse(fs.readFileSync(path.join(root, 'resources/tides/tide-stations.json'), 'utf8'));
  const s = doc.harmonic.find((x) => x.id === (process.argv[2] || '9447130'));
  const constituents = s.c.map(([i, amplitude, phase]) => ({ name: doc.constituents[i], amplitude, phase }));
  const start = new Date(Date.UTC(2026, 0, 1)), end = new Date(Date.UTC(2027, 0, 1) - 600e3);
  let best = Infinity, points = 0;
  for (let run = 0; run < 5; run++) {
    const t0 = process.hrtime.bigint();
    const tl = createTidePredictor(constituents, { offset: s.msl }).getTimelinePrediction({ start, end, timeFidelity: 600 });
    const ms = Number(process.hrtime.bigint() - t0) / 1e6;
    points = tl.length;
    best = Math.min(best, ms);
  }
  console.log(JSON.stringify({ ms: best, points }));
}
main().catch((e) => { console.error(e); process.exit(1); });
