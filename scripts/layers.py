"""Checks the project's layers: every #include under src/ and tools/ must name
a header of the including file's own library or of a library it links,
directly or through others, and no two libraries may link each other.

The libraries, their sources, include folders and links come from CMake's
file API (codemodel-v2) of a configured tree, so the check reads exactly what
the build uses and needs no list of its own. A header belongs to the library
whose source folder holds it most closely (src/platform/audio/x.h belongs
to ambrel_platform_audio, not ambrel_platform); a header in a folder that no
library compiles belongs to the library that adds that folder to its include
path (tie_driver/include belongs to ambrel_storage).

Usage: layers.py REPLY_DIR [SOURCE_ROOT]
       layers.py REPLY_DIR --rows
REPLY_DIR is the tree's .cmake/api/v1/reply; SOURCE_ROOT (by default the
source folder the tree was configured from) is the tree of files to scan,
laid out as the configured one. Prints one line per fault and exits 1 when
there is any, else prints a summary and exits 0.

With --rows it prints the picture of doc/architecture.md instead: the
targets in rows, top to bottom, each target on the lowest row above every
target it links, so that each row links only rows below it. Names drop
the "ambrel_" prefix.
"""

import glob
import json
import os
import re
import sys

# A quoted include or an angled one: `#include <screens/MapScreen.h>` finds our
# headers through the include path as the quoted form does. An angled include
# that names no file of the scanned folders (<vector>, <SDL.h>) is left alone.
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.M)
SCANNED = ("src/", "tools/", "tie_driver/")
SOURCE_SUFFIXES = (".cc", ".h", ".hpp", ".inc")


def load_codemodel(reply):
    index = sorted(glob.glob(os.path.join(reply, "codemodel-v2-*.json")))
    if not index:
        sys.exit(f"{reply}: no codemodel reply (configure the tree with the file API query)")
    model = json.load(open(index[-1]))
    configuration = model["configurations"][0]
    targets = {}
    for entry in configuration["targets"]:
        targets[entry["id"]] = json.load(open(os.path.join(reply, entry["jsonFile"])))
    return model["paths"]["source"], targets


def relative(path, root):
    """The path relative to the source root, or None when it lies outside it."""
    if not os.path.isabs(path):
        return path
    path = os.path.relpath(path, root)
    return None if path.startswith("..") else path


