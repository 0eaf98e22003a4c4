// NMEA 0183 values of the real logs against @signalk/nmea0183-signalk, after converting ours
// to Signal K's SI units (radians, m/s, kelvin, metres).
//
// Intended differences (not counted as disagreement):
// - VTG, MWD and MDA carry speed twice (knots and km/h, knots and m/s); Signal K takes the
//   km/h or m/s field, we take the knots field. The two fields are each rounded by the sender, so
//   they are compared within what that rounding allows (0.03 and 0.08 m/s).
// - HDG: Signal K also derives a true heading; we keep only the fields of the sentence. Our
//   sensor heading plus deviation is compared with its magnetic heading.
// - We read depths given in fathoms only (DBT/DBS/DBK), speeds through the water given in km/h
//   only (VHW) and wind speeds in statute miles per hour (MWV unit S); Signal K gives no value,
//   or the number unconverted, for these ("intended: ...").
// - Signal K converts with rounded factors (knots, degrees): values agree to 2e-6 relative.
// - Signal K gives a value of null for empty fields; we leave the value absent.
// - Sentences Signal K does not read (GSA, XDR names without a mapping, ALR) are not
//   compared; GSV is compared by its in-view count only, and only without the signal ID field of
//   newer receivers, whose views Signal K assembles with one satellite fewer.
'use strict';
const Parser = require('@signalk/nmea0183-signalk');
const { readLog, Tally } = require('./common');

const RAD = Math.PI / 180;
const KNOT = 1852 / 3600;

const angle = (v) => (v === undefined ? undefined : v * RAD);
const speed = (v) => (v === undefined ? undefined : v * KNOT);
const wrap = (a) => (a === undefined || a === null ? a : Math.atan2(Math.sin(a), Math.cos(a)));

// Expected Signal K values of one of our records: path → [value, tolerance].
function expected(r, fields, intended) {
  const e = {};
  const put = (path, v, tol = 1e-9) => {
    if (v !== undefined) e[path] = [v, tol];
  };
  const pos = () => r.lat !== undefined && (e['navigation.position'] = [{ latitude: r.lat, longitude: r.lon }, 1e-9]);
  switch (r.sentence) {
    case 'RMC':
      pos();
      put('navigation.courseOverGroundTrue', angle(r.course_true));
      put('navigation.speedOverGround', speed(r.speed_knots));
      put('navigation.magneticVariation', angle(r.magnetic_variation));
      break;
    case 'GGA':
      pos();
      put('navigation.gnss.satellites', r.satellites);
      put('navigation.gnss.horizontalDilution', r.hdop);
      put('navigation.gnss.antennaAltitude', r.altitude);
      put('navigation.gnss.geoidalSeparation', r.geoid_separation);
      break;
    case 'GLL': pos(); break;
    case 'VTG':
      put('navigation.courseOverGroundTrue', angle(r.course_true));
      put('navigation.courseOverGroundMagnetic', angle(r.course_magnetic));
      put('navigation.speedOverGround', speed(r.speed_knots), 0.03);
      break;
    case 'HDT': put('navigation.headingTrue', angle(r.heading)); break;
    case 'HDM': put('navigation.headingMagnetic', angle(r.heading)); break;
    case 'HDG':
      put('navigation.headingMagnetic', angle(r.heading === undefined ? undefined : r.heading + (r.deviation || 0)));
      put('navigation.magneticDeviation', angle(r.deviation));
      put('navigation.magneticVariation', angle(r.variation));
      break;
    case 'DPT':
      put('environment.depth.belowTransducer', r.depth);
      if (r.offset > 0) put('environment.depth.surfaceToTransducer', r.offset);
      if (r.offset < 0) put('environment.depth.transducerToKeel', -r.offset);
      break;
    case 'DBT':
    case 'DBS':
    case 'DBK':
      if (r.depth !== undefined && !fields[0] && !fields[2]) {
        intended('depth in fathoms only');
        break;
      }
      put(`environment.depth.${{ DBT: 'belowTransducer', DBS: 'belowSurface', DBK: 'belowKeel' }[r.sentence]}`, r.depth, 1e-6);
      break;
    case 'MTW': put('environment.water.temperature', r.temperature === undefined ? undefined : r.temperature + 273.15, 1e-6); break;
    case 'MWV':
      if (fields[3] === 'S') {
        intended('wind speed in statute miles per hour');
        r = { ...r, speed: undefined };
      }
      if (r.reference === 'R') {
        put('environment.wind.angleApparent', wrap(angle(r.angle)));
        put('environment.wind.speedApparent', speed(r.speed));
      } else if (r.reference === 'T') {
        put('environment.wind.angleTrueWater', wrap(angle(r.angle)));
        put('environment.wind.speedTrue', speed(r.speed));
      }
      break;
    case 'MWD':
      put('environment.wind.directionTrue', angle(r.direction_true));
      put('environment.wind.directionMagnetic', angle(r.direction_magnetic));
      put('environment.wind.speedTrue', speed(r.speed), 0.08);
      break;
    case 'VHW':
      put('navigation.headingTrue', angle(r.heading_true));
      put('navigation.headingMagnetic', angle(r.heading_magnetic));
      if (r.speed_knots !== undefined && !fields[4]) intended('speed through water in km/h only');
      else put('navigation.speedThroughWater', speed(r.speed_knots));
      break;
    case 'VLW':
      put('navigation.log', r.total === undefined ? undefined : r.total * 1852, 1e-6);
      put('navigation.trip.log', r.trip === undefined ? undefined : r.trip * 1852, 1e-6);
      break;
    case 'ROT': put('navigation.rateOfTurn', r.rate_of_turn === undefined ? undefined : (r.rate_of_turn / 60) * RAD); break;
    case 'RSA': put('steering.rudderAngle', angle(r.starboard)); break;
    case 'RPM':
      if (r.rpm !== undefined) put(`propulsion.${r.source === 'E' ? 'engine' : 'shaft'}_${r.number}.revolutions`, r.rpm / 60);
      break;
    case 'MDA':
      put('environment.outside.pressure', r.pressure === undefined ? undefined : r.pressure * 1e5, 1e-6);
      put('environment.outside.temperature', r.air_temperature === undefined ? undefined : r.air_temperature + 273.15, 1e-6);
      put('environment.water.temperature', r.water_temperature === undefined ? undefined : r.water_temperature + 273.15, 1e-6);
      put('environment.outside.humidity', r.relative_humidity === undefined ? undefined : r.relative_humidity / 100);
      put('environment.outside.dewPointTemperature', r.dew_point === undefined ? undefined : r.dew_point + 273.15, 1e-6);
      put('environment.wind.directionTrue', angle(r.wind_direction_true));
      put('environment.wind.directionMagnetic', angle(r.wind_direction_magnetic));
      put('environment.wind.speedOverGround', speed(r.wind_speed), 0.08);
      break;
    case 'VDR':
      if (r.set_true !== undefined && r.set_magnetic !== undefined && r.drift !== undefined)
        e['environment.current'] = [{ setTrue: angle(r.set_true), setMagnetic: angle(r.set_magnetic), drift: speed(r.drift) }, 1e-9];
      break;
    case 'ZDA':
      if (r.date && r.time) e['navigation.datetime'] = [`${r.date}T${r.time}Z`, 0];
      break;
    case 'GSV': if (r.in_view !== undefined && r.signal_id === undefined) e['gnss.in_view'] = [r.in_view, 0]; break;
    default: break;
  }
  return e;
}

