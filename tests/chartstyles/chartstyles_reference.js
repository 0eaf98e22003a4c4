// Every style the front end prepares (a compiled chart set, the blank world style, the street-map
// test style), each in day, dusk and night: the reference style package's gl-style-validate
// must find nothing wrong, and our renderer (navorin-tools render) must draw a picture that
// shows the style's own colours for that palette, darker at dusk and darker still at night.
//   node chartstyles_reference.js DATA CHARTS CHARTSET
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, spawn, spawnSync } = require('child_process');
const styleLib = require('@maplibre/maplibre-gl-style-spec');

const [data, charts, chartset] = process.argv.slice(2);
const tools = process.env.NAVORIN_TOOLS;
const helper = process.env.NAVORIN_CHARTSTYLES_PREPARE;
const bin = path.join(process.env.NODE_PATH, '.bin', 'gl-style-validate');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'navorin-chartstyles-'));
const runtime = path.join(work, 'runtime');
fs.mkdirSync(runtime, { mode: 0o700 });
// The prepared files go into a runtime folder of this run's own.
const env = { ...process.env, XDG_RUNTIME_DIR: runtime };
let failures = 0;

function check(name, fn) {
  try {
    fn();
    console.log(`ok ${name}`);
  } catch (e) {
    failures++;
    console.error(`FAIL ${name}: ${e.message}`);
  }
}

const prepared = JSON.parse(execFileSync(helper, ['prepare', data, charts, chartset], { env, encoding: 'utf8' }));
assert.strictEqual(prepared.length, 9);

const chartBounds = JSON.parse(fs.readFileSync(path.join(charts, `${chartset}.style.json`), 'utf8')).metadata['navorin:bounds'];
// Where each kind is looked at, and the layers whose colours the picture must show.
const views = {
  blank: { center: '20,0', zoom: '1.2', layers: [['world-sea', 'background-color'], ['world-land', 'fill-color']] },
  street: { center: '47.6,-124', zoom: '4.5', layers: [['background', 'background-color'], ['water', 'fill-color']] },
  chart: {
    center: `${(chartBounds[1] + chartBounds[3]) / 2},${(chartBounds[0] + chartBounds[2]) / 2}`,
    zoom: '10',
    layers: [['lndare', 'fill-color']],
  },
};

