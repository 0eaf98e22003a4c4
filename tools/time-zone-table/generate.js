#!/usr/bin/env node
// Builds the time-zone boundary table resources/timezones/timezones.tzb ("TZB1") from the
// "now" data of the geo-tz package installed under tests/node (zones grouped by clock rules):
//   node tools/time-zone-table/generate.js [output file] [tolerance in 1/10,000 degree]
// geo-tz keeps its boundaries as a quadtree: leaves wholly inside one zone, and leaves holding
// the zones' polygons clipped to the leaf. Each becomes one zone of the table (a rectangle, or
// the clipped rings), so a lookup answers what geo-tz answers, up to the simplification below.
// Rings are rounded to 1/10,000 degree and simplified (Douglas-Peucker, default 5 units, about
// 55 m) to keep the table small.
'use strict';
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '..', '..');
const modules = process.env.NODE_PATH || path.join(root, 'tests', 'node', 'node_modules');
const pkgDir = path.join(modules, 'geo-tz');
const out = path.resolve(process.argv[2] || path.join(root, 'resources', 'timezones', 'timezones.tzb'));
const tolerance = Number(process.argv[3] || 5);
const geobuf = require(path.join(modules, 'geobuf'));
const Pbf = require(path.join(modules, 'pbf'));

// The representative names in the order the program has always used; names the package adds
// later go after them.
const ORDER = ['Africa/Abidjan', 'Europe/Moscow', 'Africa/Lagos', 'Africa/Johannesburg', 'Africa/Cairo',
  'Europe/Paris', 'America/Adak', 'America/Anchorage', 'America/Caracas', 'America/Sao_Paulo', 'America/Lima',
  'America/Mexico_City', 'America/Denver', 'America/Chicago', 'America/Phoenix', 'America/New_York',
  'America/Halifax', 'America/Havana', 'America/Los_Angeles', 'America/Miquelon', 'America/Noronha',
  'America/Nuuk', 'America/Santiago', 'America/St_Johns', 'Asia/Manila', 'Asia/Jakarta', 'Australia/Brisbane',
  'Australia/Sydney', 'Asia/Karachi', 'Pacific/Auckland', 'Antarctica/Troll', 'Pacific/Fiji', 'Asia/Dubai',
  'Asia/Beirut', 'Asia/Dhaka', 'Asia/Tokyo', 'Asia/Kolkata', 'Europe/Athens', 'Asia/Gaza', 'Asia/Jerusalem',
  'Asia/Kabul', 'Asia/Kathmandu', 'Asia/Sakhalin', 'Asia/Tehran', 'Asia/Yangon', 'Atlantic/Azores',
  'Europe/London', 'Atlantic/Cape_Verde', 'Australia/Adelaide', 'Australia/Darwin', 'Australia/Eucla',
  'Australia/Lord_Howe', 'Pacific/Tongatapu', 'Pacific/Chatham', 'Pacific/Easter', 'Pacific/Gambier',
  'Pacific/Honolulu', 'Pacific/Kiritimati', 'Pacific/Marquesas', 'Pacific/Pago_Pago', 'Pacific/Norfolk',
  'Pacific/Pitcairn', 'Etc/GMT+12'];

const load = (base) => ({
  index: require(path.join(pkgDir, 'data', `${base}.index.json`)),
  dat: fs.readFileSync(path.join(pkgDir, 'data', `${base}.geo.dat`)),
});
const now = load('timezones-now.geojson');
// The "now" data puts Morocco and Western Sahara under Africa/Abidjan (UTC+0 all year), though
// their clocks keep UTC+1 outside Ramadan. Their areas come from the full data instead, as one
// more set of clock rules (the two zones have kept the same clocks since 2018).
const OWN_RULES = new Map([['Africa/Casablanca', 'Africa/Casablanca'], ['Africa/El_Aaiun', 'Africa/Casablanca']]);
const names = ORDER.slice();
for (const n of now.index.timezones) if (!names.includes(n)) names.push(n);
for (const n of OWN_RULES.values()) if (!names.includes(n)) names.push(n);
const nameIndex = new Map(names.map((n, i) => [n, i]));

const q = (v) => Math.sign(v) * Math.round(Math.abs(v) * 10000);
// The quadtree's outer edges stop 1e-4 short of the poles and the antimeridian.
const edgeX = (v) => (v >= 179.9999 ? 1800000 : v <= -179.9999 ? -1800000 : q(v));
const edgeY = (v) => (v >= 89.9999 ? 900000 : v <= -89.9999 ? -900000 : q(v));

function simplify(pts) {
  if (pts.length <= 4 || tolerance <= 0) return pts;
  const keep = new Uint8Array(pts.length);
  keep[0] = 1; keep[pts.length - 1] = 1;
  const stack = [[0, pts.length - 1]];
  while (stack.length) {
    const [a, b] = stack.pop();
    const [ax, ay] = pts[a], [bx, by] = pts[b];
    const dx = bx - ax, dy = by - ay, len = Math.hypot(dx, dy);
    let best = -1, far = 0;
    for (let i = a + 1; i < b; i++) {
      const [px, py] = pts[i];
      const d = len === 0 ? Math.hypot(px - ax, py - ay) : Math.abs(dy * (px - ax) - dx * (py - ay)) / len;
      if (d > far) { far = d; best = i; }
    }
    if (far > tolerance && best > 0) { keep[best] = 1; stack.push([a, best], [best, b]); }
  }
  return pts.filter((_, i) => keep[i]);
}

