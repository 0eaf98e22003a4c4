// NMEA 2000 values of a real gateway capture against @canboat/canboatjs reading the same RAW
// lines, and our encoder's gateway lines read back by canboatjs.
//
// Intended differences (not counted as disagreement):
// - canboatjs gives percentages (state of charge and health, humidity, engine load, tank
//   level) in percent; we keep ratios. Times remaining come as "hh:mm:ss" texts, system dates
//   as "yyyy.mm.dd" and times of day as "hh:mm:ss[.ffff]": converted before comparing.
// - Code fields come as texts from canboat's tables; they are turned back into numbers through
//   canboat's own lookup tables before comparing. Wind reference codes 5-7 are not available to
//   us and numbers to canboatjs ("wind reference 5-7 not available").
// - canboatjs leaves out fields at their not-available codes, as we do; a field one side has
//   and the other not is a disagreement.
// - canboatjs declares a range for each field (unsigned fields up to the fourth-highest raw
//   value, angles within ±π) and leaves out values beyond it; we read every raw value but the
//   two not-available codes. A value we give that lies outside canboat's declared range, where
//   canboatjs gives none, is counted apart as "outside canboat range".
// - We keep a position only as a whole: both halves available and within ±90°/±180°;
//   canboatjs keeps each half on its own ("position only as a whole").
// - Codes at the second-highest raw value (14 of a 4-bit field, 2 of a true/magnetic
//   reference) are not available to us; canboatjs gives them ("second-highest code not
//   available").
// - AIS: canboatjs gives the raw rate of turn in rad/s and heading/course in radians; we give
//   the AIS record (degrees, rate-of-turn indicator), converted here before comparing.
'use strict';
const { FromPgn } = require('@canboat/canboatjs');
const { run, decode, readLog, Tally, tools } = require('./common');

const pct = (v) => v / 100;
const hms = (t) => t.split(':').reduce((a, p) => a * 60 + Number(p), 0);
const days = (d) => Date.UTC(...d.split('.').map(Number).map((v, i) => (i === 1 ? v - 1 : v))) / 86400000;

// Our field: [canboat field, conversion of canboat's value, tolerance]
const MAP = {
  126992: { date: ['date', days, 0], time: ['time', hms, 1e-4] },
  127245: { position: ['position', null, 1e-4], instance: ['instance', null, 0] },
  127250: { heading: ['heading'], deviation: ['deviation'], variation: ['variation'], reference: ['reference'] },
  127251: { rate: ['rate', null, 1e-7] },
  127257: { yaw: ['yaw'], pitch: ['pitch'], roll: ['roll'] },
  127258: { variation: ['variation'] },
  127488: { speed: ['speed', (v) => v / 60, 0.005], boost_pressure: ['boostPressure', null, 1], tilt_trim: ['tiltTrim', pct] },
  127489: { instance: ['instance', null, 0], oil_pressure: ['oilPressure', null, 1], oil_temperature: ['oilTemperature', null, 0.01],
    coolant_temperature: ['temperature', null, 0.01], alternator_voltage: ['alternatorPotential', null, 0.01],
    fuel_rate: ['fuelRate', (v) => v / 3600000, 1e-9], engine_hours: ['totalEngineHours', hms, 1],
    coolant_pressure: ['coolantPressure', null, 1], fuel_pressure: ['fuelPressure', null, 1],
    engine_load: ['engineLoad', pct, 1e-9], engine_torque: ['engineTorque', pct, 1e-9] },
  127505: { level: ['level', pct, 1e-6], capacity: ['capacity', (v) => v / 1000, 1e-6] },
  127506: { state_of_charge: ['stateOfCharge', pct], state_of_health: ['stateOfHealth', pct],
    time_remaining: ['timeRemaining', hms, 1], ripple_voltage: ['rippleVoltage', null, 1e-3],
    capacity: ['remainingCapacity', null, 1], instance: ['instance', null, 0], dc_type: ['dcType', null, 0] },
  127508: { voltage: ['voltage'], current: ['current', null, 0.05], temperature: ['temperature'], instance: ['instance', null, 0] },
  128259: { speed_water: ['speedWaterReferenced'], speed_ground: ['speedGroundReferenced'] },
  128267: { depth: ['depth'], offset: ['offset', null, 1e-3] },
  128275: { log: ['log', null, 1], trip_log: ['tripLog', null, 1] },
  129025: { position: [['latitude', 'longitude'], null, 1e-7] },
  129026: { cog: ['cog'], sog: ['sog'], reference: ['cogReference'] },
  129029: { position: [['latitude', 'longitude'], null, 1e-9], altitude: ['altitude', null, 1e-6], hdop: ['hdop'],
    method: ['method', null, 0], satellites: ['numberOfSvs', null, 0] },
  129283: { xte: ['xte'] },
  129284: { distance: ['distanceToWaypoint'], bearing: ['bearingPositionToDestinationWaypoint'],
    destination: [['destinationLatitude', 'destinationLongitude'], null, 1e-7],
    closing_velocity: ['waypointClosingVelocity'], reference: ['courseBearingReference'] },
  129539: { hdop: ['hdop'] },
  130306: { speed: ['windSpeed'], angle: ['windAngle'], reference: ['reference', null, 0] },
  130310: { water_temperature: ['waterTemperature'], air_temperature: ['outsideAmbientAirTemperature'],
    pressure: ['atmosphericPressure', null, 1] },
  130311: { temperature_source: ['temperatureSource', null, 0],
    humidity_source: ['humiditySource', null, 0], temperature: ['temperature'],
    humidity: ['humidity', pct, 1e-6], pressure: ['atmosphericPressure', null, 1] },
  130312: { instance: ['instance', null, 0], source: ['source', null, 0], actual: ['actualTemperature'],
    set: ['setTemperature'] },
  130316: { instance: ['instance', null, 0], source: ['source', null, 0], actual: ['temperature', null, 1e-3],
    set: ['setTemperature', null, 0.1] },
  130314: { pressure: ['pressure', null, 0.1], instance: ['instance', null, 0] },
  130577: { cog: ['cog'], sog: ['sog'], heading: ['heading'], stw: ['speedThroughWater'], set: ['set'], drift: ['drift'] },
};

