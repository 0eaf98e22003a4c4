// Compares the vessel model with the Signal K reference packages on the shared NMEA logs:
//  1. the delta reader keeps every path and value of the deltas the packages make;
//  2. the NMEA 0183 / AIS mapping and the NMEA 2000 mapping agree with the packages' own
//     mappings on every path both define, apart from the listed, explained differences.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const Nmea0183 = require('@signalk/nmea0183-signalk');
const { FromPgn } = require('@canboat/canboatjs');
const { N2kMapper } = require('@signalk/n2k-signalk');

const data = process.env.NAVORIN_SHARED_DATA;
const tools = process.env.NAVORIN_TOOLS;
let failures = 0;
function fail(msg) {
  if (failures < 40) console.error('FAIL ' + msg);
  failures++;
}
function run(sub, lines) {
  const out = execFileSync(tools, [sub], { input: lines.join('\n') + '\n', maxBuffer: 1 << 28 }).toString();
  return out.split('\n').filter((l) => l.length).map((l) => JSON.parse(l));
}
function readLines(file, max) {
  return fs.readFileSync(path.join(data, file), 'utf8').split(/\r?\n/).filter((l) => l.length).slice(0, max);
}

// Differences of meaning where our mapping follows its own rules on purpose.
const known = [
  // The packages add the type's name to the AIS ship and aid types; we keep the number only.
  { path: /^(design\.aisShipType|atonType)$/ },
  // VTG carries the speed twice, in knots and in km/h, each rounded: the package reads the km/h
  // field, we read the knots field (and km/h only when the knots field is empty).
  { sentence: 'VTG', path: /^navigation\.speedOverGround$/ },
];
function isKnown(p, pgn, line) {
  return known.some((k) => k.path.test(p) && (k.pgn === undefined || k.pgn === pgn) &&
    (k.sentence === undefined || (typeof line === 'string' && line.slice(3, 6) === k.sentence)));
}
const angular = /angle|heading|course|direction|set(True|Magnetic)|variation|deviation|rudder|roll|pitch|yaw|bearing/i;

function close(a, b, p) {
  if (typeof a === 'number' && typeof b === 'number') {
    let d = Math.abs(a - b);
    if (angular.test(p)) d = Math.min(d, Math.abs(d - 2 * Math.PI));
    return d <= 1e-4 * Math.max(1, Math.abs(b));
  }
  if (a && b && typeof a === 'object' && typeof b === 'object') {
    for (const k of Object.keys(b)) {
      if (b[k] === null || b[k] === undefined) continue;
      if (!(k in a)) return false;
      if (!close(a[k], b[k], p)) return false;
    }
    return true;
  }
  return a === b;
}
function deepEqual(a, b) {
  if (a === b) return true;
  if (!a || !b || typeof a !== 'object' || typeof b !== 'object' || Array.isArray(a) !== Array.isArray(b)) return false;
  const ka = Object.keys(a), kb = Object.keys(b);
  return ka.length === kb.length && kb.every((k) => k in a && deepEqual(a[k], b[k]));
}
// Positions are read into latitude, longitude and altitude (absent when null); anything else is
// kept as received.
function sameExactly(a, b) {
  if (b && typeof b === 'object' && !Array.isArray(b) && typeof b.latitude === 'number' &&
      typeof b.longitude === 'number') {
    return a.latitude === b.latitude && a.longitude === b.longitude &&
      (b.altitude === undefined || b.altitude === null ? a.altitude === undefined : a.altitude === b.altitude);
  }
  return deepEqual(a, b);
}
function contextOf(ctx) {
  if (ctx === undefined || ctx === 'vessels.self') return 'vessels.self';
  const m = /^(vessels|atons|sar)\.urn:mrn:imo:mmsi:(\d+)$/.exec(ctx);
  return m ? Number(m[2]) : ctx;
}
function valueMap(delta) {
  const m = new Map();
  if (!delta) return m;
  for (const u of delta.updates) for (const v of u.values) if (!m.has(v.path)) m.set(v.path, v.value);
  return m;
}

// ---- Reference deltas from the packages --------------------------------------------------
const nmeaFiles = ['nmea0183/bundg_zeus_9.nmea', 'nmea0183/haicom-305N.nmea', 'nmea0183/ublox-zed-f9p-nmea.nmea',
  'nmea0183/sirfstarv-nmea.nmea', 'nmea0183/ais-nmea-type6-fid55.nmea'];
const nmeaLines = [];
const nmeaRef = [];
for (const f of nmeaFiles) {
  const parser = new Nmea0183();
  for (const line of readLines(f, 5000)) {
    let d = null;
    try { d = parser.parse(line); } catch (e) { d = null; }
    nmeaLines.push(line);
    nmeaRef.push(d || null);
  }
}
const rawLines = readLines('nmea2000/ydwg-raw-merrimac-2020.raw', 100000);
const canboat = new FromPgn({});
const n2kMapper = new N2kMapper({});
const n2kRef = new Map();  // completing line -> {pgn, delta}
for (const line of rawLines) {
  let pgn = null;
  try { pgn = canboat.parseString(line); } catch (e) { pgn = null; }
  if (!pgn) continue;
  let d = null;
  try { d = n2kMapper.toDelta(pgn); } catch (e) { d = null; }
  n2kRef.set(line, { pgn: pgn.pgn, delta: d });
}

