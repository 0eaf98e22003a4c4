// The built-in time-zone table (navorin-tools time-zone) against @photostructure/tz-lookup at
// 20,000 random land points and at every coastal city of the Natural Earth places, and against
// geo-tz (the table's source) at random points anywhere, sea included. The table names one
// representative zone per set of clock rules, so two answers agree when their clocks agree
// through 2026 (UTC offsets compared twice a week). Differences are listed; they lie on borders
// where the two data sets draw lines differently. Against geo-tz the table must agree at every
// point but the few named ones.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const tzlookup = require('@photostructure/tz-lookup');
const geoTzNow = require('geo-tz/now');
const geoTz = require('geo-tz');

const src = process.env.NAVORIN_SOURCE_DIR || path.resolve(__dirname, '..', '..');
const data = process.env.NAVORIN_SHARED_DATA || path.join(src, 'tests', 'data');
const tools = process.env.NAVORIN_TOOLS;
if (!tools) { console.error('NAVORIN_TOOLS is not set'); process.exit(1); }

// mulberry32: the same points at every run.
let seed = 24;
const random = () => {
  seed = (seed + 0x6D2B79F5) | 0;
  let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
};

// Natural Earth land: rings with boxes, for point-in-land and distance to the coast.
const land = JSON.parse(fs.readFileSync(path.join(data, 'naturalearth', 'ne_50m_land.geojson'), 'utf8'));
const rings = [];
for (const f of land.features) {
  const polys = f.geometry.type === 'Polygon' ? [f.geometry.coordinates] : f.geometry.coordinates;
  for (const p of polys) for (const r of p) {
    let w = 180, s = 90, e = -180, n = -90;
    for (const [x, y] of r) { w = Math.min(w, x); e = Math.max(e, x); s = Math.min(s, y); n = Math.max(n, y); }
    rings.push({ r, w, s, e, n });
  }
}
function onLand(lat, lon) {
  let inside = false;
  for (const { r, w, s, e, n } of rings) {
    if (lon < w || lon > e || lat < s || lat > n) continue;
    for (let i = 0, j = r.length - 1; i < r.length; j = i++) {
      const [ax, ay] = r[j], [bx, by] = r[i];
      if ((lat < ay) !== (lat < by) && lon < ax + (lat - ay) * (bx - ax) / (by - ay)) inside = !inside;
    }
  }
  return inside;
}
function coastDistanceDeg(lat, lon) {
  let best = Infinity;
  const k = Math.cos(lat * Math.PI / 180);
  for (const { r, w, s, e, n } of rings) {
    if (lon < w - 1 || lon > e + 1 || lat < s - 1 || lat > n + 1) continue;
    for (let i = 0, j = r.length - 1; i < r.length; j = i++) {
      const ax = (r[j][0] - lon) * k, ay = r[j][1] - lat, bx = (r[i][0] - lon) * k, by = r[i][1] - lat;
      const dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
      const t = l2 ? Math.max(0, Math.min(1, -(ax * dx + ay * dy) / l2)) : 0;
      best = Math.min(best, Math.hypot(ax + t * dx, ay + t * dy));
    }
  }
  return best;
}

const instants = [];
for (let t = Date.UTC(2026, 0, 1); t < Date.UTC(2027, 0, 1); t += 3.5 * 86400000) instants.push(new Date(t));
const clocks = new Map();
function clock(zone) {
  if (!clocks.has(zone)) {
    const f = new Intl.DateTimeFormat('en', { timeZone: zone, timeZoneName: 'longOffset' });
    clocks.set(zone, instants.map((d) => f.formatToParts(d).find((p) => p.type === 'timeZoneName').value).join());
  }
  return clocks.get(zone);
}
const sameClock = (a, b) => a === b || clock(a) === clock(b);

function ours(points) {
  const out = execFileSync(tools, ['time-zone'], { input: points.map(([la, lo]) => `${la} ${lo}`).join('\n') + '\n', maxBuffer: 1 << 26 });
  return out.toString().trim().split('\n');
}

