#!/usr/bin/python3
"""Writes serde_reference/src/main.rs from the command table (core/commands/command_table.cpp)
and the command structs (core/commands/commands.h). Run from the repository root."""
import re
h=open('core/commands/commands.h').read()
t=open('core/commands/command_table.cpp').read()
types={}
for m in re.finditer(r'struct (\w+) \{\n(.*?)\n\};', h, re.S):
    fields={}
    for line in m.group(2).split('\n'):
        line=line.split('//')[0].strip()
        fm=re.match(r'(.+?)\s+(\w+)(\s*=.*)?;$', line)
        if fm and 'operator' not in line:
            fields[fm.group(2)]=fm.group(1)
    types[m.group(1)]=fields
def rust(ct):
    ct=ct.strip()
    m=re.match(r'std::optional<(.*)>$',ct)
    if m: return 'Option<%s>'%rust(m.group(1))
    m=re.match(r'std::vector<(.*)>$',ct)
    if m: return 'Vec<%s>'%rust(m.group(1))
    return {'std::string':'String','double':'f64','bool':'bool','std::uint16_t':'u16','std::uint64_t':'usize','std::int32_t':'i32','JsonValue':'serde_json::Value'}[ct]
table=t[t.index('constexpr auto kTable'):t.index('// clang-format on')]
entries=re.findall(r'E<(\w+)>\((.*?)\)(?=,\n  E<|\);\n)', table, re.S)
out=[]
for name,body in entries:
    tag=re.match(r'\s*"(\w+)"',body).group(1)
    mems=re.findall(r'(req|opt_def|opt|def)\("(\w+)", &\w+::(\w+)(?:, "(\w+)")?\)', body)
    if not mems:
        out.append('    #[serde(rename = "%s")]\n    %s,'%(tag,name)); continue
    lines=['    #[serde(rename = "%s")]\n    %s {'%(tag,name)]
    for kind,jname,field,dflt in mems:
        assert jname==field
        ty=rust(types[name][field])
        attr=''
        if kind in ('def','opt_def'):
            attr='#[serde(default = "home")] ' if dflt=='home' else '#[serde(default)] '
        lines.append('        %s%s: %s,'%(attr,field,ty))
    lines.append('    },')
    out.append('\n'.join(lines))
assert len(entries)==96, len(entries)
src='''// The reference decoder for the command protocol tests: the same command set declared for
// serde and serde_json, whose refusal texts the command decoder reproduces. It reads command
// texts, one per line, and prints for each the decoded command as a tagged object, or
// "refused: " and the refusal text. Made from the command table by gen_reference.py.
use serde::{Deserialize, Serialize};
use std::io::{BufRead, Write};

fn home() -> String {
    "home".to_string()
}

#[derive(Deserialize, Serialize)]
#[serde(tag = "cmd")]
enum Command {
%s
}

// The command protocol writes the control characters of an unknown tag escaped, so that every
// refusal is one line; do the same here.
fn one_line(message: String) -> String {
    message
        .chars()
        .map(|c| if (c as u32) < 0x20 || c == '\\x7f' { c.escape_debug().to_string() } else { c.to_string() })
        .collect()
}

fn main() {
    let stdin = std::io::stdin();
    let stdout = std::io::stdout();
    let mut out = stdout.lock();
    for line in stdin.lock().split(b'\\n') {
        let line = line.expect("reading stdin");
        match serde_json::from_slice::<Command>(&line) {
            Ok(c) => writeln!(out, "{}", serde_json::to_string(&c).unwrap()).unwrap(),
            Err(e) => writeln!(out, "refused: {}", one_line(e.to_string())).unwrap(),
        }
    }
}
''' % '\n'.join(out)
open('tests/commands/serde_reference/src/main.rs','w').write(src)