// ---- 1. The delta reader on the packages' deltas -----------------------------------------
// As they travel: through JSON text (a NaN of the package becomes null).
const deltas = nmeaRef.filter((d) => d && d.updates && d.updates.length)
  .concat([...n2kRef.values()].map((r) => r.delta).filter((d) => d && d.updates && d.updates.length))
  .map((d) => JSON.parse(JSON.stringify(d)));
const read = run('signalk-delta', deltas.map((d) => JSON.stringify(d)));
if (read.length !== deltas.length) fail(`reader gave ${read.length} results for ${deltas.length} deltas`);
let readValues = 0;
for (let i = 0; i < Math.min(read.length, deltas.length); i++) {
  const ref = deltas[i];
  const ours = read[i];
  // The empty path counts only for its "name" text.
  const usable = (v) => v.value !== null && v.value !== undefined &&
    (v.path !== '' || (typeof v.value === 'object' && typeof v.value.name === 'string'));
  const refValues = ref.updates.flatMap((u) => u.values).filter(usable);
  if (!refValues.length) continue;
  if (!ours || ours.error) { fail(`delta ${i} refused: ${JSON.stringify(ours)} for ${JSON.stringify(ref)}`); continue; }
  if (ours.context !== contextOf(ref.context)) fail(`delta ${i}: context ${ours.context} for ${ref.context}`);
  ref.updates.forEach((u, k) => {
    const ou = ours.updates.find((x) => x.values.length) && ours.updates[k];
    if (!ou) return;
    const label = typeof u.$source === 'string' ? u.$source
      : (u.source && typeof u.source.label === 'string' ? u.source.label : 'signalk');
    if (ou.source !== 'sk.' + label) fail(`delta ${i}: source ${ou.source}, expected sk.${label}`);
    if (typeof u.timestamp === 'string' && /Z$/.test(u.timestamp) && ou.timestamp !== Date.parse(u.timestamp))
      fail(`delta ${i}: timestamp ${ou.timestamp} for ${u.timestamp}`);
    for (const v of u.values) {
      if (!usable(v)) continue;
      const p = v.path === '' ? 'name' : v.path;
      const want = v.path === '' ? v.value.name : v.value;
      const got = ou.values.find((x) => x.path === p);
      if (!got) { fail(`delta ${i}: ${p} missing`); continue; }
      if (!sameExactly(got.value, want)) fail(`delta ${i}: ${p} ${JSON.stringify(got.value)} != ${JSON.stringify(want)}`);
      readValues++;
    }
  });
}

// ---- 2. Our mappings against the packages' mappings --------------------------------------
const knownByPath = {};
function compareMappings(kind, ours, refOf) {
  let agreed = 0, known = 0;
  ours.forEach((o, i) => {
    const r = refOf(o, i);
    if (!r || !o.delta) return;
    const mine = valueMap(o.delta), theirs = valueMap(r.delta);
    for (const [p, want] of theirs) {
      if (want === null || !mine.has(p)) continue;
      if (close(mine.get(p), want, p)) { agreed++; continue; }
      if (isKnown(p, r.pgn, o.line)) { known++; knownByPath[p] = (knownByPath[p] || 0) + 1; continue; }
      fail(`${kind} ${o.line}: ${p} ours ${JSON.stringify(mine.get(p))}, reference ${JSON.stringify(want)}`);
    }
  });
  return { agreed, known };
}
const ourNmea = run('nmea-delta', nmeaLines);
// One result a line, so results pair up by position (AIS fragments repeat their text).
if (ourNmea.length !== nmeaLines.length) fail(`nmea-delta gave ${ourNmea.length} results for ${nmeaLines.length} lines`);
const nmeaResult = compareMappings('NMEA 0183', ourNmea,
  (o, i) => (nmeaRef[i] && o.line === nmeaLines[i] ? { delta: nmeaRef[i] } : null));
const ourN2k = run('n2k-delta', rawLines);
const n2kResult = compareMappings('NMEA 2000', ourN2k, (o) => n2kRef.get(o.line));

console.log(`reader: ${deltas.length} reference deltas, ${readValues} values kept exactly`);
console.log(`NMEA 0183 and AIS mapping: ${nmeaResult.agreed} values agree, ${nmeaResult.known} known differences`);
console.log(`NMEA 2000 mapping: ${n2kResult.agreed} values agree, ${n2kResult.known} known differences`);
console.log('known differences by path: ' + JSON.stringify(knownByPath));
if (readValues < 1000) fail('too few values compared by the reader check');
if (nmeaResult.agreed < 1000) fail('too few NMEA 0183 values compared');
if (n2kResult.agreed < 200) fail('too few NMEA 2000 values compared');
if (failures) {
  console.error(`${failures} failures`);
  process.exit(1);
}