class Layers:
    def __init__(self, configured_root, targets):
        self.names = {}         # target id -> name
        self.links = {}         # library name -> names it links (as CMake lists them)
        self.folders = {}       # source folder (relative) -> library name
        self.owned = {}         # relative source file -> library name
        self.includes = {}      # library name -> its include folders (relative)
        folder_owners = {}
        for target_id, target in targets.items():
            self.names[target_id] = target["name"]
        for target_id, target in targets.items():
            if target["type"] not in ("STATIC_LIBRARY", "EXECUTABLE", "OBJECT_LIBRARY"):
                continue
            name = target["name"]
            self.links[name] = {self.names[d["id"]] for d in target.get("dependencies", [])
                                if d["id"] in self.names}
            roots = set()
            for group in target.get("compileGroups", []):
                for include in group.get("includes", []):
                    path = relative(include["path"], configured_root)
                    if path is not None:
                        roots.add(path)
            self.includes[name] = roots
            for source in target.get("sources", []):
                path = relative(source["path"], configured_root)
                if path is None or not path.startswith(SCANNED):
                    continue
                self.owned[path] = name
                folder_owners.setdefault(os.path.dirname(path), set()).add(name)
        self.reach = {name: self._closure(name) for name in self.links}
        # A folder that several targets compile from (a library and the
        # program's main.cc) belongs to the lowest of them: the one the others link.
        for folder, names in folder_owners.items():
            self.folders[folder] = self._lowest(names)

    def _closure(self, name):
        seen, todo = set(), [name]
        while todo:
            for linked in self.links.get(todo.pop(), ()):
                if linked not in seen:
                    seen.add(linked)
                    todo.append(linked)
        return seen

    def _lowest(self, names):
        return min(names, key=lambda name: (len(self.reach.get(name, ())), name))

    def owner(self, path):
        """The library a file belongs to: its own target for a compiled source,
        else the nearest source folder above it, else the library that adds a
        folder above it to its include path."""
        if path in self.owned:
            return self.owned[path]
        folder = os.path.dirname(path)
        while folder:
            if folder in self.folders:
                return self.folders[folder]
            folder = os.path.dirname(folder)
        # Include folders pass to every library that links the one adding
        # them: the folder belongs to the lowest library that has it.
        holders = {name for name, roots in self.includes.items()
                   for root in roots
                   if root.startswith(SCANNED) and root not in ("src", "tools")
                   and path.startswith(root + "/")}
        return self._lowest(holders) if holders else None

    def resolve(self, includer, included, root, angled=False):
        """The relative path of the file an include names: beside the includer
        first (a quoted include only), then under each include folder of the
        includer's library."""
        library = self.owner(includer)
        candidates = [] if angled else [os.path.join(os.path.dirname(includer), included)]
        candidates += [os.path.join(folder, included)
                       for folder in sorted(self.includes.get(library, ()))]
        for candidate in candidates:
            candidate = os.path.normpath(candidate)
            if os.path.isfile(os.path.join(root, candidate)):
                return candidate
        return None

    def rows(self):
        """The targets by row, the lowest first: a target that links nothing
        is on row 0, any other one row above the highest it links."""
        row = {}

        def place(name):
            if name not in row:
                row[name] = 0  # a cycle, reported by cycles(), stops here
                row[name] = 1 + max((place(linked) for linked in self.links.get(name, ())
                                     if linked in self.links), default=-1)
            return row[name]

        rows = []
        for name in sorted(self.links):
            index = place(name)
            rows.extend([] for _ in range(index + 1 - len(rows)))
            rows[index].append(name)
        return [sorted(names) for names in rows]

    def cycles(self):
        """Pairs of libraries that each reach the other."""
        pairs = set()
        for name, reached in self.reach.items():
            for other in reached:
                if other != name and name in self.reach.get(other, ()):
                    pairs.add(tuple(sorted((name, other))))
        return sorted(pairs)


def scanned_files(root):
    for top in SCANNED:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for file in files:
                if file.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, file), root)


def print_rows(layers):
    for names in reversed(layers.rows()):
        short = [name[len("ambrel_"):] if name.startswith("ambrel_") else name for name in names]
        print("    " + "   ".join(short))


def main(argv):
    if len(argv) not in (2, 3):
        sys.exit(__doc__)
    configured_root, targets = load_codemodel(argv[1])
    layers = Layers(configured_root, targets)
    if argv[2:] == ["--rows"]:
        print_rows(layers)
        return 0
    root = argv[2] if len(argv) == 3 else configured_root
    faults = []
    checked = 0
    for path in sorted(scanned_files(root)):
        library = layers.owner(path)
        if library is None:
            continue
        text = open(os.path.join(root, path), encoding="utf-8", errors="replace").read()
        for match in INCLUDE.finditer(text):
            quoted, angled = match.groups()
            target = layers.resolve(path, quoted or angled, root, angled=angled is not None)
            if target is None:
                continue
            checked += 1
            target_library = layers.owner(target)
            if target_library is None or target_library == library:
                continue
            if target_library not in layers.reach.get(library, ()):
                line = text.count("\n", 0, match.start()) + 1
                faults.append(f"{path}:{line}: {library} includes {target}, of {target_library}, "
                              f"which {library} does not link")
    for first, second in layers.cycles():
        faults.append(f"{first} and {second} link each other")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"layers: {checked} includes of {len(layers.links)} targets checked, no fault and no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
