#!/usr/bin/python3
r"""Decodes every line of the case files with navorin-tools decode and with the serde_json
reference decoder, and reports every line whose results differ.

Allowed differences, each one a choice the command protocol leaves open or makes soundly:
- the reference (the serde_json of the distribution) writes the number in "floating point `x`"
  in Rust's plain decimal form ("5", "-0", "1000...0") where the protocol writes the shortest
  form with a fraction or an exponent ("5.0", "-0.0", "1e300"), and it rounds long decimals
  less exactly: these numbers are compared by value, to a relative 1e-15;
- it escapes some non-ASCII characters in a quoted text (\u{feff}), which the protocol leaves
  open: such escapes are read back before comparing;
- it takes a whole number of more than 20 digits followed by a point and no digit as a number,
  against the JSON grammar, which the protocol refuses ("invalid number").
- it refuses a whole part beyond the largest 64-bit number followed by a fraction
  (18446744073709551616.5) as "invalid number", a number the JSON grammar allows and the
  protocol reads as the floating point number it is;
- it keeps a NUL character in a text that becomes a file or folder name, which the protocol
  refuses ("invalid value: a string with a NUL character, expected a path") rather than let the
  name be cut short at the NUL.
Everything else is compared byte for byte.
Besides the cases of the files, --mutants N adds N texts made from them by small random edits
(a byte inserted, dropped or replaced, a stretch repeated, the text cut short), always the same
ones for the same N; and --probes MAIN_RS adds, for every command that the reference declares
(its Rust source, written by hand from the protocol's command list), the command with every
member given, in both forms, and with each member in turn left out, null, or given a value of
every other kind and at the edges of the whole-number types: so that a member type, default or
member order that differs from the core's own command table shows as a difference.
usage: compare_reference.py NAVORIN_TOOLS SERDE_REFERENCE [--mutants N] [--probes MAIN_RS] CASES...
"""
import json
import math
import random
import re
import subprocess
import sys

FLOAT = re.compile(rb"floating point `([^`]*)`")
UNICODE_ESCAPE = re.compile(rb"\\u\{([0-9a-f]+)\}")
LONG_WHOLE_WITH_POINT = re.compile(rb"\d{20,}\.(?!\d)")
LONG_WHOLE_WITH_FRACTION = re.compile(rb"\d{20,}\.\d")


def floats(line):
    return [float(m.decode()) for m in FLOAT.findall(line)]


def unescape(line):
    def one(m):
        cp = int(m.group(1), 16)
        return chr(cp).encode() if cp >= 0x80 else m.group(0)
    return UNICODE_ESCAPE.sub(one, line)


