"""Checks the error rule of src/foundation/exception.h over the sources under
src/: every `throw` throws nolt::exception or a class derived from it, and
every `catch` passes the failure on (a `throw` in its body, or the failure
kept by std::current_exception() to be rethrown), or logs the site
in the rule's shape, or lies in a file on the rule's list of intended sites.

The rule's shape: catch by const reference and log the site with
NOLT_LOG_CAUGHT (or NOLT_LOG_CAUGHT_STDERR) naming the declaration as written,
without the const:
    } catch (const nolt::exception& e) {
      NOLT_LOG_CAUGHT("nolt::exception& e", e.what());
The intended sites are the lines of exception.h's comment that read
`//   src/<path> <function>: <reason>` (the handlers inside that function,
named as its definition names it at the start of a line, `Class::method`)
or `//   src/<path>: <reason>` (every handler of the file), below the line
`// Intended sites`.

Usage: errors.py [--report] [SOURCE_ROOT]
Prints one line per fault, then the counts by kind and by folder. Exits 1
when there is a fault, unless --report is given (the faults are listed and
the exit status is 0).
"""

import collections
import os
import re
import sys

RULE = "src/foundation/exception.h"
# The families the rule allows, with every class derived from them below.
FAMILY_ROOTS = {"nolt::exception", "tie::tieError"}
DERIVED = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*(?:public\s+)?((?:::)?[\w:]+)")
THROW = re.compile(r"\bthrow\b\s*([^;]*);")
NOLT_THROW = re.compile(r"\bNOLT_THROW(?:_STDERR)?\s*\(\s*([\w:]+)")
CATCH = re.compile(r"\bcatch\s*\(([^)]*)\)\s*\{")
LOG_CAUGHT = re.compile(r'\bNOLT_LOG_CAUGHT(?:_STDERR)?\s*\(\s*"([^"]*)"')
LOGGED_LITERAL = re.compile(r"NOLT_LOG_CAUGHT(?:_STDERR)?\s*\(\s*$")
INTENDED = re.compile(r"^//\s+(src/\S+?)(?:\s+([\w:~]+))?:(?:\s|$)")
# The start of a function's definition: a line at the first column, not a
# comment, directive, brace or namespace, naming the function before "(".
DEFINITION = re.compile(r"^(?!namespace\b|struct\b|class\b|enum\b|union\b|using\b|template\b|return\b)"
                        r"(?=[A-Za-z_])(?:[^;(\n]*?[\s*&])?([\w:~]+)\s*\(", re.M)
SUFFIXES = (".cc", ".h")


