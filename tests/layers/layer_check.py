#!/usr/bin/env python3
"""The layer check: the folders, the build's targets and the includes are one thing.

Reads the targets the build defines (cmake/layers.cmake writes them) and the source tree, and
fails when
  - a folder that holds C++ files has no target of its own, or more than one library;
  - the targets' links run in a circle;
  - a file includes a header of a target that its own target does not link: directly, or
    through the public links of what it links.
Only the project's own includes ("...") are checked; a header belongs to the library of its
folder. tests/ is outside the check: a test links what it tests.

usage: layer_check.py TARGETS_FILE [SOURCE_DIR]
"""
import os
import re
import sys

CHECKED = ("app", "effects", "pages", "platform", "tools", "bench", "fuzz")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)


def read_targets(path):
    targets, sources, links = {}, {}, {}
    with open(path) as lines:
        for line in lines:
            word = line.split()
            if not word:
                continue
            if word[0] == "target":
                targets[word[1]] = (word[2], word[3])
                links.setdefault(word[1], [])
            elif word[0] == "source":
                sources[word[2]] = sources.get(word[2], []) + [word[1]]
            elif word[0] == "link":
                links.setdefault(word[1], []).append((word[2], word[3] == "public"))
    return targets, sources, links


def main():
    targets, sources, links = read_targets(sys.argv[1])
    root = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "..")
    os.chdir(root)
    problems = []

    libraries = {}  # folder -> its library
    executables = {}  # folder -> its executables
    for name, (kind, folder) in targets.items():
        if kind == "EXECUTABLE":
            executables.setdefault(folder, []).append(name)
        else:
            libraries.setdefault(folder, []).append(name)
    for folder, names in sorted(libraries.items()):
        if folder.split("/")[0] in CHECKED and len(names) > 1:
            problems.append(f"{folder}/: more than one library ({', '.join(sorted(names))}); a folder is one target")

    def room(folder):
        names = libraries.get(folder) or executables.get(folder) or []
        return names[0] if len(names) == 1 else None

    files = []
    built = {folder.split("/")[0] for _, folder in targets.values()}
    for top in (top for top in CHECKED if top in built):  # fuzz/ only in a fuzzing build
        for directory, _, names in os.walk(top):
            code = sorted(n for n in names if n.endswith((".h", ".cpp")))
            if code and directory not in libraries and directory not in executables:
                problems.append(f"{directory}/: C++ files in a folder without a target of its own ({code[0]})")
            files += [os.path.join(directory, n) for n in code]

    # The links' closure: what a target's files may include.
    def public_closure(name, seen):
        for dependency, public in links.get(name, []):
            if public and dependency not in seen:
                seen.add(dependency)
                public_closure(dependency, seen)
        return seen

    visible = {}
    for name in targets:
        seen = {name}
        for dependency, _ in links.get(name, []):
            seen.add(dependency)
            public_closure(dependency, seen)
        visible[name] = seen

    # Circles in the links.
    state = {}

    def visit(name, path):
        state[name] = "open"
        for dependency, _ in links.get(name, []):
            if state.get(dependency) == "open":
                problems.append("links run in a circle: " + " -> ".join(path + [name, dependency]))
            elif dependency not in state:
                visit(dependency, path + [name])
        state[name] = "done"

    for name in sorted(targets):
        if name not in state:
            visit(name, [])

    for path in files:
        # A test may compile a file of the product with stand-ins of its own (a link seam): the
        # file's room is the product's target.
        owners = [t for t in sources.get(path, []) if targets[t][1].split("/")[0] in CHECKED]
        if not owners and room(os.path.dirname(path)):
            owners = [room(os.path.dirname(path))]
        if not owners:
            continue
        with open(path, errors="replace") as source:
            text = source.read()
        for match in INCLUDE.finditer(text):
            header = match.group(1)
            if not os.path.exists(header) and not os.path.exists(os.path.join(os.path.dirname(path), header)):
                continue  # written by the build (the version header, the page store)
            if not os.path.exists(header):
                header = os.path.normpath(os.path.join(os.path.dirname(path), header))
            owner = room(os.path.dirname(header))
            if owner is None:
                continue  # a folder without a target is reported above
            line = text.count("\n", 0, match.start()) + 1
            for target in owners:
                if owner not in visible[target]:
                    problems.append(
                        f'{path}:{line}: includes "{match.group(1)}" of {owner}, which {target} does not link')

    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s) with the layers")
        return 1
    print(f"layers: {len(files)} files in {len(targets)} targets, every include along a link")
    return 0


if __name__ == "__main__":
    sys.exit(main())
