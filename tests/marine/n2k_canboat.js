// NMEA 2000 values of a real gateway capture against @canboat/canboatjs reading the same RAW
// lines, and our encoder's gateway lines read back by canboatjs.
//
// Intended differences (not counted as disagreement):
// - canboatjs gives percentages (state of charge and health, humidity, engine load, tank
//   level) in percent; we keep ratios. Times remaining come as "hh:mm:ss" texts, system dates
//   as "yyyy.mm.dd" and times of day as "hh:mm:ss[.ffff]": converted before comparing.
// - Code fields come as texts from canboat's tables; they are compared through a small table of
//   the texts met in this capture (references, temperature and humidity sources, GNSS method).
// - canboatjs leaves out fields at their not-available codes, as we do; a field one side has
//   and the other not is a disagreement.
// - AIS: canboatjs gives the raw rate of turn in rad/s and heading/course in radians; we give
//   the AIS record (degrees, rate-of-turn indicator), converted here before comparing.
'use strict';
const { FromPgn } = require('@canboat/canboatjs');
const { run, decode, readLog, Tally, tools } = require('./common');

const input = readLog('nmea2000/ydwg-raw-merrimac-2020.raw');

const REF = { True: 'true', Magnetic: 'magnetic' };
const WIND = { 'True (ground referenced to North)': 0, 'Magnetic (ground referenced to North)': 1, Apparent: 2,
  'True (boat referenced)': 3, 'True (water referenced)': 4 };
const TEMP_SOURCE = { 'Sea Temperature': 0, 'Outside Temperature': 1, 'Inside Temperature': 2,
  'Engine Room Temperature': 3, 'Main Cabin Temperature': 4 };
const HUMIDITY_SOURCE = { Inside: 0, Outside: 1 };
const METHOD = { 'no GNSS': 0, 'GNSS fix': 1, 'DGNSS fix': 2, 'Precise GNSS': 3, 'RTK Fixed Integer': 4,
  'RTK float': 5, 'Estimated (DR) mode': 6, 'Manual Input': 7, 'Simulate mode': 8 };
const DC_TYPE = { Battery: 0, Alternator: 1, Convertor: 2, 'Solar Cell': 3, 'Wind Generator': 4 };

const pct = (v) => v / 100;
const hms = (t) => t.split(':').reduce((a, p) => a * 60 + Number(p), 0);
const days = (d) => Date.UTC(...d.split('.').map(Number).map((v, i) => (i === 1 ? v - 1 : v))) / 86400000;
const code = (table) => (v) => (typeof v === 'number' ? v : table[v]);

// Our field: [canboat field, conversion of canboat's value, tolerance]
const MAP = {
  126992: { date: ['date', days, 0], time: ['time', hms, 1e-4] },
  127245: { position: ['position', null, 1e-4], instance: ['instance', null, 0] },
  127250: { heading: ['heading'], deviation: ['deviation'], variation: ['variation'], reference: ['reference', (v) => REF[v]] },
  127251: { rate: ['rate', null, 1e-7] },
  127257: { yaw: ['yaw'], pitch: ['pitch'], roll: ['roll'] },
  127258: { variation: ['variation'] },
  127488: { speed: ['speed', (v) => v / 60, 0.005], boost_pressure: ['boostPressure', null, 1], tilt_trim: ['tiltTrim', pct] },
  127505: { level: ['level', pct, 1e-6], capacity: ['capacity', (v) => v / 1000, 1e-6] },
  127506: { state_of_charge: ['stateOfCharge', pct], state_of_health: ['stateOfHealth', pct],
    time_remaining: ['timeRemaining', hms, 1], ripple_voltage: ['rippleVoltage', null, 1e-3],
    capacity: ['capacity', null, 1], instance: ['instance', null, 0], dc_type: ['dcType', code(DC_TYPE), 0] },
  127508: { voltage: ['voltage'], current: ['current', null, 0.05], temperature: ['temperature'], instance: ['instance', null, 0] },
  128259: { speed_water: ['speedWaterReferenced'], speed_ground: ['speedGroundReferenced'] },
  128267: { depth: ['depth'], offset: ['offset', null, 1e-3] },
  128275: { log: ['log', null, 1], trip_log: ['tripLog', null, 1] },
  129025: { position: [['latitude', 'longitude'], null, 1e-7] },
  129026: { cog: ['cog'], sog: ['sog'], reference: ['cogReference', (v) => REF[v]] },
  129029: { position: [['latitude', 'longitude'], null, 1e-9], altitude: ['altitude', null, 1e-6], hdop: ['hdop'],
    method: ['method', code(METHOD), 0], satellites: ['numberOfSvs', null, 0] },
  129283: { xte: ['xte'] },
  129284: { distance: ['distanceToWaypoint'], bearing: ['bearingPositionToDestinationWaypoint'],
    destination: [['destinationLatitude', 'destinationLongitude'], null, 1e-7],
    closing_velocity: ['waypointClosingVelocity'], reference: ['bearingReference', (v) => REF[v]] },
  129539: { hdop: ['hdop'] },
  130306: { speed: ['windSpeed'], angle: ['windAngle'], reference: ['reference', code(WIND), 0] },
  130310: { water_temperature: ['waterTemperature'], air_temperature: ['outsideAmbientAirTemperature'],
    pressure: ['atmosphericPressure', null, 1] },
  130311: { temperature_source: ['temperatureSource', code(TEMP_SOURCE), 0],
    humidity_source: ['humiditySource', code(HUMIDITY_SOURCE), 0], temperature: ['temperature'],
    humidity: ['humidity', pct, 1e-6], pressure: ['atmosphericPressure', null, 1] },
  130312: { instance: ['instance', null, 0], source: ['source', code(TEMP_SOURCE), 0], actual: ['actualTemperature'],
    set: ['setTemperature'] },
  130314: { pressure: ['pressure', null, 0.1], instance: ['instance', null, 0] },
  130577: { cog: ['cog'], sog: ['sog'], heading: ['heading'], stw: ['speedThroughWater'], set: ['set'], drift: ['drift'] },
};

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
  const t = new Tally(name);
  const ours = decode(text, ['--n2k']).filter((r) => r.class === 'N2K');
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
        t.num(`${label}.lat`, pos && pos[0], f[ref[0]], tol, ctx);
        t.num(`${label}.lon`, pos && pos[1], f[ref[1]], tol, ctx);
        continue;
      }
      let v = f[ref];
      if (v !== undefined && conv) v = conv(v);
      if (typeof o[field] === 'string' || typeof v === 'string') t.same(label, o[field], v, ctx);
      else t.num(label, o[field], v, tol === undefined ? 1e-4 : tol, ctx);
    }
  }
  t.finish(minimum);
}

check('NMEA 2000 against canboatjs', input, 600);
// Our PGN encoder and fast-packet splitter, read back by canboatjs, must give the same values.
check('re-encoded NMEA 2000 against canboatjs', run(tools, ['marine-decode', '--n2k', '--reencode'], input), 600);
