// Evaluates every expression of the table with our engine (navorin-tools expr-eval) and with
// @maplibre/maplibre-gl-style-spec, and fails on any difference of value or of success.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const ref = require('@maplibre/maplibre-gl-style-spec');

const table = JSON.parse(fs.readFileSync(path.join(__dirname, 'expression_cases.json'), 'utf8')).cases;
const geometryCodes = { Point: 1, LineString: 2, Polygon: 3 };

function propertyInfo(name) {
  for (const [group, props] of Object.entries(ref.latest)) {
    if ((group.startsWith('layout_') || group.startsWith('paint_')) && props[name]) return props[name];
  }
  throw new Error('no property ' + name);
}

function normalise(v) {
  if (v === undefined || v === null) return null;
  if (v instanceof ref.Color) {
    // Straight components; a transparent colour's hue is kept by the reference.
    const [r, g, b, a] = v.rgb || [v.a === 0 ? 0 : v.r / v.a, v.a === 0 ? 0 : v.g / v.a, v.a === 0 ? 0 : v.b / v.a, v.a];
    return [r * 255, g * 255, b * 255, a];
  }
  if (v instanceof ref.Formatted) return v.toString();
  if (v instanceof ref.ResolvedImage) return v.name;
  if (Array.isArray(v)) return v.map(normalise);
  if (typeof v === 'object') {
    const o = {};
    for (const k of Object.keys(v).sort()) o[k] = normalise(v[k]);
    return o;
  }
  return v;
}

function reference(c, properties, zoom, geometry) {
  const feature = { type: geometryCodes[geometry], properties };
  const globals = { zoom };
  try {
    if (c.property === 'filter') {
      const f = ref.featureFilter(c.expression);
      return { value: f.filter(globals, feature) };
    }
    if (c.property) {
      const e = ref.expression.createPropertyExpression(c.expression, propertyInfo(c.property));
      if (e.result === 'error') return { error: e.value.map((x) => x.message).join('; ') };
      return { value: normalise(e.value.evaluate(globals, feature)) };
    }
    const e = ref.expression.createExpression(c.expression);
    if (e.result === 'error') return { error: e.value.map((x) => x.message).join('; ') };
    return { value: normalise(e.value.evaluateWithoutErrorHandling(globals, feature)) };
  } catch (err) {
    return { error: String(err.message || err) };
  }
}

function same(a, b) {
  if (typeof a === 'number' && typeof b === 'number') return Math.abs(a - b) <= 1e-9 * Math.max(1, Math.abs(a)) || (Object.is(a, b));
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((x, i) => same(x, b[i]));
  if (a && b && typeof a === 'object' && typeof b === 'object') {
    const ka = Object.keys(a).sort(), kb = Object.keys(b).sort();
    return same(ka, kb) && ka.every((k) => same(a[k], b[k]));
  }
  return a === b;
}

const inputs = [];
for (const c of table) {
  for (const zoom of c.zooms || [10]) {
    for (const geometry of c.geometry || ['Point']) {
      for (const properties of c.properties) inputs.push({ c, zoom, geometry, properties });
    }
  }
}
const lines = inputs.map(({ c, zoom, geometry, properties }) => {
  const line = { expression: c.expression, zoom, feature: { type: geometry, properties } };
  if (c.property) line.property = c.property;
  return JSON.stringify(line);
});
const tool = process.env.NAVORIN_TOOLS;
const out = execFileSync(tool, ['expr-eval'], { input: lines.join('\n') + '\n' }).toString().trim().split('\n');

let failures = 0;
inputs.forEach((input, i) => {
  const ours = JSON.parse(out[i]);
  const ref = reference(input.c, input.properties, input.zoom, input.geometry);
  const agree = ('error' in ref) === ('error' in ours) && ('error' in ref || same(ours.value, ref.value));
  if (!agree) {
    failures++;
    console.log(`DIFFERENT: ${lines[i]}\n  ours:      ${JSON.stringify(ours)}\n  reference: ${JSON.stringify(ref)}`);
  }
});
console.log(`${inputs.length} evaluations, ${failures} different`);
process.exit(failures ? 1 : 0);
