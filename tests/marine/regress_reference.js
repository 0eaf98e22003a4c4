// The regression files' expected records (tests/marine/regress/<case>.log.chk, made from our own
// output) checked against the reference decoders reading the same input lines, field by field
// for the fields both decode, with the comparisons (and their intended differences) of
// ais_gpsdecode.js (gpsdecode -j), nmea_signalk.js (@signalk/nmea0183-signalk) and
// n2k_canboat.js (@canboat/canboatjs): a wrong value in a .chk file fails here, whatever
// marine_regression says.
//
// gpsdecode's NMEA 0183 output is no help here: it merges sentences into fixes and reports at
// the end of a cycle that it must first learn, so no report belongs to one sentence. The
// Signal K parser reads each sentence on its own, and is the reference for NMEA 0183.
'use strict';
const fs = require('fs');
const path = require('path');
const { checkRecords: checkAis } = require('./ais_gpsdecode');
const { checkLines: checkNmea } = require('./nmea_signalk');
const { checkRecords: checkN2k } = require('./n2k_canboat');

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
}
