// Compares our predictions with @neaps/tide-predictor, fed the same constituents from the
// embedded station documents, over the year 2026 at a table of stations: reference and
// subordinate, tide and current, east and west coasts, Alaska and Hawaii.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

const root = process.env.NAVORIN_SOURCE_DIR || path.resolve(__dirname, '..', '..');
const tools = process.env.NAVORIN_TOOLS;
const modules = process.env.NODE_PATH || path.join(root, 'tests', 'node', 'node_modules');
if (!tools) throw new Error('NAVORIN_TOOLS is not set');

const FROM = Date.UTC(2026, 0, 1) / 1000;
const TO = Date.UTC(2027, 0, 1) / 1000;
const HEIGHT_TOL = 0.03;     // metres (and knots for current speeds)
const TIDE_TIME_TOL = 300;   // seconds, highs and lows
const CURRENT_TIME_TOL = 600; // seconds, slack and strongest flow

const tideDoc = JSON.parse(fs.readFileSync(path.join(root, 'resources/tides/tide-stations.json'), 'utf8'));
const currentDoc = JSON.parse(fs.readFileSync(path.join(root, 'resources/tides/current-stations.json'), 'utf8'));

function ours(kind, id, step) {
  const args = ['tide-predict', kind, id, String(FROM), String(TO - 1), String(step)];
  const out = execFileSync(tools, args,
    { maxBuffer: 1 << 28, encoding: 'utf8' });
  return JSON.parse(out);
}

const constituentsOf = (names, terms) => terms.map(([i, amplitude, phase]) => ({ name: names[i], amplitude, phase }));

// Pairs each reference event with our nearest event of the same kind.
function matchEvents(label, ref, mine, timeTol, heightTol, failures, checkExtra = true) {
  let worstDt = 0, worstDh = 0, unmatched = 0;
  let j = 0;
  for (const r of ref) {
    while (j + 1 < mine.length && mine[j + 1].t <= r.t) j++;
    let best = null;
    for (let k = Math.max(0, j - 3); k < Math.min(mine.length, j + 4); k++) {
      if (mine[k].kind !== r.kind) continue;
      if (!best || Math.abs(mine[k].t - r.t) < Math.abs(best.t - r.t)) best = mine[k];
    }
    if (!best || Math.abs(best.t - r.t) > timeTol) {
      unmatched++;
      if (unmatched <= 3) failures.push(`${label}: no event near ${r.kind} at ${new Date(r.t * 1000).toISOString()}` +
        (best ? ` (nearest ${((best.t - r.t) / 60).toFixed(1)} min away)` : ''));
      continue;
    }
    worstDt = Math.max(worstDt, Math.abs(best.t - r.t));
    if (heightTol !== null && r.v !== undefined) worstDh = Math.max(worstDh, Math.abs(best.v - r.v));
  }
  if (heightTol !== null && worstDh > heightTol) failures.push(`${label}: event heights differ by ${worstDh.toFixed(4)}`);
  // Our highs and lows that stand out (by more than 5 cm from both neighbours) must be in the
  // reference too; the reference leaves out smaller wiggles. (Not for current strengths:
  // the dips between two peaks of one flood are not in those lists.)
  let extra = 0;
  for (let k = 1; checkExtra && k + 1 < mine.length; k++) {
    const e = mine[k];
    if (e.v === undefined || heightTol === null) continue;
    if (Math.abs(e.v - mine[k - 1].v) < 0.05 || Math.abs(e.v - mine[k + 1].v) < 0.05) continue;
    if (e.t < ref[0].t + 43200 || e.t > ref[ref.length - 1].t - 43200) continue;
    if (!ref.some((r) => r.kind === e.kind && Math.abs(r.t - e.t) <= timeTol)) {
      extra++;
      if (extra <= 3) failures.push(`${label}: ${e.kind} at ${new Date(e.t * 1000).toISOString()} is not in the reference`);
    }
  }
  return { events: ref.length, worstDt, worstDh, unmatched, extra };
}

// Events of a timeline: zero crossings by linear interpolation.
function slacks(timeline) {
  const out = [];
  for (let i = 1; i < timeline.length; i++) {
    const a = timeline[i - 1], b = timeline[i];
    if ((a.level < 0) !== (b.level < 0)) {
      const t = a.t + (b.t - a.t) * (0 - a.level) / (b.level - a.level);
      out.push({ t, kind: b.level < 0 ? 'slack_ebb' : 'slack_flood', v: 0 });
    }
  }
  return out;
}

function timelineOf(predictor, step, from = FROM, to = TO) {
  return predictor.getTimelinePrediction({ start: new Date(from * 1000), end: new Date(to * 1000), timeFidelity: step })
    .map((p) => ({ t: p.time.getTime() / 1000, level: p.level }));
}