function ring(coords) {
  const pts = [];
  for (const [lon, lat] of coords) {
    const p = [q(lon), q(lat)];
    const last = pts[pts.length - 1];
    if (!last || last[0] !== p[0] || last[1] !== p[1]) pts.push(p);
  }
  if (pts.length > 1 && pts[0][0] === pts[pts.length - 1][0] && pts[0][1] === pts[pts.length - 1][1]) pts.pop();
  // Split at the point farthest from the first so that the closing edge survives simplification.
  if (pts.length < 3) return null;
  let far = 1, d = -1;
  for (let i = 1; i < pts.length; i++) {
    const e = Math.hypot(pts[i][0] - pts[0][0], pts[i][1] - pts[0][1]);
    if (e > d) { d = e; far = i; }
  }
  const a = simplify(pts.slice(0, far + 1));
  const b = simplify(pts.slice(far).concat([pts[0]]));
  const r = a.concat(b.slice(1, -1));
  return r.length >= 3 ? r : null;
}

const zones = [];
function addZone(name, rings) {
  const i = nameIndex.get(name);
  if (i === undefined || rings.length === 0) return;
  let w = Infinity, s = Infinity, e = -Infinity, n = -Infinity;
  for (const r of rings) for (const [x, y] of r) { w = Math.min(w, x); e = Math.max(e, x); s = Math.min(s, y); n = Math.max(n, y); }
  zones.push({ i, w, s, e, n, rings });
}

// Walks one data set's quadtree; nameOf gives the table's name of a package zone, or undefined
// to leave the zone out.
function walk({ index, dat }, nameOf, node = index.lookup, box = { top: 89.9999, bottom: -89.9999, left: -179.9999, right: 179.9999 }) {
  if (node.pos >= 0 && node.len) {
    const fc = geobuf.decode(new Pbf(dat.subarray(node.pos, node.pos + node.len)));
    for (const f of fc.features) {
      const name = nameOf(f.properties.tzid);
      if (name === undefined) continue;
      const g = f.geometry;
      const polys = g.type === 'Polygon' ? [g.coordinates] : g.type === 'MultiPolygon' ? g.coordinates : [];
      const rings = [];
      for (const p of polys) for (const c of p) { const r = ring(c); if (r) rings.push(r); }
      addZone(name, rings);
    }
    return;
  }
  if (Array.isArray(node)) {
    // A leaf wholly inside one zone (a few list two, where the package's zones overlap: the first wins).
    const name = node.length ? nameOf(index.timezones[node[0]]) : undefined;
    if (name !== undefined) {
      const w = edgeX(box.left), e = edgeX(box.right), s = edgeY(box.bottom), n = edgeY(box.top);
      addZone(name, [[[w, s], [e, s], [e, n], [w, n]]]);
    }
    return;
  }
  const midLat = (box.top + box.bottom) / 2, midLon = (box.left + box.right) / 2;
  const kids = {
    a: { top: box.top, bottom: midLat, left: midLon, right: box.right },
    b: { top: box.top, bottom: midLat, left: box.left, right: midLon },
    c: { top: midLat, bottom: box.bottom, left: box.left, right: midLon },
    d: { top: midLat, bottom: box.bottom, left: midLon, right: box.right },
  };
  for (const k of ['a', 'b', 'c', 'd']) if (node[k]) walk({ index, dat }, nameOf, node[k], kids[k]);
}
// The zones of their own rules go first: the first zone containing a point wins, and the "now"
// zones under them still cover their areas.
walk(load('timezones.geojson'), (tzid) => OWN_RULES.get(tzid));
walk(now, (tzid) => tzid);

const parts = [];
let buf = Buffer.alloc(1 << 16), used = 0;
function need(n) { if (used + n > buf.length) { parts.push(buf.subarray(0, used)); buf = Buffer.alloc(Math.max(1 << 16, n)); used = 0; } }
const u8 = (v) => { need(1); buf.writeUInt8(v, used); used += 1; };
const u16 = (v) => { need(2); buf.writeUInt16LE(v, used); used += 2; };
const u32 = (v) => { need(4); buf.writeUInt32LE(v, used); used += 4; };
const i32 = (v) => { need(4); buf.writeInt32LE(v, used); used += 4; };
const leb = (v) => { let z = v < 0 ? -2 * v - 1 : 2 * v; do { let b = z % 128; z = Math.floor(z / 128); if (z) b |= 128; u8(b); } while (z); };
const bytes = (b) => { need(b.length); b.copy(buf, used); used += b.length; };

bytes(Buffer.from('TZB1'));
u16(names.length);
for (const n of names) { const b = Buffer.from(n, 'utf8'); u8(b.length); bytes(b); }
u32(zones.length);
let ringCount = 0, pointCount = 0;
for (const z of zones) {
  u16(z.i); i32(z.w); i32(z.s); i32(z.e); i32(z.n); u16(z.rings.length);
  for (const r of z.rings) {
    ringCount++; pointCount += r.length;
    u32(r.length); i32(r[0][0]); i32(r[0][1]);
    for (let k = 1; k < r.length; k++) { leb(r[k][0] - r[k - 1][0]); leb(r[k][1] - r[k - 1][1]); }
  }
}
parts.push(buf.subarray(0, used));
const all = Buffer.concat(parts);
fs.mkdirSync(path.dirname(out), { recursive: true });
fs.writeFileSync(out, all);
const version = require(path.join(pkgDir, 'package.json')).version;
console.log(`${out}: ${all.length} bytes, ${names.length} names, ${zones.length} zones, ${ringCount} rings, ${pointCount} points (geo-tz ${version}, tolerance ${tolerance})`);