def close(a, b):
    if isinstance(a, float) or isinstance(b, float):
        return isinstance(a, (int, float)) and isinstance(b, (int, float)) and (
            a == b or math.isclose(a, b, rel_tol=1e-15))
    if isinstance(a, dict):
        return isinstance(b, dict) and list(a) == list(b) and all(close(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return isinstance(b, list) and len(a) == len(b) and all(close(x, y) for x, y in zip(a, b))
    return type(a) is type(b) and a == b


def same(ours, theirs):
    if ours == theirs:
        return True
    if ours.startswith(b"{") and theirs.startswith(b"{"):
        # Decoded commands: the same members, numbers to a relative 1e-15.
        try:
            return close(json.loads(ours), json.loads(theirs))
        except ValueError:
            return False
    ours, theirs = unescape(ours), unescape(theirs)
    if FLOAT.sub(b"F", ours) != FLOAT.sub(b"F", theirs):
        return False
    return all(math.isclose(a, b, rel_tol=1e-15) or a == b for a, b in zip(floats(ours), floats(theirs)))


def run(argv, data):
    out = subprocess.run(argv, input=data, stdout=subprocess.PIPE, check=False, timeout=60).stdout
    return out.split(b"\n")[:-1]


FRAGMENTS = [b"{", b"}", b"[", b"]", b",", b":", b'"', b"\\", b"\\u", b"\\ud800", b"-", b"0", b".", b"e",
          b"null", b"true", b" ", b"\t", b"\r", b"\x00", b"\x1f", b"\xc3", b"\xa9", b'"cmd"', b'"lat"',
          b'"route_add"', b"18446744073709551616", b"-9223372036854775809", b"1e400", b"-0", b"5.0"]


def mutate(rng, text):
    for _ in range(rng.randint(1, 3)):
        i = rng.randint(0, len(text))
        op = rng.randrange(5)
        if op == 0:
            text = text[:i] + rng.choice(FRAGMENTS) + text[i:]
        elif op == 1 and text:
            text = text[:i] + text[i + 1:]
        elif op == 2 and text:
            text = text[:i] + rng.choice(FRAGMENTS) + text[i + 1:]
        elif op == 3:
            j = rng.randint(i, min(len(text), i + 12))
            text = text[:j] + text[i:j] + text[j:]
        else:
            text = text[:i]
    return text.replace(b"\n", b" ")


SAMPLE = {"f64": "1.5", "u16": "7", "usize": "3", "i32": "-4", "bool": "true", "String": '"s"',
          "serde_json::Value": '{"b":1,"a":[2,null]}'}
ODD_VALUES = ['"x"', "2.5", "-1", "0", "65535", "65536", "2147483647", "2147483648", "-2147483648",
              "-2147483649", "18446744073709551615", "18446744073709551616", "true", "null", "[]", "[1]",
              '["a"]', "[null]", "{}"]


def sample(ty):
    m = re.fullmatch(r"(Option|Vec)<(.*)>", ty)
    if m:
        return sample(m.group(2)) if m.group(1) == "Option" else "[" + sample(m.group(2)) + "]"
    return SAMPLE[ty]


def declared(path):
    """The commands of the reference's Rust source: (tag, [(member, type)])."""
    with open(path) as f:
        src = f.read()
    body = src[src.index("enum Command {"):]
    out = []
    for m in re.finditer(r'#\[serde\(rename = "(\w+)"\)\]\n\s*\w+(?: \{\n(.*?)\n\s*\})?,', body, re.S):
        members = re.findall(r"(\w+): (.+),$", m.group(2) or "", re.M)
        out.append((m.group(1), members))
    return out


def probes(path):
    lines = []
    def obj(tag, members):
        return "{" + ",".join(['"cmd":"%s"' % tag] + ['"%s":%s' % kv for kv in members]) + "}"
    for tag, members in declared(path):
        full = [(name, sample(ty)) for name, ty in members]
        lines.append(obj(tag, full))
        for k in range(len(full) + 1):
            lines.append("[" + ",".join(['"%s"' % tag] + [v for _, v in full[:k]]) + "]")
        for i, (name, _) in enumerate(full):
            lines.append(obj(tag, full[:i] + full[i + 1:]))
            for odd in ODD_VALUES:
                changed = full[:i] + [(name, odd)] + full[i + 1:]
                lines.append(obj(tag, changed))
                lines.append("[" + ",".join(['"%s"' % tag] + [v for _, v in changed]) + "]")
        lines.append(obj(tag, full + [("unknown_member", "1")]))
    return [t.encode() for t in lines]


def main():
    args = sys.argv[1:]
    tool, ref = args[0], args[1]
    args = args[2:]
    mutants = 0
    if args[:1] == ["--mutants"]:
        mutants = int(args[1])
        args = args[2:]
    probe_lines = []
    if args[:1] == ["--probes"]:
        # The probes cover every command only if the source was read whole: its tags are the
        # core's own, in the order of the core's refusal of an unknown tag.
        refusal = run([tool, "decode", "--tagged"], b'{"cmd":"?"}\n')
        core_tags = re.findall(rb"`(\w+)`", refusal[0].split(b"expected one of ", 1)[-1]) if refusal else []
        read = [tag.encode() for tag, _ in declared(args[1])]
        if not core_tags or read != core_tags:
            at = next((i for i, (a, b) in enumerate(zip(read, core_tags)) if a != b), min(len(read), len(core_tags)))
            print(f"{args[1]}: {len(read)} commands read, the core has {len(core_tags)}; they part at number {at}: "
                  f"{read[at:at + 1]} against the core's {core_tags[at:at + 1]}")
            return 1
        probe_lines = probes(args[1])
        args = args[2:]
    data = b""
    for path in args:
        with open(path, "rb") as f:
            text = f.read()
        data += text if text.endswith(b"\n") else text + b"\n"
    lines = data.split(b"\n")[:-1]
    rng = random.Random(7)
    extra = [mutate(rng, rng.choice(lines)) for _ in range(mutants)]
    lines += extra + probe_lines
    data += b"".join(t + b"\n" for t in extra + probe_lines)
    ours = run([tool, "decode", "--tagged"], data)
    theirs = run([ref], data)
    if len(ours) != len(lines) or len(theirs) != len(lines):
        print(f"line counts differ: {len(lines)} cases, {len(ours)} ours, {len(theirs)} reference")
        return 1
    bad = 0
    for text, a, b in zip(lines, ours, theirs):
        if same(a, b):
            continue
        if (a.startswith(b"refused: invalid number") or a.startswith(b"refused: EOF while parsing a value")) \
                and LONG_WHOLE_WITH_POINT.search(text):
            continue
        if b.startswith(b"refused: invalid number") and not a.startswith(b"refused: invalid number") \
                and LONG_WHOLE_WITH_FRACTION.search(text):
            continue
        if a == b"refused: invalid value: a string with a NUL character, expected a path" \
                and b"\\u0000" in b:
            continue
        if True:
            bad += 1
            if bad <= 40:
                print(f"case:      {text!r}\nours:      {a!r}\nreference: {b!r}\n")
    print(f"{len(lines)} cases, {bad} differ")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