// Our records by input line (as decoded now, or as a regression file holds them) against
// Signal K's reading of each line.
function checkLines(name, ours, minimum) {
  const t = new Tally(name);
  const parser = new Parser();
  for (const [line, records] of ours) {
    const mine = records.find((r) => r.class === 'NMEA');
    if (!mine) continue;
    let delta;
    try {
      delta = parser.parse(line);
    } catch (err) {
      continue;  // sentences Signal K refuses are not compared
    }
    if (!delta) continue;
    const values = {};
    for (const u of delta.updates || []) for (const v of u.values || []) values[v.path] = v.value;
    if (mine.sentence === 'GSV' && values['navigation.gnss.satellitesInView'])
      values['gnss.in_view'] = values['navigation.gnss.satellitesInView'].count;
    const fields = line.replace(/\*..$/, '').split(',').slice(1);
    for (const [path, [v, absTol]] of Object.entries(expected(mine, fields, (what) => t.ok(`intended: ${what}`)))) {
      // Signal K's own unit factors differ from the exact ones in the sixth digit.
      const tol = Math.max(absTol, typeof v === 'number' ? 2e-6 * Math.abs(v) : 0);
      if (!(path in values) || values[path] === null) {
        t.bad(`${mine.sentence} ${path}`, `absent in Signal K for ${line}`);
        continue;
      }
      const ref = values[path];
      const label = `${mine.sentence} ${path}`;
      if (typeof v === 'string') {
        t.same(label, v, ref, line);
      } else if (typeof v === 'object') {
        for (const k of Object.keys(v)) t.num(`${label}.${k}`, v[k], ref[k], Math.max(tol, 2e-6 * Math.abs(v[k])), line);
      } else {
        // Wind angles are compared round the circle (±180° may come either way).
        t.num(label, v, path.includes('angle') ? v - wrap(v - ref) : ref, tol, line);
      }
    }
  }
  t.finish(minimum);
}

// Our records per input line of the real logs and the synthetic sentences (--echo output).
function decodeLines() {
  const logs = ['bundg_zeus_9.nmea', 'haicom-305N.nmea', 'sirfstarv-nmea.nmea', 'ublox-zed-f9p-nmea.nmea'];
  // The real logs, then sentences of the kinds they lack (make_nmea_synthetic.py).
  const text = logs.map((f) => readLog(`nmea0183/${f}`)).join('\n') + '\n' +
    require('fs').readFileSync(`${__dirname}/nmea-synthetic.nmea`, 'utf8');

  // Our records per input line (from --echo output).
  const ours = new Map();
  let current = null;
  for (const l of require('./common').run(require('./common').tools, ['marine-decode', '--echo'], text).split('\n')) {
    if (l.startsWith('> ')) {
      current = l.slice(2);
      if (!ours.has(current)) ours.set(current, []);
    } else if (l.startsWith('{') && current !== null) {
      ours.get(current).push(JSON.parse(l));
    }
  }
  return ours;
}

module.exports = { checkLines };
if (require.main === module) checkLines('NMEA 0183 against Signal K', decodeLines(), 5000);