const luma = {};
for (const p of prepared) {
  const name = `${p.kind} ${p.palette}`;
  const style = JSON.parse(fs.readFileSync(p.path, 'utf8'));
  check(`gl-style-validate ${name}`, () => {
    const r = spawnSync(process.execPath, [bin, p.path], { encoding: 'utf8' });
    assert.strictEqual(r.status, 0, r.stdout + r.stderr);
    assert.strictEqual((r.stdout + r.stderr).trim(), '');
    assert.deepStrictEqual(styleLib.validateStyleMin(style).map(String), []);
  });
  check(`palette ${name}`, () => {
    const sprite = style.sprite || '';
    if (p.kind === 'chart') assert.ok(sprite.endsWith(`-sprite-${p.palette}`), sprite);
    else assert.strictEqual(sprite, '');
    if (p.palette !== 'day') assert.ok(p.path.endsWith(`-${p.palette}.json`), p.path);
  });
  check(`render ${name}`, () => {
    const view = views[p.kind];
    const picture = path.join(work, `${p.kind}-${p.palette}.png`);
    const r = spawnSync(tools, ['render', p.path, '--folder', data, '--folder', charts, '--center', view.center, '--zoom', view.zoom, '--size', '480x320',
      '--out', picture], { env, encoding: 'utf8' });
    assert.strictEqual(r.status, 0, r.stderr);
    // The renderer does not know raster-fade-duration (it has no fading to switch off); any other
    // warning is a fault.
    const warnings = r.stderr.split('\n').filter((l) => l.trim() && !/paint\.raster-fade-duration: unknown property$/.test(l));
    assert.deepStrictEqual(warnings, [], 'renderer warnings');
    const layerColour = (id, member) => {
      const layer = style.layers.find((l) => l.id === id);
      assert.ok(layer, `no layer ${id}`);
      const c = layer.paint[member];
      assert.match(c, /^#[0-9a-f]{6}$/, `${id} ${member}`);
      return c;
    };
    const colours = view.layers.map(([id, member]) => layerColour(id, member));
    const stats = JSON.parse(execFileSync(helper, ['stats', picture, ...colours], { env, encoding: 'utf8' }));
    assert.ok(stats.colours >= 3, `only ${stats.colours} colours`);
    stats.shares.forEach((share, i) => assert.ok(share > 0.03, `${colours[i]} (${view.layers[i][0]}) covers ${share}`));
    luma[name] = stats.luma;
    if (process.env.NAVORIN_SCREENSHOT_DIR) fs.copyFileSync(picture, path.join(process.env.NAVORIN_SCREENSHOT_DIR, path.basename(picture)));
  });
}
for (const kind of Object.keys(views)) {
  check(`brightness ${kind}`, () => {
    const [day, dusk, night] = ['day', 'dusk', 'night'].map((palette) => luma[`${kind} ${palette}`]);
    assert.ok(day > dusk && dusk > night && night < day * 0.5, `day ${day}, dusk ${dusk}, night ${night}`);
  });
}

// The program itself with no chart installed: the window shows the world basemap, in night
// colours when the palette is night. The running window is looked at until it shows both
// colours (or a minute has gone), not after a fixed wait.
function pause(ms) { Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms); }
for (const palette of ['day', 'night']) {
  check(`program without a chart, ${palette}`, () => {
    const home = fs.mkdtempSync(path.join(work, 'home-'));
    const run = path.join(home, 'run');
    fs.mkdirSync(run, { mode: 0o700 });
    const settings = path.join(home, 'settings.db');
    const penv = { ...process.env, HOME: home, XDG_RUNTIME_DIR: run, QT_QPA_PLATFORM: 'offscreen' };
    // A sailor who has read the first-run notice and answered the boat Wi-Fi question.
    const program = spawn(process.env.NAVORIN_PROGRAM, ['--settings', settings,
      '--data', path.join(home, 'data'), '--charts', path.join(home, 'charts'), '--set', `display.palette=${palette}`,
      '--set', 'app.notice_accepted=true', '--set', 'connections.boat_wifi_asked=true',
      '--view', '50,10,3', '--size', '640x400'], { env: penv, stdio: 'ignore' });
    try {
      const suffix = palette === 'day' ? '' : `-${palette}`;
      let colours = null, stats = null, shot = null, why = 'no picture from the window';
      const end = Date.now() + 60000;
      for (let n = 1; Date.now() < end && program.exitCode === null; n++) {
        pause(300);
        const own = fs.readdirSync(run).filter((f) => f.startsWith('navorin-styles-'));
        const file = own.length === 1 ? path.join(run, own[0], `navorin-style-blank${suffix}.json`) : '';
        if (!colours && file && fs.existsSync(file)) {
          const style = JSON.parse(fs.readFileSync(file, 'utf8'));
          const paint = (id, member) => style.layers.find((l) => l.id === id).paint[member];
          colours = [paint('world-sea', 'background-color'), paint('world-land', 'fill-color')];
        }
        if (!colours) { why = `prepared styles: ${own.join(',') || 'none yet'}`; continue; }
        shot = path.join(home, `program-${palette}-${n}.png`);
        const g = spawnSync(process.env.NAVORIN_PROGRAM, ['--settings', settings, '--grab', shot], { env: penv, encoding: 'utf8', timeout: 30000 });
        if (g.status !== 0 || !fs.existsSync(shot)) { why = `grab: ${g.stdout}${g.stderr}`; continue; }
        stats = JSON.parse(execFileSync(helper, ['stats', shot, ...colours], { env, encoding: 'utf8' }));
        why = stats.shares.map((share, i) => `${colours[i]} covers ${share}`).join(', ');
        if (stats.shares.every((share) => share > 0.1)) break;
        stats = null;
      }
      assert.ok(stats, why);
      if (process.env.NAVORIN_SCREENSHOT_DIR) fs.copyFileSync(shot, path.join(process.env.NAVORIN_SCREENSHOT_DIR, `program-${palette}.png`));
    } finally {
      program.kill('SIGTERM');
    }
  });
}

fs.rmSync(work, { recursive: true, force: true });
console.log(`${prepared.length * 3 + 5 - failures} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
