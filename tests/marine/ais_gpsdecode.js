// AIS fields of the real logs against gpsdecode -j (gpsd), and our encoder's sentences read
// back by gpsdecode.
//
// Intended differences (not counted as disagreement):
// - gpsdecode joins the two parts of a type 24 report into one record; we give one message per
//   part. Each joined record is checked against our part A (name) and part B (the rest).
// - gpsdecode writes not-available values (lat 91, lon 181, speed 102.3, course 360, heading
//   511, second 60-63, imo/ship type/dimensions/draught 0, empty texts); we leave those absent.
// - gpsdecode gives the rate of turn converted to degrees per minute, whole and without its
//   sign (it squares the indicator); we keep the signed raw indicator, so the check converts
//   ours the same way and compares magnitudes.
// - Types without a body here (4, 6-13, 15-17, 20, 22, 23, 25, 26) are encoded as their 38-bit
//   header alone, which gpsdecode refuses as too short: the re-encoding check leaves them out.
// - Type 21: when the 20-character name field ends early with "@" padding, gpsdecode drops the
//   name extension after it; we append the extension as the message layout reads (so one real
//   beacon reads "AHAAHA ROCKS NORTH>S+>N" here). Counted apart as "name after padding".
// - gpsdecode writes positions with 6 decimals (type 27: 1).
'use strict';
const { run, decode, readLog, Tally } = require('./common');


const NAV_TEXT = ['Under way using engine', 'At anchor', 'Not under command', 'Restricted manoeuverability',
  'Constrained by her draught', 'Moored', 'Aground', 'Engaged in fishing', 'Under way sailing'];

function eta(o) {
  if (o.eta_month === undefined) return '00-00T24:60Z';
  const p = (v) => String(v).padStart(2, '0');
  return `${p(o.eta_month)}-${p(o.eta_day)}T${p(o.eta_hour)}:${p(o.eta_minute)}Z`;
}

function compare(t, o, g) {
  const ctx = `type ${g.type} mmsi ${g.mmsi}`;
  t.same('type', o.type, g.type, ctx);
  t.same('repeat', o.repeat, g.repeat, ctx);
  t.same('mmsi', o.mmsi, g.mmsi, ctx);
  const motion = [1, 2, 3, 18, 19, 21, 27].includes(g.type);
  if (motion) {
    const lr = g.type === 27;
    const posNA = Math.abs(g.lat) > 90 || Math.abs(g.lon) > 180;
    t.num('lat', o.lat, posNA ? undefined : g.lat, lr ? 0.05 : 1e-6, ctx);
    t.num('lon', o.lon, posNA ? undefined : g.lon, lr ? 0.05 : 1e-6, ctx);
    t.same('accuracy', o.accuracy, g.accuracy, ctx);
    t.same('raim', o.raim, g.raim, ctx);
    if (g.type !== 21) {
      const speedNA = lr ? g.speed === 63 : g.speed === 'nan' || g.speed >= 102.3;
      t.num('speed', o.sog_knots, speedNA ? undefined : g.speed, 1e-9, ctx);
      const courseNA = lr ? g.course >= 360 : g.course >= 360;
      t.num('course', o.cog_deg, courseNA ? undefined : g.course, 1e-9, ctx);
    }
    if (g.type !== 27) t.num('second', o.timestamp_s, g.second >= 60 ? undefined : g.second, 0, ctx);
    if (g.heading !== undefined) t.num('heading', o.heading_deg, g.heading >= 360 ? undefined : g.heading, 0, ctx);
  }
  if ([1, 2, 3].includes(g.type)) {
    t.num('status', o.nav_status, g.status === 15 ? undefined : g.status, 0, ctx);
    t.same('maneuver', o.maneuver, g.maneuver, ctx);
    let turn = 'nan';
    if (o.rot === 127) turn = 'fastright';
    else if (o.rot === -127) turn = 'fastleft';
    else if (o.rot !== undefined) turn = Math.round((o.rot / 4.733) ** 2);
    if (typeof g.turn === 'number' && typeof turn === 'number') t.num('turn', turn, g.turn, 1, ctx);
    else t.same('turn', turn, g.turn, ctx);
  }
  if (g.type === 27) {
    const text = o.nav_status === undefined ? undefined : NAV_TEXT[o.nav_status];
    if (text) t.same('status', text, g.status, ctx);
  }
  const text = (v) => (v === '' ? undefined : v);
  if ([5, 19, 24].includes(g.type)) t.same('shipname', o.name, text(g.shipname), ctx);
  if ([5, 24].includes(g.type)) t.same('callsign', o.call_sign, text(g.callsign), ctx);
  if ([5, 19, 24].includes(g.type)) t.num('shiptype', o.ship_type, g.shiptype === 0 ? undefined : g.shiptype, 0, ctx);
  if ([5, 19, 21, 24].includes(g.type)) {
    const zero = !g.to_bow && !g.to_stern && !g.to_port && !g.to_starboard;
    for (const k of ['to_bow', 'to_stern', 'to_port', 'to_starboard']) t.num(k, o[k], zero ? undefined : g[k], 0, ctx);
  }
  if (g.type === 5) {
    t.num('imo', o.imo, g.imo === 0 ? undefined : g.imo, 0, ctx);
    t.num('draught', o.draught_m, g.draught === 0 ? undefined : g.draught, 1e-9, ctx);
    t.same('destination', o.destination, text(g.destination), ctx);
    t.same('eta', eta(o), g.eta, ctx);
  }
  if (g.type === 21) {
    const ref = text(g.name);
    if (o.name !== ref && ref && ref.length < 20 && o.name && o.name.startsWith(ref)) t.ok('name after padding');
    else t.same('name', o.name, ref, ctx);
    t.same('aid_type', o.aid_type, g.aid_type, ctx);
    t.same('off_position', o.off_position, g.off_position, ctx);
    t.same('virtual_aid', o.virtual_aid, g.virtual_aid, ctx);
  }
}

