// Shared helpers of the marine comparison tests: run navorin-tools and reference programs with
// an argument vector (never a shell), read the real logs, and keep a tally of comparisons.
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const shared = process.env.NAVORIN_SHARED_DATA || path.join(__dirname, '../data');
const tools = process.env.NAVORIN_TOOLS || path.join(process.env.NAVORIN_BUILD_DIR || 'build', 'tools/navorin-tools');

function run(program, args, input) {
  const r = spawnSync(program, args, { input, maxBuffer: 1 << 28, env: { ...process.env, LC_ALL: 'C' } });
  if (r.error) throw r.error;
  if (r.status !== 0) throw new Error(`${program} ${args.join(' ')} exited ${r.status}: ${r.stderr}`);
  return r.stdout.toString();
}

function jsonLines(text) {
  return text.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
}

function decode(input, args = []) {
  return jsonLines(run(tools, ['marine-decode', ...args], input));
}

function readLog(rel) {
  return fs.readFileSync(path.join(shared, rel), 'utf8');
}

// Counts agreements and collects disagreements by field; prints a summary and sets the exit code.
class Tally {
  constructor(name) {
    this.name = name;
    this.agree = {};
    this.differ = {};
    this.examples = [];
  }
  ok(field) {
    this.agree[field] = (this.agree[field] || 0) + 1;
  }
  bad(field, detail) {
    this.differ[field] = (this.differ[field] || 0) + 1;
    if (this.examples.length < 25) this.examples.push(`${field}: ${detail}`);
  }
  // Numbers within tol agree; absent agrees with absent.
  num(field, ours, ref, tol, context) {
    const a = ours === undefined || ours === null, b = ref === undefined || ref === null;
    if (a && b) return;
    if (a !== b || Math.abs(ours - ref) > tol) this.bad(field, `ours ${ours}, reference ${ref} (${context})`);
    else this.ok(field);
  }
  same(field, ours, ref, context) {
    if (ours === undefined && ref === undefined) return;
    if (ours !== ref) this.bad(field, `ours ${JSON.stringify(ours)}, reference ${JSON.stringify(ref)} (${context})`);
    else this.ok(field);
  }
  finish(minimum) {
    const total = Object.values(this.agree).reduce((a, b) => a + b, 0);
    console.log(`${this.name}: ${total} values agree`);
    for (const [f, n] of Object.entries(this.agree).sort()) console.log(`  ${f}: ${n}`);
    let failed = false;
    if (Object.keys(this.differ).length) {
      failed = true;
      console.log('DIFFERENCES:');
      for (const [f, n] of Object.entries(this.differ)) console.log(`  ${f}: ${n}`);
      for (const e of this.examples) console.log(`  e.g. ${e}`);
    }
    if (total < minimum) {
      failed = true;
      console.log(`too few comparisons: ${total} < ${minimum}`);
    }
    if (failed) process.exitCode = 1;
  }
}

module.exports = { run, decode, readLog, jsonLines, Tally, shared, tools };
