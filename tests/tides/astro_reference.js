// Checks the 37 constituents' equilibrium arguments (V0 + u at the start of each year) and
// node factors (f at the middle of each year) against the harmonics file of xtide-data,
// dumped to text with restore_tide_db (tcd-utils), for the years 1970 to 2060.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const tools = process.env.NAVORIN_TOOLS;
if (!tools) throw new Error('NAVORIN_TOOLS is not set');
const FIRST = 1970, LAST = 2060;
const ARG_TOL = 0.3;   // degrees (xtide's table has two decimals)
// M1's nodal angle swings fast with the perigee, so its published values round coarser.
const ARG_TOL_OF = { M1: 0.6 };
const F_TOL = 0.005;

function harmonicsFile() {
  const list = execFileSync('dpkg', ['-L', 'xtide-data'], { encoding: 'utf8' }).split('\n');
  const tcd = list.find((f) => f.endsWith('.tcd'));
  if (!tcd) throw new Error('xtide-data holds no .tcd file');
  return tcd;
}

// The two per-year tables of the dumped text: name -> values from the starting year.
function readTables(text) {
  const lines = text.split('\n');
  let i = 0;
  const next = () => {
    while (i < lines.length && (lines[i].startsWith('#') || lines[i].trim() === '')) i++;
    return lines[i++];
  };
  const count = parseInt(next(), 10);
  const names = [];
  for (let k = 0; k < count; k++) names.push(next().trim().split(/\s+/)[0]);
  const startYear = parseInt(next(), 10);
  const table = () => {
    const years = parseInt(next(), 10);
    const out = new Map();
    for (const name of names) {
      const label = next().trim();
      if (label !== name) throw new Error(`expected ${name}, found ${label}`);
      const values = [];
      while (values.length < years) values.push(...next().trim().split(/\s+/).map(Number));
      out.set(name, values);
    }
    if (next().trim() !== '*END*') throw new Error('table without *END*');
    return out;
  };
  const args = table();
  const factors = table();
  return { startYear, args, factors };
}

// Names where xtide spells a constituent differently.
const XTIDE_NAME = { LAM2: 'LDA2', RHO: 'RHO1' };

function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'navorin-xtide-'));
  try {
    const base = path.join(dir, 'harmonics');
    execFileSync('restore_tide_db', [harmonicsFile(), base], { stdio: ['ignore', 'ignore', 'inherit'] });
    const xt = readTables(fs.readFileSync(base + '.txt', 'latin1'));
    const ours = JSON.parse(execFileSync(tools, ['tide-predict', 'astro', String(FIRST), String(LAST)], { encoding: 'utf8' }));
    const failures = [];
    const summary = [];
    for (const [name, rows] of Object.entries(ours)) {
      const xname = XTIDE_NAME[name] || name;
      const args = xt.args.get(xname), factors = xt.factors.get(xname);
      if (!args || !factors) { failures.push(`${name}: not in the xtide harmonics file`); continue; }
      let worstArg = 0, worstF = 0;
      for (const [year, arg, f] of rows) {
        const k = year - xt.startYear;
        const d = Math.abs(((arg - args[k]) % 360 + 540) % 360 - 180);
        worstArg = Math.max(worstArg, d);
        worstF = Math.max(worstF, Math.abs(f - factors[k]));
      }
      summary.push(`${name.padEnd(5)} V0+u within ${worstArg.toFixed(3)}°, f within ${worstF.toFixed(4)}`);
      if (worstArg > (ARG_TOL_OF[name] || ARG_TOL)) failures.push(`${name}: equilibrium argument differs from xtide by up to ${worstArg.toFixed(2)}°`);
      if (worstF > F_TOL) failures.push(`${name}: node factor differs from xtide by up to ${worstF.toFixed(4)}`);
    }
    console.log(summary.join('\n'));
    if (failures.length) {
      console.error(failures.join('\n'));
      process.exit(1);
    }
    console.log(`all ${Object.keys(ours).length} constituents agree with xtide-data, ${FIRST} to ${LAST}`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

main();