function check(name, ourInput, refInput, minimum, keep = () => true) {
  checkRecords(name, decode(ourInput), refInput, minimum, keep);
}

// Our AIS records (as decoded now, or as a regression file holds them) against gpsdecode's
// reading of refInput. With split24, gpsdecode gives each part of a type 24 report as it comes
// (-s), so a part without its other half is compared too.
function checkRecords(name, records, refInput, minimum, keep = () => true, split24 = false) {
  const t = new Tally(name);
  const ours = records.filter((r) => r.class === 'AIS' && keep(r.type));
  const ref = run('gpsdecode', split24 ? ['-j', '-s'] : ['-j'], refInput).split('\n').filter((l) => l.startsWith('{'))
    .map((l) => JSON.parse(l));
  const joined = (r) => r.type === 24 && !split24;
  const o24 = ours.filter(joined), r24 = ref.filter(joined);
  const o = ours.filter((r) => !joined(r)), r = ref.filter((r) => !joined(r));
  if (split24)
    for (let i = 0; i < Math.min(o.length, r.length); ++i)
      if (o[i].type === 24) t.same('part', o[i].part === 0 ? 'A' : 'B', r[i].part, `mmsi ${r[i].mmsi}`);
  if (o.length !== r.length) t.bad('count', `ours ${o.length}, gpsdecode ${r.length}`);
  for (let i = 0; i < Math.min(o.length, r.length); ++i) compare(t, o[i], r[i]);
  for (const g of r24) {
    const a = o24.filter((m) => m.mmsi === g.mmsi && m.part === 0).pop();
    const b = o24.filter((m) => m.mmsi === g.mmsi && m.part !== 0).pop();
    if (!a || !b) {
      t.bad('type24', `no parts for ${g.mmsi}`);
      continue;
    }
    compare(t, { ...b, name: a.name }, g);
  }
  t.finish(minimum);
}

module.exports = { checkRecords };
if (require.main === module) main();

function main() {
  const logs = ['nmea0183/ais-nmea-type6-fid55.nmea', 'nmea0183/bundg_zeus_9.nmea'];
  const input = logs.map(readLog).join('\n').split('\n').filter((l) => l.startsWith('!')).join('\n') + '\n';
  check('AIS against gpsdecode', input, input, 10000);
  // Our encoder's sentences must read the same in gpsdecode as the originals do.
  const reencoded = run(process.env.NAVORIN_TOOLS || 'build/tools/navorin-tools', ['marine-decode', '--reencode'], input);
  const BODIES = [1, 2, 3, 5, 14, 18, 19, 21, 24, 27];
  check('re-encoded AIS against gpsdecode', input, reencoded, 10000, (type) => BODIES.includes(type));
}
