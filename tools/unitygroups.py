#!/usr/bin/env python3
"""Writes cmake/unitygroups.txt: the batches of the unity build.

Every unit (.cpp) of a target folder (a folder with a CMakeLists.txt of its own, with its
sub-folders that have none) is put into a batch of at most 16 units such that no two units of a
batch declare the same name at file scope (in an unnamed namespace, or static): compiled in one
batch such names would clash. Units listed in cmake/unityskip.txt stay out of every batch, and so
do units not listed at all (a new file) — those are compiled on their own until this script runs
again. The names are found by a light scan of the source, not a parser: a clash it misses shows
as a compile error of the batch; list one of the two units in cmake/unityskip.txt and run this
script again.

Usage: tools/unitygroups.py   (from anywhere; rewrites cmake/unitygroups.txt)
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BATCH = 16
FOLDERS = ("src", "tests", "tools")

KEYWORDS = set("""if for while switch return sizeof decltype alignof static_cast reinterpret_cast
const_cast dynamic_cast operator new delete catch noexcept requires template typename class struct
enum union namespace using typedef constexpr static inline const volatile auto void int bool char
double float long short unsigned signed explicit friend virtual override final public private
protected default case do else try throw this true false nullptr extern""".split())


def strip(src):
    """The source without comments, string and character literals and preprocessor lines."""
    src = re.sub(r'R"(\w*)\((.*?)\)\1"', '""', src, flags=re.S)
    src = re.sub(r"//[^\n]*", "", src)
    src = re.sub(r"/\*.*?\*/", "", src, flags=re.S)
    src = re.sub(r'"(\\.|[^"\\\n])*"', '""', src)
    src = re.sub(r"'(\\.|[^'\\\n])*'", "''", src)
    return re.sub(r"^[ \t]*#[^\n]*(\\\n[^\n]*)*", "", src, flags=re.M)


def declared_name(text, internal_only, in_unnamed=False):
    """The name a namespace-level declaration introduces (with internal_only: only when it has
    internal linkage)."""
    t = " ".join(text.split())
    if not t:
        return None
    if internal_only and not in_unnamed and not re.match(r"^(static|constexpr|const)\b", t):
        return None
    if t.startswith("using namespace") or t.startswith("extern"):
        return None
    m = re.match(r"^(?:template\s*<.*?>\s*)?(?:class|struct|union|enum(?:\s+class)?)\s+(\w+)", t)
    if m:
        return m.group(1)
    m = re.match(r"^using\s+(\w+)\s*=", t)
    if m:
        return m.group(1)
    m = re.match(r"^typedef\b.*?(\w+)\s*$", t)
    if m:
        return m.group(1)
    m = re.match(r"^(.*?)(\w+)\s*(\(|=|\[|\{|$)", t)
    # An upper-case name followed by "(" is a macro call (TEST, Q_DECLARE_METATYPE, ...).
    if m and m.group(2) not in KEYWORDS and not m.group(1).rstrip().endswith(("::", "~")) \
            and not (re.fullmatch(r"[A-Z0-9_]+", m.group(2)) and m.group(3) == "("):
        return m.group(2)
    return None


def scan(path):
    """What a file declares at namespace level: the names with internal linkage (plus the macros
    it defines), the names declared in each named namespace (by the namespace's last name
    component), and the namespaces it opens with a using-directive outside any function (and,
    as (name, entity) pairs, the names its using-declarations bring in)."""
    unit = path.endswith(".cpp")
    raw = open(path, encoding="utf-8", errors="replace").read()
    internal = set(re.findall(r"^[ \t]*#[ \t]*define[ \t]+(\w+)", raw, flags=re.M))
    in_namespace = {}
    used = set()
    src = strip(raw)
    stack = []  # ('unnamed', None), ('named', name) or ('block', None)
    last = 0
    for m in re.finditer(r"namespace\s*(\w+(?:::\w+)*)?\s*\{|\{|\}|;", src):
        kind, name = stack[-1] if stack else ("named", "")
        token = m.group(0)
        if token.startswith("namespace"):
            stack.append(("named", m.group(1).split("::")[-1]) if m.group(1) else ("unnamed", None))
        elif token == "}":
            if stack:
                stack.pop()
        else:
            if kind != "block":
                text = " ".join(src[last:m.start()].split())
                u = re.match(r"^using namespace\s+(?:::)?([\w:]+)$", text)
                d = re.match(r"^using\s+(?:typename\s+)?(?:::)?((?:\w+::)+)(\w+)$", text)
                if u:
                    used.add(u.group(1).split("::")[-1])
                elif d:
                    # A using-declaration: the name stands for the named entity.
                    used.add((d.group(2), d.group(1) + d.group(2)))
                else:
                    # In the global namespace a unit's own declarations (a type alias, a class
                    # only it uses) meet the next unit's as well.
                    own = declared_name(text, not (unit and kind == "named" and not name),
                                        kind == "unnamed")
                    if own:
                        internal.add(own)
                    if kind == "named":
                        anyname = declared_name(text, False)
                        if anyname:
                            in_namespace.setdefault(name, set()).add(anyname)
            if token == "{":
                stack.append(("block", None))
        last = m.end()
    return internal, in_namespace, used


def unit_names(path, namespaces, headers):
    """(name, owner) pairs a unit brings into the batch: its own file-scope names (owner: the
    unit), the file-scope names of the project headers it includes (owner: the header), the names
    of the namespaces it opens with a using-directive (owner: the namespace). Two owners of one
    name in a batch clash."""
    internal, _, used = scan(path)
    pairs = {(n, path) for n in internal}
    text = open(path, encoding="utf-8", errors="replace").read()
    for inc in re.findall(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', text, flags=re.M):
        for base in (os.path.dirname(path), os.path.join(ROOT, "src"), os.path.join(ROOT, "tests")):
            header = os.path.normpath(os.path.join(base, inc))
            if header in headers:
                pairs.update((n, header) for n in headers[header])
                break
    for ns in used:
        if isinstance(ns, tuple):
            pairs.add(ns)
        else:
            pairs.update((n, "namespace " + ns) for n in namespaces.get(ns, ()))
    return pairs


def target_folder(path):
    """The nearest folder of `path` with a CMakeLists.txt: the target the unit belongs to."""
    folder = os.path.dirname(path)
    while folder != ROOT and not os.path.exists(os.path.join(folder, "CMakeLists.txt")):
        folder = os.path.dirname(folder)
    return folder


def main():
    skip_file = os.path.join(ROOT, "cmake", "unityskip.txt")
    skip = set()
    if os.path.exists(skip_file):
        for line in open(skip_file, encoding="utf-8"):
            line = line.strip()
            if line and not line.startswith("#"):
                skip.add(line)
    by_target = {}
    namespaces = {}
    headers = {}
    for top in FOLDERS:
        for folder, dirs, files in os.walk(os.path.join(ROOT, top)):
            dirs.sort()
            for f in sorted(files):
                path = os.path.join(folder, f)
                if f.endswith(".h"):
                    internal, declared, _ = scan(path)
                    headers[path] = internal
                    for ns, names in declared.items():
                        namespaces.setdefault(ns, set()).update(names)
                if f.endswith(".cpp"):
                    rel = os.path.relpath(path, ROOT)
                    if rel not in skip:
                        by_target.setdefault(target_folder(path), []).append(path)
    lines = []
    for target in sorted(by_target):
        batches = []  # [{name: owners}, units]
        for path in by_target[target]:
            pairs = unit_names(path, namespaces, headers)
            for batch in batches:
                if len(batch[1]) < BATCH and all(batch[0].get(n, {o}) == {o} for n, o in pairs):
                    for n, o in pairs:
                        batch[0].setdefault(n, set()).add(o)
                    batch[1].append(path)
                    break
            else:
                owners = {}
                for n, o in pairs:
                    owners.setdefault(n, set()).add(o)
                batches.append([owners, [path]])
        for number, (_, units) in enumerate(batches):
            if len(units) < 2:
                continue
            for path in units:
                lines.append(f"{os.path.relpath(path, ROOT)} {number}")
    out = os.path.join(ROOT, "cmake", "unitygroups.txt")
    with open(out, "w", encoding="utf-8") as o:
        o.write("# Batches of the unity build (unit, batch number within its target folder); written by\n")
        o.write("# tools/unitygroups.py. Units not listed are compiled on their own.\n")
        o.write("\n".join(lines) + "\n")
    print(f"{len(lines)} units in batches, {len(skip)} on their own by cmake/unityskip.txt", file=sys.stderr)


if __name__ == "__main__":
    main()
