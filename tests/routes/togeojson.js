// Converts GPX files with @tmcw/togeojson (the DOM from @xmldom/xmldom) and prints one JSON
// object: each file's path to its GeoJSON. A missing package or an unreadable file fails.
'use strict';
const fs = require('fs');
const { gpx } = require('@tmcw/togeojson');
const { DOMParser } = require('@xmldom/xmldom');

const out = {};
for (const file of process.argv.slice(2)) {
  const text = fs.readFileSync(file, 'utf8');
  const doc = new DOMParser({ onError: (level, msg) => { if (level !== 'warning') throw new Error(`${file}: ${msg}`); } })
    .parseFromString(text, 'text/xml');
  out[file] = gpx(doc);
}
process.stdout.write(JSON.stringify(out));
