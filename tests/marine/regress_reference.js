// The regression files' expected records (tests/marine/regress/<case>.log.chk, made from our own
// output) checked against the reference decoders reading the same input lines, field by field
// for the fields both decode, with the comparisons (and their intended differences) of
// ais_gpsdecode.js (gpsdecode -j), nmea_signalk.js (@signalk/nmea0183-signalk) and
// n2k_canboat.js (@canboat/canboatjs): a wrong value in a .chk file fails here, whatever
// marine_regression says.
//
// gpsdecode merges NMEA 0183 sentences into fixes and reports at the end of a cycle that it must
// first learn, so most of its reports belong to no one sentence: the Signal K parser, which
// reads each sentence on its own, is the reference for NMEA 0183 sentences. The satellites in
// view are the exception: gpsdecode's sky reports list every satellite of a GSV group with its
// elevation, azimuth and signal strength, so each satellite of our GSV records must be found
// there with the same three values.
'use strict';
const fs = require('fs');
const path = require('path');
const { checkRecords: checkAis } = require('./ais_gpsdecode');
const { checkLines: checkNmea } = require('./nmea_signalk');
const { checkRecords: checkN2k } = require('./n2k_canboat');
const { run, Tally } = require('./common');

// Every satellite of our GSV records against gpsdecode's sky reports of the same sentences.
function checkGsv(name, records, sentences, minimum) {
  const t = new Tally(name);
  const sky = run('gpsdecode', ['-j'], sentences.join('\n') + '\n').split('\n').filter((l) => l.startsWith('{'))
    .map((l) => JSON.parse(l)).filter((r) => r.class === 'SKY').flatMap((r) => r.satellites || []);
  for (const r of records) {
    if (r.class !== 'NMEA' || r.sentence !== 'GSV') continue;
    for (const sat of r.satellites || []) {
      const ctx = `${r.talker}GSV satellite ${sat.id}`;
      // gpsd numbers satellites of other systems from 65 and 301 up: their own number is svid.
      const same = sky.filter((g) => g.PRN === sat.id || g.svid === sat.id);
      const snr = (g) => (g.ss === 0 ? undefined : g.ss);
      const match = same.find((g) => g.el === sat.elevation && g.az === sat.azimuth && snr(g) === sat.snr);
      if (match) {
        for (const f of ['elevation', 'azimuth', 'snr']) if (sat[f] !== undefined) t.ok(`GSV ${f}`);
      } else {
        const seen = same.map((g) => `${g.el}/${g.az}/${snr(g)}`).join(', ');
        t.bad('GSV satellite', `ours ${sat.elevation}/${sat.azimuth}/${sat.snr}, gpsdecode ${seen || 'none'} (${ctx})`);
      }
    }
  }
  t.finish(minimum);
}

const dir = process.argv[2] || path.join(__dirname, 'regress');

// A .chk file: each input line ("> " and the line) followed by its records.
function readChk(file) {
  const lines = new Map();
  const records = [];
  const inputs = [];
  let current = null;
  for (const l of fs.readFileSync(file, 'utf8').split('\n')) {
    if (l.startsWith('> ')) {
      current = l.slice(2);
      inputs.push(current);
      if (!lines.has(current)) lines.set(current, []);
    } else if (l.startsWith('{') && current !== null) {
      const r = JSON.parse(l);
      lines.get(current).push(r);
      records.push(r);
    }
  }
  return { lines, records, inputs };
}

// The least number of values each file must have compared, so that no file (and no reference)
// drops out of the check unseen; a new file must be added here.
const MINIMUM = {
  'ais-aton-extension-after-padding': 12,
  'ais-fragments': 11,
  'ais-types': 251,
  // Refused lines only: there is no decoded value to compare.
  errors: 0,
  'n2k-course-full-turn': 7,
  'n2k-merrimac': 150,
  'nmea-gnss': 77,
  // GSV with the signal ID field, which Signal K assembles with one satellite fewer (see
  // nmea_signalk.js): not compared.
  'nmea-gsv-signal-id': 0,
  'nmea-instruments': 64,
};

// The same for the satellites in view of the files that hold GSV sentences.
const GSV_MINIMUM = { 'nmea-gnss': 58, 'nmea-gsv-signal-id': 42, 'nmea-instruments': 36 };

const files = fs.readdirSync(dir).filter((f) => f.endsWith('.log.chk')).sort();
if (!files.length) throw new Error(`no .chk files in ${dir}`);
for (const f of files) {
  const { lines, records, inputs } = readChk(path.join(dir, f));
  const name = f.replace(/\.log\.chk$/, '');
  if (!(name in MINIMUM)) {
    console.log(`${f}: not in this check's table of files; add it with the number of values it compares`);
    process.exitCode = 1;
    continue;
  }
  const min = MINIMUM[name];
  if (name.startsWith('n2k-')) {
    checkN2k(`${name} against canboatjs`, records, inputs.join('\n') + '\n', min);
    continue;
  }
  const ais = inputs.filter((l) => /^!..VD[MO],/.test(l));
  if (ais.length) checkAis(`${name} AIS against gpsdecode`, records, ais.join('\n') + '\n', min, undefined, true);
  if (inputs.some((l) => l.startsWith('$')))
    checkNmea(`${name} NMEA 0183 against Signal K`, new Map([...lines].filter(([l]) => l.startsWith('$'))), min);
  if (records.some((r) => r.sentence === 'GSV') || name in GSV_MINIMUM)
    checkGsv(`${name} satellites in view against gpsdecode`, records, inputs.filter((l) => l.startsWith('$')),
      GSV_MINIMUM[name] || 1);
}
