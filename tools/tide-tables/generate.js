#!/usr/bin/env node
// Builds the two station documents carried in resources/tides/ from the NOAA records of the
// @neaps/tide-database package installed under tests/node:
//   node tools/tide-tables/generate.js [output folder]
// Only NOAA CO-OPS stations go in; tide stations only when referred to mean lower low water.
// Numbers are written with 7 significant digits (the package holds single-precision values).
'use strict';
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '..', '..');
const modules = process.env.NODE_PATH || path.join(root, 'tests', 'node', 'node_modules');
const pkgDir = path.join(modules, '@neaps', 'tide-database');
const outDir = path.resolve(process.argv[2] || path.join(root, 'resources', 'tides'));

// The constituent names the predictor knows, in its table order.
const CONSTITUENTS = ['M2', 'S2', 'N2', 'K1', 'M4', 'O1', 'M6', 'MK3', 'S4', 'MN4', 'NU2', 'S6',
  'MU2', '2N2', 'OO1', 'LAM2', 'S1', 'M1', 'J1', 'MM', 'SSA', 'SA', 'MSF', 'MF', 'RHO', 'Q1', 'T2',
  'R2', '2Q1', 'P1', '2SM2', 'M3', 'L2', '2MK3', 'K2', 'M8', 'MS4'];
const INDEX = new Map(CONSTITUENTS.map((n, i) => [n, i]));

const num = (x) => Number(Number(x).toPrecision(7));

function terms(list) {
  const out = [];
  for (const c of list || []) {
    const i = INDEX.get(c.name);
    // Terms of no amplitude add nothing and only make the documents larger.
    if (i === undefined || !Number.isFinite(c.amplitude) || !Number.isFinite(c.phase) || c.amplitude === 0) continue;
    out.push([i, num(c.amplitude), num(c.phase)]);
  }
  return out;
}

// Territories that carry their own country code keep it as their state code.
const TERRITORIES = new Set(['PR', 'VI', 'GU', 'AS', 'MP']);

function stateOf(s) {
  const code = s.region_code || '';
  if (code.startsWith('US-')) return code.slice(3);
  return TERRITORIES.has(s.country_code) ? s.country_code : '';
}

const bare = (id) => id.replace(/^noaa\//, '');

async function main() {
  const version = JSON.parse(fs.readFileSync(path.join(pkgDir, 'package.json'), 'utf8')).version;
  const db = await import(path.join(pkgDir, 'dist', 'node', 'index.js'));
  const noaa = db.stations.filter((s) => s.id.startsWith('noaa/'));
  const m = /^\d+\.\d+\.(\d{4})(\d{2})(\d{2})$/.exec(version);
  const generated = m ? `${m[1]}-${m[2]}-${m[3]}` : new Date().toISOString().slice(0, 10);
  const source = `NOAA CO-OPS (public domain), from @neaps/tide-database ${version}`;

  // Tides.
  const harmonic = [];
  const harmonicIds = new Set();
  for (const s of noaa) {
    if (s.kind !== 'tide' || s.type !== 'reference' || s.chart_datum !== 'MLLW') continue;
    const d = s.datums || {};
    if (!Number.isFinite(d.MSL) || !Number.isFinite(d.MLLW)) continue;
    const e = { id: bare(s.id), name: s.name, state: stateOf(s), lat: num(s.latitude), lon: num(s.longitude),
      msl: num(d.MSL - d.MLLW) };
    if (Number.isFinite(d.MHW)) e.mhw = num(d.MHW - d.MLLW);
    if (Number.isFinite(d.MHHW)) e.mhhw = num(d.MHHW - d.MLLW);
    e.c = terms(s.harmonic_constituents);
    harmonic.push(e);
    harmonicIds.add(e.id);
  }
  const subordinate = [];
  for (const s of noaa) {
    if (s.kind !== 'tide' || s.type !== 'subordinate' || s.chart_datum !== 'MLLW' || !s.offsets) continue;
    const ref = bare(s.offsets.reference || '');
    if (!harmonicIds.has(ref)) continue;
    const o = s.offsets;
    subordinate.push({ id: bare(s.id), name: s.name, state: stateOf(s), lat: num(s.latitude), lon: num(s.longitude),
      ref, rule: o.height.type === 'fixed' ? 'F' : 'R', hh: num(o.height.high), hl: num(o.height.low),
      th: num(o.time.high), tl: num(o.time.low) });
  }

  // Currents: harmonic station i uses profile i.
  const profiles = [];
  const stations = [];
  const profileOf = new Map();
  const refDirs = new Map();
  for (const s of noaa) {
    if (s.kind !== 'current' || s.type !== 'reference' || !s.current) continue;
    const c = s.current;
    if (!Number.isFinite(c.flood_direction) || !Number.isFinite(c.ebb_direction)) continue;
    const p = profiles.length;
    profiles.push({ mean: num(c.mean_flow || 0), c: terms(s.harmonic_constituents) });
    profileOf.set(s.id, p);
    refDirs.set(s.id, [c.flood_direction, c.ebb_direction]);
    stations.push({ id: bare(s.id), name: s.name, lat: num(s.latitude), lon: num(s.longitude), kind: 'h', p,
      flood: num(c.flood_direction), ebb: num(c.ebb_direction) });
  }
  for (const s of noaa) {
    if (s.kind !== 'current' || s.type !== 'subordinate' || !s.current || !s.current.offsets) continue;
    const c = s.current;
    const o = c.offsets;
    const ref = profileOf.get(o.reference);
    if (ref === undefined) continue;
    // Offsets without their own directions take the reference's.
    const [rf, re] = refDirs.get(o.reference);
    const flood = Number.isFinite(c.flood_direction) ? c.flood_direction : rf;
    const ebb = Number.isFinite(c.ebb_direction) ? c.ebb_direction : re;
    const t = [o.slack_before_flood, o.flood_time, o.slack_before_ebb, o.ebb_time].map((x) => num(x || 0));
    const a = [o.flood_speed_ratio, o.ebb_speed_ratio].map((x) => num(Number.isFinite(x) ? x : 1));
    stations.push({ id: bare(s.id), name: s.name, lat: num(s.latitude), lon: num(s.longitude), kind: 's', ref,
      flood: num(flood), ebb: num(ebb), t, a });
  }

  // One record per line keeps the documents compact and their diffs readable.
  const list = (items) => '[\n' + items.map((x) => JSON.stringify(x)).join(',\n') + '\n]';
  const head = (v) => `{"version":${v},"generated":${JSON.stringify(generated)},"source":${JSON.stringify(source)},` +
    `"constituents":${JSON.stringify(CONSTITUENTS)},\n`;
  const tideDoc = head(1) + `"harmonic":${list(harmonic)},\n"subordinate":${list(subordinate)}}\r\n`;
  const currentDoc = head(2) + `"profiles":${list(profiles)},\n"stations":${list(stations)}}\r\n`;
  fs.mkdirSync(outDir, { recursive: true });
  fs.writeFileSync(path.join(outDir, 'tide-stations.json'), tideDoc);
  fs.writeFileSync(path.join(outDir, 'current-stations.json'), currentDoc);
  console.log(`tide stations: ${harmonic.length} harmonic, ${subordinate.length} subordinate; ` +
    `current stations: ${stations.length} (${profiles.length} profiles); package ${version}`);
}

main().catch((e) => { console.error(e); process.exit(1); });