function extremesOf(predictor, offsets) {
  return predictor.getExtremesPrediction({ start: new Date(FROM * 1000), end: new Date(TO * 1000), offsets })
    .map((e) => ({ t: e.time.getTime() / 1000, v: e.level, high: e.high }));
}

// One station of each kind per region, picked from the documents so that the table follows them.
const regions = {
  east: (s) => s.lon > -82 && s.lon < -60 && s.lat > 24,
  west: (s) => s.lon > -126 && s.lon < -117 && s.lat > 32 && s.lat < 49,
  alaska: (s) => s.lat > 54 && s.lon < -130,
  hawaii: (s) => s.lat > 18 && s.lat < 23 && s.lon < -154 && s.lon > -161,
};
function pick(list, extra) {
  const chosen = [];
  for (const [region, inside] of Object.entries(regions)) {
    const s = list.find((x) => inside(x) && extra(x));
    if (s) chosen.push([region, s]);
  }
  return chosen;
}

async function main() {
  const failures = [];
  const neaps = await import(path.join(modules, '@neaps', 'tide-predictor', 'dist', 'index.js'));
  // Node factors held for the whole year at its middle (2026-07-02 12:00 UTC), as NOAA applies
  // them; the predictor's own default refreshes them daily, which moves events by a few
  // minutes near the ends of a year. Its default (IHO) formulas are kept: they agree with
  // Schureman's for the main constituents.
  const midAstro = neaps.astro(new Date(Date.UTC(2026, 6, 2, 12)));
  const models = {};
  for (const [name, m] of Object.entries(neaps.constituents)) {
    models[name] = { name: m.name, speed: m.speed, value: (a) => m.value(a),
      correction: (_a, fundamentals) => m.correction(midAstro, fundamentals) };
  }
  const predictor = (names, terms, offset) => neaps.createTidePredictor(constituentsOf(names, terms),
    { offset, constituentModels: models });

  // Constituents that the reference writes in another convention (another V, u or speed)
  // are settled against xtide-data's harmonics file (NOAA's arguments and factors, read with
  // libtcd): when ours agree with it, the reference takes xtide-data's V0 + u, f and speed for
  // them, so that every constituent a station has is compared. V0 + u and f are measured from
  // a one-term prediction at the start of 2026 against our own.
  const xtideTool = process.env.NAVORIN_XTIDE_TOOL;
  if (!xtideTool) {
    // Only a partial build lacks it (the full build requires libtcd-dev): reported skipped.
    console.log('SKIPPED: the xtide-data reader was not built (libtcd-dev is missing)');
    process.exit(77);
  }
  const xtide = JSON.parse(execFileSync(xtideTool, ['--year', '2026'], { encoding: 'utf8' }));
  const astro = JSON.parse(execFileSync(tools, ['tide-predict', 'astro', '2026', '2026'], { encoding: 'utf8' }));
  const angle = (a, b) => Math.abs(((a - b) % 360 + 540) % 360 - 180);
  const settled = [];
  for (const [name, [[, arg, f]]] of Object.entries(astro)) {
    const speed = neaps.constituents[name].speed;  // degrees per hour
    // Fit f·cos(arg + speed·t) to a day of the one-term prediction from the start of 2026.
    const p = predictor([name], [[0, 1, 0]], 0);
    const tl = timelineOf(p, 600, FROM, FROM + 86400);
    let sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (const { t, level } of tl) {
      const w = speed * (t - FROM) / 3600 * Math.PI / 180;
      const ca = Math.cos(w), cb = -Math.sin(w);
      sa += level * ca; sb += level * cb; saa += ca * ca; sbb += cb * cb; sab += ca * cb;
    }
    const det = saa * sbb - sab * sab;
    const x = (sa * sbb - sb * sab) / det, y = (sb * saa - sa * sab) / det;  // f·cos(arg), f·sin(arg)
    const theirArg = ((Math.atan2(y, x) * 180 / Math.PI) % 360 + 360) % 360;
    const theirF = speed > 0 ? Math.hypot(x, y) : Math.abs(tl[0].level);
    const x2 = xtide[name];
    const sameSpeed = x2 && Math.abs(speed - x2.speed) < 1e-5;
    if (!(speed > 0 && angle(theirArg, arg) > 0.5) && Math.abs(theirF - f) <= 0.01 && sameSpeed) continue;
    // Another convention: ours must be xtide-data's, and the reference then uses it.
    if (!x2) {
      failures.push(`${name}: the reference differs from ours and xtide-data has no ${name} to settle it`);
      continue;
    }
    if (angle(arg, x2.arg) > 0.6 || Math.abs(f - x2.f) > 0.005) {
      failures.push(`${name}: ours (V0 + u ${arg.toFixed(2)}°, f ${f.toFixed(4)}) is not xtide-data's ` +
        `(${x2.arg.toFixed(2)}°, ${x2.f.toFixed(4)})`);
      continue;
    }
    // All predictions here start at the beginning of 2026: V0 + u there, f for the year.
    models[name] = { name, speed: x2.speed, value: () => x2.arg, correction: () => ({ f: x2.f, u: 0 }) };
    settled.push(name);
    console.log(`${name}: the reference's V0 + u ${theirArg.toFixed(2)}°, f ${theirF.toFixed(4)}, speed ` +
      `${speed.toFixed(7)}°/h; ours and xtide-data's ${arg.toFixed(2)}° / ${x2.arg.toFixed(2)}°, f ${f.toFixed(4)} / ` +
      `${x2.f.toFixed(4)}, speed ${x2.speed.toFixed(7)}°/h: compared in xtide-data's convention`);
  }
  const rows = [];
  const harmonicById = new Map(tideDoc.harmonic.map((s) => [s.id, s]));

  // Tide reference stations: heights every 10 minutes and the highs and lows.
  for (const [region, s] of pick(tideDoc.harmonic, (x) => x.c.length >= 20)) {
    const p = predictor(tideDoc.constituents, s.c, s.msl);
    const mine = ours('tide', s.id, 600);
    const ref = timelineOf(p, 600);
    let worst = 0;
    const n = Math.min(ref.length, mine.heights.length);
    if (Math.abs(ref.length - mine.heights.length) > 1) failures.push(`${s.id}: ${mine.heights.length} heights against ${ref.length}`);
    for (let i = 0; i < n; i++) {
      if (Math.abs(ref[i].t - mine.heights[i][0]) > 0.5) { failures.push(`${s.id}: times out of step`); break; }
      worst = Math.max(worst, Math.abs(ref[i].level - mine.heights[i][1]));
    }
    if (worst > HEIGHT_TOL) failures.push(`tide ${s.id} (${region}): heights differ by up to ${worst.toFixed(4)} m`);
    const m = matchEvents(`tide ${s.id}`, extremesOf(p).map((e) => ({ ...e, kind: e.high ? 'high' : 'low' })),
      mine.events.map(([t, v, high]) => ({ t, v, kind: high ? 'high' : 'low' })), TIDE_TIME_TOL, HEIGHT_TOL, failures);
    rows.push(`tide harmonic ${region} ${s.id} ${s.name}: heights ${worst.toFixed(4)} m, ${m.events} highs/lows, ` +
      `worst ${(m.worstDt / 60).toFixed(2)} min, ${m.worstDh.toFixed(4)} m`);
  }

  // Tide subordinate stations: their highs and lows from the reference's with the offsets.
  for (const [region, s] of pick(tideDoc.subordinate, (x) => harmonicById.has(x.ref))) {
    const r = harmonicById.get(s.ref);
    const p = predictor(tideDoc.constituents, r.c, r.msl);
    const offsets = { height: { high: s.hh, low: s.hl, type: s.rule === 'F' ? 'fixed' : 'ratio' },
      time: { high: s.th, low: s.tl } };
    const ref = extremesOf(p, offsets).filter((e) => e.t >= FROM + 86400 && e.t <= TO - 86400);
    const mine = ours('tide', s.id, 600);
    // Between the events the two interpolate differently (a cosine between corrected highs and
    // lows here, the reference's own curve mapped onto them there), so the curve is measured
    // against the range and reported, not held to the height tolerance.
    const curve = p.getTimelinePrediction({ start: new Date(FROM * 1000), end: new Date(TO * 1000), timeFidelity: 600,
      offsets }).map((x) => ({ t: x.time.getTime() / 1000, level: x.level }));
    let curveWorst = 0, lo = Infinity, hi = -Infinity;
    const mineAt = new Map(mine.heights.map(([t, h]) => [t, h]));
    for (const c of curve) {
      if (c.t < FROM + 86400 || c.t > TO - 86400 || !mineAt.has(c.t) || mineAt.get(c.t) === null) continue;
      curveWorst = Math.max(curveWorst, Math.abs(mineAt.get(c.t) - c.level));
      lo = Math.min(lo, c.level); hi = Math.max(hi, c.level);
    }
    const m = matchEvents(`tide ${s.id}`, ref.map((e) => ({ ...e, kind: e.high ? 'high' : 'low' })),
      mine.events.map(([t, v, high]) => ({ t, v, kind: high ? 'high' : 'low' })), TIDE_TIME_TOL, HEIGHT_TOL, failures);
    rows.push(`tide subordinate ${region} ${s.id} ${s.name} (ref ${s.ref}, rule ${s.rule}): ${m.events} highs/lows, ` +
      `worst ${(m.worstDt / 60).toFixed(2)} min, ${m.worstDh.toFixed(4)} m; curve between events within ` +
      `${curveWorst.toFixed(3)} m of a ${(hi - lo).toFixed(2)} m range`);
  }

  // Current stations: speeds, slack water and the strongest flood and ebb.
  const profiles = currentDoc.profiles;
  const curEvents = (p) => {
    const tl = timelineOf(p, 120);  // slack by linear interpolation between 2-minute samples
    const strengths = extremesOf(p).filter((e) => (e.high && e.v > 0) || (!e.high && e.v < 0))
      .map((e) => ({ t: e.t, v: e.v, kind: e.high ? 'max_flood' : 'max_ebb' }));
    return { tl, slacks: slacks(tl), strengths };
  };
  const mineSplit = (mine) => ({
    slacks: mine.events.filter((e) => e[2].startsWith('slack')).map(([t, v, kind]) => ({ t, v, kind })),
    strengths: mine.events.filter((e) => e[2].startsWith('max')).map(([t, v, kind]) => ({ t, v, kind })),
  });
  for (const [region, s] of pick(currentDoc.stations, (x) => x.kind === 'h' && profiles[x.p].c.length >= 15)) {
    const prof = profiles[s.p];
    const p = predictor(currentDoc.constituents, prof.c, prof.mean);
    const ref = curEvents(p);
    const mine = ours('current', s.id, 600);
    let worst = 0;
    const byTime = new Map(ref.tl.map((x) => [x.t, x.level]));
    for (const [t, v] of mine.speeds) if (byTime.has(t)) worst = Math.max(worst, Math.abs(byTime.get(t) - v));
    if (worst > HEIGHT_TOL) failures.push(`current ${s.id}: speeds differ by up to ${worst.toFixed(4)} kn`);
    const ms = mineSplit(mine);
    const a = matchEvents(`current ${s.id} slack`, ref.slacks, ms.slacks, CURRENT_TIME_TOL, null, failures);
    const b = matchEvents(`current ${s.id} strength`, ref.strengths, ms.strengths, CURRENT_TIME_TOL, HEIGHT_TOL, failures,
      false);
    rows.push(`current harmonic ${region} ${s.id} ${s.name}: speeds ${worst.toFixed(4)} kn, ${a.events} slacks ` +
      `worst ${(a.worstDt / 60).toFixed(2)} min, ${b.events} strengths worst ${(b.worstDt / 60).toFixed(2)} min ` +
      `${b.worstDh.toFixed(4)} kn`);
  }
  for (const [region, s] of pick(currentDoc.stations, (x) => x.kind === 's' && x.t.some((v) => v !== 0))) {
    const prof = profiles[s.ref];
    const p = predictor(currentDoc.constituents, prof.c, prof.mean);
    const ref = curEvents(p);
    const shift = { slack_flood: s.t[0], max_flood: s.t[1], slack_ebb: s.t[2], max_ebb: s.t[3] };
    const ratio = { max_flood: s.a[0], max_ebb: s.a[1] };
    const moved = (list) => list.map((e) => ({ ...e, t: e.t + shift[e.kind] * 60, v: e.v * (ratio[e.kind] || 0) }))
      .filter((e) => e.t >= FROM + 86400 && e.t <= TO - 86400).sort((x, y) => x.t - y.t);
    const mine = ours('current', s.id, 3600);
    const ms = mineSplit(mine);
    const a = matchEvents(`current ${s.id} slack`, moved(ref.slacks), ms.slacks, CURRENT_TIME_TOL, null, failures);
    const b = matchEvents(`current ${s.id} strength`, moved(ref.strengths), ms.strengths, CURRENT_TIME_TOL, HEIGHT_TOL,
      failures, false);
    rows.push(`current subordinate ${region} ${s.id} ${s.name}: ${a.events} slacks worst ${(a.worstDt / 60).toFixed(2)} ` +
      `min, ${b.events} strengths worst ${(b.worstDt / 60).toFixed(2)} min ${b.worstDh.toFixed(4)} kn`);
  }

  for (const r of rows) console.log(r);
  if (rows.length < 14) failures.push(`only ${rows.length} stations were compared`);
  if (failures.length) {
    console.error(failures.join('\n'));
    process.exit(1);
  }
  console.log('all predictions agree with @neaps/tide-predictor');
}

main().catch((e) => { console.error(e); process.exit(1); });
