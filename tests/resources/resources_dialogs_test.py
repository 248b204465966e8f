#!/usr/bin/python3
"""The skins' dialogs.xml passes its schema (xmllint) and holds every
template the screens create, each with exactly its controls: ids, classes
and styles."""
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

PROGRAM = os.environ['AMBREL_PROGRAM_DIR']


def controls(cls, ids, style=''):
    return [(i, cls, style) for i in ids]


OWNER = 'ownerdraw'
HIDDEN = 'ownerdraw hidden'
STATIC = 'static'
EXPECTED = {
    101: ('host', controls('button', [1007, 1006, 1008], OWNER)),
    109: ('host', controls('button', [1007, 1009, 1057, 1008], OWNER)),
    86: ('page', controls(STATIC, [1078])),
    94: ('page', controls(STATIC, [1078])),
    88: ('page', controls(STATIC, [1056]) + controls('button', [1048, 1049], HIDDEN)),
    90: ('page', controls('edit', [1059], 'tabstop') + controls(STATIC, [1076])),
    92: ('page', controls('edit', [1059], 'tabstop password') + controls(STATIC, [1076])),
    96: ('page', controls(STATIC, [1056]) + controls('button', [1076, 1075], OWNER)),
    99: ('page', controls(STATIC, range(1071, 1078))),
    103: ('page', controls(STATIC, range(1036, 1047))),
    105: ('page', controls('button', range(1048, 1054), HIDDEN)),
    107: ('page', controls(STATIC, [1056])),
    111: ('page', controls(STATIC, [1056, 1076])),
    149: ('page', controls(STATIC, [1056])),
    151: ('page', controls(STATIC, [1062, 1063, 1064] + list(range(1066, 1079)))),
    425: ('page', controls('button', range(1081, 1085), OWNER) + controls(STATIC, range(1085, 1088))),
}
# Statics may be aligned; only these style words are compared for them.
ALIGNMENTS = {'center', 'right'}


def main():
    failures = []
    for skin in ('gfxVGA', 'gfxQVGA'):
        folder = os.path.join(PROGRAM, skin)
        xml = os.path.join(folder, 'dialogs.xml')
        result = subprocess.run(['xmllint', '--noout', '--schema', os.path.join(folder, 'dialogs.xsd'), xml],
                                capture_output=True, text=True)
        if result.returncode != 0:
            failures.append(skin + ': ' + result.stderr)
        found = {}
        for template in ElementTree.parse(xml).getroot().findall('template'):
            found[int(template.get('id'))] = (template.get('kind'), [
                (int(c.get('id')), c.get('class'), c.get('style', '')) for c in template.findall('control')])
        for ident, (kind, wanted) in sorted(EXPECTED.items()):
            if ident not in found:
                failures.append('%s: template %d missing' % (skin, ident))
                continue
            got_kind, got = found[ident]
            normalised = [(i, c, ' '.join(w for w in s.split() if not (c == STATIC and w in ALIGNMENTS)))
                          for i, c, s in got]
            if got_kind != kind or normalised != wanted:
                failures.append('%s: template %d is %s %s' % (skin, ident, got_kind, got))
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