let failed = false;
// The table's only known differences from its source at these points, each named with why.
// Any other difference fails, and so does a named one that has gone.
const knownTable = [
  [52.6605, -63.4017, 'on the Quebec-Labrador border, which the table draws with fewer points'],
];
const knownAt = (la, lo) => knownTable.findIndex(([kla, klo]) => Math.abs(kla - la) < 1e-4 && Math.abs(klo - lo) < 1e-4);
const knownSeen = new Set();
// Each difference from tz-lookup is put down to one of three causes: the table differs from its
// source (a fault of ours; only at the named points above), the source's grouping of zones by
// current rules gives other clocks than the zone tz-lookup names (geo-tz's own finer answer
// agrees with tz-lookup), or the two data sets draw a border differently.
function report(title, points, theirs, limit) {
  const mine = ours(points);
  const causes = { table: [], grouping: [], border: [] };
  points.forEach(([la, lo, label], i) => {
    if (theirs[i].some((z) => sameClock(mine[i], z))) return;
    const fine = geoTz.find(la, lo);
    // The table takes Morocco and Western Sahara from geo-tz's full data (its "now" data gives
    // them UTC+0 all year), so either answer of the package is the table's source.
    const source = geoTzNow.find(la, lo).concat(fine);
    const cause = !source.some((z) => sameClock(z, mine[i])) ? 'table'
      : fine.some((z) => theirs[i].some((t) => sameClock(z, t))) ? 'grouping' : 'border';
    causes[cause].push([la, lo, label, mine[i], theirs[i].join(' or '), fine.join(' or ')]);
  });
  const n = causes.table.length + causes.grouping.length + causes.border.length;
  const share = 1 - n / points.length;
  console.log(`${title}: ${points.length} points, ${n} differ (${(share * 100).toFixed(2)}% agree, required ${(limit * 100).toFixed(1)}%): ` +
    `${causes.border.length} on borders drawn differently, ${causes.grouping.length} from the grouping by current rules, ` +
    `${causes.table.length} where the table differs from geo-tz (only the named points allowed)`);
  for (const cause of ['table', 'grouping', 'border']) {
    const pairs = new Map();
    for (const d of causes[cause]) {
      const key = `ours ${d[3]}, theirs ${d[4]}`;
      if (!pairs.has(key)) pairs.set(key, []);
      pairs.get(key).push(d);
    }
    const sorted = [...pairs].sort((x, y) => y[1].length - x[1].length);
    for (const [key, list] of sorted.slice(0, 25)) {
      const [la, lo, label, , , fine] = list[0];
      console.log(`  ${cause}: ${key}: ${list.length} point(s), e.g. ${la.toFixed(4)} ${lo.toFixed(4)}${label ? ' (' + label + ')' : ''}, geo-tz ${fine}`);
    }
    if (sorted.length > 25) console.log(`  ${cause}: ... ${sorted.length - 25} more pairs of zones`);
  }
  const unnamed = causes.table.filter(([la, lo]) => knownAt(la, lo) < 0);
  for (const [la, lo] of causes.table) if (knownAt(la, lo) >= 0) knownSeen.add(knownAt(la, lo));
  for (const [la, lo, label, m, t] of unnamed) {
    console.log(`  FAIL: the table differs from geo-tz at ${la.toFixed(4)} ${lo.toFixed(4)}${label ? ' (' + label + ')' : ''}: ours ${m}, geo-tz ${t}`);
  }
  if (share < limit || unnamed.length) failed = true;
}

// 20,000 random land points (uniform on the sphere), Antarctica left out: tz-lookup has no zones there.
const landPoints = [];
while (landPoints.length < 20000) {
  const lat = Math.asin(2 * random() - 1) * 180 / Math.PI, lon = random() * 360 - 180;
  if (lat > -60 && onLand(lat, lon)) landPoints.push([lat, lon]);
}
report('random land points vs tz-lookup', landPoints, landPoints.map(([la, lo]) => [tzlookup(la, lo)]), 0.95);

const places = JSON.parse(fs.readFileSync(path.join(data, 'naturalearth', 'ne_110m_populated_places_simple.geojson'), 'utf8'));
const coastal = [];
for (const f of places.features) {
  const [lo, la] = f.geometry.coordinates;
  if (coastDistanceDeg(la, lo) < 0.25) coastal.push([la, lo, f.properties.name]);
}
report('coastal Natural Earth places vs tz-lookup', coastal, coastal.map(([la, lo]) => [tzlookup(la, lo)]), 0.95);

// Anywhere, sea included: the whole-hour zones at sea must match the source's.
const anywhere = [];
for (let i = 0; i < 20000; i++) anywhere.push([Math.asin(2 * random() - 1) * 180 / Math.PI, random() * 360 - 180]);
report('random points anywhere vs geo-tz', anywhere, anywhere.map(([la, lo]) => geoTzNow.find(la, lo).concat(geoTz.find(la, lo))), 1);
for (const [k, [la, lo, why]] of knownTable.entries()) {
  if (knownSeen.has(k)) continue;
  console.log(`FAIL: the named difference at ${la} ${lo} (${why}) is gone: take it off the list`);
  failed = true;
}
process.exit(failed ? 1 : 0);