// canboat's declared field ranges, by PGN and field id.
const RANGES = {};
const canboatJson = (() => {
  // The package does not export its JSON: find it beside the package's main file.
  let dir = require('path').dirname(require.resolve('@canboat/ts-pgns'));
  while (!require('fs').existsSync(`${dir}/canboat.json`)) dir = require('path').dirname(dir);
  return JSON.parse(require('fs').readFileSync(`${dir}/canboat.json`, 'utf8'));
})();
const LOOKUPS = {};
for (const e of canboatJson.LookupEnumerations) LOOKUPS[e.Name] = e.EnumValues;
for (const p of canboatJson.PGNs)
  for (const f of p.Fields || []) (RANGES[p.PGN] = RANGES[p.PGN] || {})[f.Id] = f;

function outsideRange(pgn, ref, conv, ours) {
  const f = (RANGES[pgn] || {})[ref];
  if (!f || f.RangeMin === undefined || f.RangeMax === undefined || typeof ours !== 'number') return false;
  const plain = !conv || conv === hms || f.FieldType === 'LOOKUP';
  const lo = plain ? f.RangeMin : conv(f.RangeMin), hi = plain ? f.RangeMax : conv(f.RangeMax);
  const eps = 1e-9 * Math.max(1, Math.abs(hi));
  return ours < lo - eps || ours > hi + eps;
}

const DEG = 180 / Math.PI;
const KNOT = 1852 / 3600;
function compareAis(t, o, f, ctx) {
  t.same('ais.mmsi', o.mmsi, f.userId, ctx);
  if (f.latitude !== undefined || o.lat !== undefined) {
    t.num('ais.lat', o.lat, f.latitude, 1e-7, ctx);
    t.num('ais.lon', o.lon, f.longitude, 1e-7, ctx);
  }
  if ('positionAccuracy' in f) t.same('ais.accuracy', o.accuracy, f.positionAccuracy === 'High', ctx);
  if ('raim' in f) t.same('ais.raim', o.raim, f.raim === 'in use', ctx);
  const ts = f.timeStamp === undefined ? undefined : Number(f.timeStamp);
  if (ts === undefined || ts < 60) t.num('ais.second', o.timestamp_s, ts, 0, ctx);
  t.num('ais.sog', o.sog_knots, f.sog === undefined ? undefined : f.sog / KNOT, 0.006, ctx);
  t.num('ais.cog', o.cog_deg, f.cog === undefined ? undefined : f.cog * DEG, 0.006, ctx);
  if (f.heading !== undefined || o.heading_deg !== undefined)
    t.num('ais.heading', o.heading_deg, f.heading === undefined ? undefined : Math.round(f.heading * DEG) % 360, 0, ctx);
  if (o.type >= 1 && o.type <= 3) {
    let rot;
    if (f.rateOfTurn !== undefined) {
      const r = Math.abs(f.rateOfTurn * DEG * 60);
      rot = Math.min(Math.round(4.733 * Math.sqrt(r)), 126) * (f.rateOfTurn < 0 ? -1 : 1);
    }
    t.num('ais.rot', o.rot, rot, 1, ctx);
  }
  for (const [ours, ref] of [['name', 'name'], ['call_sign', 'callsign'], ['destination', 'destination']])
    if (ref in f || o[ours] !== undefined) t.same(`ais.${ours}`, o[ours], f[ref] === '' ? undefined : f[ref], ctx);
}

