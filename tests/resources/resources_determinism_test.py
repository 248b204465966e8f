#!/usr/bin/python3
"""Resources made again into a fresh folder equal the build's program folder
byte for byte (diff -r): nothing generated depends on time or order."""
import os
import subprocess
import sys
import tempfile

PROGRAM = os.environ['AMBREL_PROGRAM_DIR']
SOURCE = os.environ['AMBREL_SOURCE_DIR']
GENERATED = ['gfxVGA', 'gfxQVGA', 'icon', 'localisation.strings', 'localisation.qmm']


def generate(out):
    tools = os.path.join(SOURCE, 'tools/resources')
    data = os.path.join(SOURCE, 'data')
    subprocess.run(['/usr/bin/python3', os.path.join(tools, 'skingen.py'), os.path.join(data, 'skin/images.json'),
                    os.path.join(data, 'skin/dialogs.xml'), os.path.join(data, 'skin/dialogs.xsd'), out], check=True)
    for command, source, target in (('strings', 'lang/en.strings', 'localisation.strings'),
                                    ('qmm', 'lang/en.dict.tsv', 'localisation.qmm')):
        subprocess.run(['/usr/bin/python3', os.path.join(tools, 'langgen.py'), command, os.path.join(data, source),
                        os.path.join(out, target)], check=True)


def main():
    with tempfile.TemporaryDirectory() as fresh:
        generate(fresh)
        failed = False
        for name in GENERATED:
            result = subprocess.run(['diff', '-r', os.path.join(PROGRAM, name), os.path.join(fresh, name)],
                                    capture_output=True, text=True)
            if result.returncode != 0:
                print(result.stdout[:2000] + result.stderr[:2000])
                failed = True
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