def blank_comments_and_literals(text):
    """The text with comments blanked and string and character literals
    emptied ("" and ''), keeping every newline so line numbers hold. The
    literal NOLT_LOG_CAUGHT names is kept: the shape check reads it."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            literal = text[i:j + 1]
            keep = c == '"' and LOGGED_LITERAL.search(text, max(0, i - 40), i) is not None
            out.append(literal if keep else c + "\n" * literal.count("\n") + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def without_macro_bodies(text):
    """Blanks the continued lines of #define's: a macro's `throw Type(...)`
    throws what its caller names, checked at the caller."""
    lines = text.split("\n")
    inside = False
    for index, line in enumerate(lines):
        starts = re.match(r"\s*#\s*define\b", line) is not None
        if inside or starts:
            inside = line.rstrip().endswith("\\")
            lines[index] = ""
    return "\n".join(lines)


def body_of(text, open_brace):
    """The text between the brace at open_brace and the brace closing it."""
    depth = 0
    for index in range(open_brace, len(text)):
        if text[index] == "{":
            depth += 1
        elif text[index] == "}":
            depth -= 1
            if depth == 0:
                return text[open_brace + 1:index]
    return text[open_brace + 1:]


def normal(declaration):
    declaration = re.sub(r"\s+", " ", declaration).strip()
    declaration = re.sub(r"^const\s+", "", declaration)
    return re.sub(r"\s*&\s*", "& ", declaration).strip()


def intended_sites(root):
    """The rule's list of intended sites: (path, function) pairs, function
    None for a whole file."""
    sites, listing = set(), False
    with open(os.path.join(root, RULE), encoding="utf-8") as file:
        lines = file.read().split("\n")
    for line in lines:
        if line.startswith("// Intended sites"):
            listing = True
        elif listing and not line.startswith("//"):
            break
        elif listing:
            match = INTENDED.match(line)
            if match:
                sites.add((match.group(1), match.group(2)))
    return sites


def function_at(text, offset):
    """The name of the function whose definition last starts before offset,
    as written at the start of its line; None when there is none."""
    name = None
    for match in DEFINITION.finditer(text, 0, offset):
        name = match.group(1)
    return name


def family(sources):
    """The exception classes of the rule: its roots and every class derived
    from one, named with and without their namespace."""
    bases = collections.defaultdict(set)
    for text in sources.values():
        for name, base in DERIVED.findall(text):
            bases[base.lstrip(":")].add(name)
            bases[base.lstrip(":").split("::")[-1]].add(name)
    allowed = set(FAMILY_ROOTS) | {name.split("::")[-1] for name in FAMILY_ROOTS}
    todo = list(allowed)
    while todo:
        for derived in bases.get(todo.pop(), ()):
            if derived not in allowed:
                allowed.add(derived)
                todo.append(derived)
    return allowed


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def thrown_type(expression):
    """The type a throw expression names: `X(...)`, `X{...}` or `"text"`, else
    the expression itself (a variable)."""
    expression = expression.strip()
    if expression.startswith('"'):
        return "const char*"
    match = re.match(r"(?:::)?([\w:]+(?:<[^>]*>)?)\s*[({]", expression)
    return match.group(1) if match else expression


def check(root):
    sources = {}
    for folder, _, names in os.walk(os.path.join(root, "src")):
        for name in names:
            if name.endswith(SUFFIXES):
                path = os.path.relpath(os.path.join(folder, name), root)
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as file:
                    raw = file.read()
                sources[path] = without_macro_bodies(blank_comments_and_literals(raw))
    allowed = family(sources)
    intended = intended_sites(root)
    faults = []
    for path in sorted(sources):
        text = sources[path]
        throws = [(m.start(), m.group(1)) for m in NOLT_THROW.finditer(text)]
        throws += [(m.start(), thrown_type(m.group(1))) for m in THROW.finditer(text) if m.group(1).strip()]
        for offset, kind in sorted(throws):
            listed = (path, None) in intended or (path, function_at(text, offset)) in intended
            if kind.lstrip(":") not in allowed and not listed:
                faults.append((path, line_of(text, offset), "throw",
                               f"throws {kind}, outside the rule's family"))
        for match in CATCH.finditer(text):
            declaration = match.group(1).strip()
            body = body_of(text, match.end() - 1)
            if re.search(r"\bthrow\b|\bNOLT_THROW|\bstd::current_exception\s*\(", body):
                continue
            if (path, None) in intended or (path, function_at(text, match.start())) in intended:
                continue
            logged = [normal(name) for name in LOG_CAUGHT.findall(body)]
            by_reference = re.match(r"const\s+[\w:]+\s*&", declaration) is not None
            if by_reference and normal(declaration) in logged:
                continue
            faults.append((path, line_of(text, match.start()), "catch",
                           f"catch ({declaration}) neither passes the failure on "
                           "nor logs in the rule's shape"))
    return sorted(faults)


def folder_of(path):
    parts = path.split("/")
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def main(argv):
    report = "--report" in argv
    rest = [arg for arg in argv[1:] if arg != "--report"]
    if len(rest) > 1:
        sys.exit(__doc__)
    root = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    faults = check(root)
    for path, line, _, message in faults:
        print(f"{path}:{line}: {message}")
    kinds = collections.Counter(kind for _, _, kind, _ in faults)
    folders = collections.Counter((folder_of(path), kind) for path, _, kind, _ in faults)
    print(f"error rule: {kinds['throw']} throw and {kinds['catch']} catch sites outside the rule")
    for (folder, kind), count in sorted(folders.items()):
        print(f"  {folder}: {count} {kind}")
    return 1 if faults and not report else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