function check(name, text, minimum) {
  checkRecords(name, decode(text, ['--n2k']), text, minimum);
}

// Our NMEA 2000 records (as decoded now, or as a regression file holds them) against
// canboatjs reading the gateway lines of text.
function checkRecords(name, records, text, minimum) {
  const t = new Tally(name);
  const ours = records.filter((r) => r.class === 'N2K');
  const parser = new FromPgn({ useCamel: true });
  const queues = {};
  for (const line of text.split('\n')) {
    if (!line.trim()) continue;
    const r = parser.parseString(line);
    if (!r || !(r.pgn in MAP || [129038, 129039, 129041, 129794, 129809, 129810].includes(r.pgn))) continue;
    const key = `${r.pgn}/${r.src}`;
    (queues[key] = queues[key] || []).push(r.fields);
  }
  for (const o of ours) {
    const key = `${o.pgn}/${o.src}`;
    const f = (queues[key] || []).shift();
    const ctx = `pgn ${o.pgn} src ${o.src}`;
    if (!f) {
      t.bad('message', `canboatjs has no ${ctx}`);
      continue;
    }
    if (o.message === 'Ais') {
      compareAis(t, o, f, ctx);
      continue;
    }
    for (const [field, [ref, conv, tol]] of Object.entries(MAP[o.pgn])) {
      const label = `${o.pgn}.${field}`;
      if (Array.isArray(ref)) {
        const pos = o[field];
        const la = f[ref[0]], lo = f[ref[1]];
        if (!pos && (la !== undefined || lo !== undefined) &&
            (la === undefined || lo === undefined || Math.abs(la) > 90 || Math.abs(lo) > 180)) {
          t.ok('position only as a whole');
          continue;
        }
        t.num(`${label}.lat`, pos && pos[0], f[ref[0]], tol, ctx);
        t.num(`${label}.lon`, pos && pos[1], f[ref[1]], tol, ctx);
        continue;
      }
      let v = f[ref];
      if (v !== undefined && conv) v = conv(v);
      if (v === undefined && outsideRange(o.pgn, ref, conv, o[field])) {
        t.ok('outside canboat range');
        continue;
      }
      const def = (RANGES[o.pgn] || {})[ref];
      if (def && def.FieldType === 'LOOKUP') {
        // Codes: canboat's text goes back to its number through canboat's own table.
        let refCode = f[ref];
        if (typeof refCode === 'string') {
          const e = LOOKUPS[def.LookupEnumeration].find((x) => x.Name === refCode);
          refCode = e ? e.Value : refCode;
        }
        const ours = o[field] === 'true' ? 0 : o[field] === 'magnetic' ? 1 : o[field];
        if (ours === undefined && o.pgn === 130306 && refCode >= 5) t.ok('wind reference 5-7 not available');
        else if (ours === undefined && refCode === 2 ** def.BitLength - 2) t.ok('second-highest code not available');
        else t.num(label, ours, refCode, 0, ctx);
        continue;
      }
      if (o[field] === undefined && def && f[ref] === 2 ** def.BitLength - 2) {
        t.ok('second-highest code not available');
        continue;
      }
      if (typeof o[field] === 'string' || typeof v === 'string') t.same(label, o[field], v, ctx);
      else t.num(label, o[field], v, tol === undefined ? 1e-4 : tol, ctx);
    }
  }
  t.finish(minimum);
}

module.exports = { checkRecords };
if (require.main === module) main();

function main() {
  const input = readLog('nmea2000/ydwg-raw-merrimac-2020.raw');
  check('NMEA 2000 against canboatjs', input, 600);
  // Pseudo-random payloads of every decoded PGN (make_n2k_synthetic.py), so that each layout is
  // checked field by field, not only those the capture holds.
  check('synthetic NMEA 2000 against canboatjs', require('fs').readFileSync(`${__dirname}/n2k-synthetic.raw`, 'utf8'), 1300);
  // Our PGN encoder and fast-packet splitter, read back by canboatjs, must give the same values.
  check('re-encoded NMEA 2000 against canboatjs', run(tools, ['marine-decode', '--n2k', '--reencode'], input), 600);
  check('re-encoded synthetic NMEA 2000 against canboatjs',
    run(tools, ['marine-decode', '--n2k', '--reencode'], require('fs').readFileSync(`${__dirname}/n2k-synthetic.raw`)), 1000);
}
