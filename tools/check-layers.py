#!/usr/bin/env python3
"""Keeps every target to its row of the layer table in docs/ARCHITECTURE.md.

The table under "## Layers" gives each project target a layer, its folders
and the project targets it may link. This check fails when
  - a target of the build links a project target its row does not allow, or
    one of its own layer or above (the links come from `cmake --graphviz`
    run on the configured build folder);
  - a project target of the build has no row;
  - a source file includes a header of a target its own target may not reach
    through the rows (the targets of the files come from the build's
    compile_commands.json, a header goes with its source file of the same
    name, else with the rows of its folder).
It also keeps the lower layers free of widgets: model/, tex/, platform/, the
evaluator under editing/calc/, the editing logic under editing/,
library/data/ and the shell's window-free parts (shell/settings/, ...) fail
when a file there
  - includes a header of a widget module (<QtWidgets/...>, <QWidget>,
    <QDialog>, <QApplication>, <QMessageBox>, <QFileDialog>, ... and the
    modules built on widgets: QtPrintSupport, QtSvgWidgets, QtOpenGLWidgets,
    QScintilla), or anything from uikit/;
  - or when a CMake target defined there links Qt6::Widgets, directly or
    through another target (its compile commands then carry QT_WIDGETS_LIB),
    or names Qt6::Widgets or toliva_uikit in its CMake files;
  - or when a file under editing/ includes the sheet's widget headers
    (sheet/*.h), or a file of sheet/ and one of panels/ include each other.

Usage: tools/check-layers.py [--build-dir build/debug]
The build folder must be configured (CMakeCache.txt); its compile commands
name the target of each source file.
"""

import argparse
import fnmatch
import glob
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

LAYERS = ("model", "tex", "platform", "editing", "shell/settings", "shell/core", "library/data")
# Targets that must stay free of widgets wherever their folder is.
WIDGETLESS_TARGETS = ("toliva_editing", "toliva_shellcore", "toliva_librarydata", "toliva_searchcore")
SOURCE_EXTENSIONS = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".inc", ".ipp")
# Qt modules whose headers mean widgets: QtWidgets itself and those built on it.
WIDGET_MODULES = ("QtWidgets", "QtPrintSupport", "QtSvgWidgets", "QtOpenGLWidgets", "Qsci")
# Used when the Qt headers cannot be listed (they come with qt6-base-dev).
FALLBACK_WIDGET_HEADERS = {
    "QApplication", "QWidget", "QDialog", "QMessageBox", "QFileDialog", "QColorDialog", "QFontDialog",
    "QInputDialog", "QMainWindow", "QPushButton", "QLabel", "QLineEdit", "QComboBox", "QCheckBox",
    "QGroupBox", "QLayout", "QVBoxLayout", "QHBoxLayout", "QGridLayout", "QMenu", "QMenuBar", "QToolBar",
    "QStatusBar", "QScrollArea", "QTabWidget", "QListWidget", "QTreeWidget", "QTableWidget", "QStyle",
    "QPrinter", "QPrintDialog",
}
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
LINK_WIDGETS_RE = re.compile(r"\b(Qt6?::Widgets|Qt6?::PrintSupport|Qt6?::SvgWidgets|Qt6?::OpenGLWidgets|toliva_uikit)\b")


def qt_header_roots():
    roots = []
    for pattern in ("/usr/include/*/qt6", "/usr/include/qt6", "/usr/lib/*/qt6/include"):
        roots += [p for p in glob.glob(pattern) if os.path.isdir(os.path.join(p, "QtWidgets"))]
    return roots


def widget_header_names():
    """Bare header names (as in <QWidget> or <qwidget.h>) that belong to widget
    modules only: names other Qt modules also carry (qaction.h forwards to
    QtGui) stay allowed."""
    roots = qt_header_roots()
    if not roots:
        return set(FALLBACK_WIDGET_HEADERS)
    widget, other = set(), set()
    for root in roots:
        for module in os.listdir(root):
            folder = os.path.join(root, module)
            if not os.path.isdir(folder):
                continue
            names = {n for n in os.listdir(folder) if not os.path.isdir(os.path.join(folder, n))}
            (widget if module in WIDGET_MODULES else other).update(names)
    return (widget - other) | FALLBACK_WIDGET_HEADERS


def layer_files(root):
    for layer in LAYERS:
        for folder, _, names in os.walk(os.path.join(root, layer)):
            for name in sorted(names):
                yield os.path.join(folder, name)


def check_includes(root, widget_headers):
    problems = []
    for path in layer_files(root):
        if not path.endswith(SOURCE_EXTENSIONS):
            continue
        rel = os.path.relpath(path, root)
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE_RE.match(line)
                if not m:
                    continue
                header = m.group(2).strip()
                parts = [p for p in header.split("/") if p not in ("", ".")]
                where = f"{rel}:{number}: #include {m.group(1)}{header}{'>' if m.group(1) == '<' else chr(34)}"
                if "uikit" in parts:
                    problems.append(f"{where}: includes from uikit/")
                elif rel.startswith("editing/") and parts[:1] == ["sheet"]:
                    problems.append(f"{where}: the editing logic includes the sheet's widget code")
                elif parts and parts[0] in WIDGET_MODULES:
                    problems.append(f"{where}: a {parts[0]} header")
                elif len(parts) == 1 and parts[0] in widget_headers:
                    problems.append(f"{where}: a Qt Widgets header")
    return problems


def check_sheet_panels(root):
    """The sheet and the panels never include each other: the shell wires them."""
    problems = []
    for own, other in (("sheet", "panels"), ("panels", "sheet")):
        for folder, _, names in os.walk(os.path.join(root, own)):
            for name in sorted(names):
                path = os.path.join(folder, name)
                if not path.endswith(SOURCE_EXTENSIONS):
                    continue
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE_RE.match(line)
                        if m and m.group(2).strip().startswith(other + "/"):
                            problems.append(f"{rel}:{number}: {own}/ includes {m.group(2).strip()}")
    return problems


def check_cmake_files(root):
    problems = []
    for path in layer_files(root):
        name = os.path.basename(path)
        if name != "CMakeLists.txt" and not name.endswith(".cmake"):
            continue
        rel = os.path.relpath(path, root)
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                code = line.split("#", 1)[0]
                m = LINK_WIDGETS_RE.search(code)
                if m:
                    problems.append(f"{rel}:{number}: names {m.group(1)}: {line.strip()}")
    return problems


def check_compile_commands(root, build_dir):
    """A target that links Qt6::Widgets (or a target that does) compiles with
    QT_WIDGETS_LIB; the object folder of each command names its target's
    source folder."""
    path = os.path.join(build_dir, "compile_commands.json")
    if not os.path.isfile(path):
        print(f"check-layers: no {path}; the link check reads only the CMake files", file=sys.stderr)
        return []
    with open(path, encoding="utf-8") as f:
        commands = json.load(f)
    flagged = {}
    for entry in commands:
        args = entry.get("arguments") or shlex.split(entry.get("command", ""))
        output = entry.get("output")
        if output is None and "-o" in args:
            output = args[args.index("-o") + 1]
        if not output:
            continue
        output = os.path.relpath(os.path.join(entry.get("directory", build_dir), output), build_dir)
        m = re.match(r"^((?:%s)(?:/[^/]+)*)/CMakeFiles/([^/]+)\.dir/" % "|".join(LAYERS), output)
        if not m:
            m = re.match(r"^(.*?)/CMakeFiles/(%s)\.dir/" % "|".join(WIDGETLESS_TARGETS), output)
        if not m:
            continue
        if any(a in ("-DQT_WIDGETS_LIB", "-DQT_PRINTSUPPORT_LIB") for a in args):
            key = (m.group(1), m.group(2))
            # Name a source of the tree rather than a generated file.
            if key not in flagged or flagged[key].startswith(build_dir):
                flagged[key] = entry["file"]
    return [
        f"{folder}/: target {target} links Qt6::Widgets (directly or through a target it links); "
        f"its compile of {os.path.relpath(example, root)} defines QT_WIDGETS_LIB"
        for (folder, target), example in sorted(flagged.items())
    ]



TABLE_HEADING = "## Layers"
TABLE_COLUMNS = ["layer", "folder", "targets", "may link"]
EVERYTHING_BELOW = "everything below"
NAME_RE = re.compile(r"`([^`]+)`")


class Row:
    def __init__(self, number, layer, folders, targets, may_link):
        self.number, self.layer, self.folders, self.targets, self.may_link = number, layer, folders, targets, may_link

    def holds(self, target):
        return any(fnmatch.fnmatchcase(target, pattern) for pattern in self.targets)


def read_layer_table(doc_path):
    """The one table under the heading "## Layers": | layer | folder | targets |
    may link |, names in backticks, several separated by commas, "—" for
    none, "everything below" for any target of a lower layer."""
    rows, problems, in_section, header_seen = [], [], False, False
    with open(doc_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for number, line in enumerate(lines, 1):
        if line.startswith("## "):
            in_section = line.strip() == TABLE_HEADING
            continue
        if not in_section or not line.startswith("|"):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if not header_seen:
            header_seen = True
            if [c.lower() for c in cells] != TABLE_COLUMNS:
                problems.append(f"{doc_path}:{number}: the layer table's columns must be " + " | ".join(TABLE_COLUMNS))
                return [], problems
            continue
        if set("".join(cells)) <= set("-: "):
            continue
        if len(cells) != 4 or not cells[0].isdigit():
            problems.append(f"{doc_path}:{number}: a layer row needs a layer number and four cells: {line}")
            continue
        folders = [n.rstrip("/") for n in NAME_RE.findall(cells[1])]
        targets = NAME_RE.findall(cells[2])
        may_link = EVERYTHING_BELOW if cells[3] == EVERYTHING_BELOW else NAME_RE.findall(cells[3])
        if not folders or not targets:
            problems.append(f"{doc_path}:{number}: a layer row names its folders and targets in backticks: {line}")
            continue
        rows.append(Row(number, int(cells[0]), folders, targets, may_link))
    if not rows and not problems:
        problems.append(f"{doc_path}: no layer table under \"{TABLE_HEADING}\"")
    return rows, problems


def target_graph(build_dir):
    """The project's targets and what each links directly, from CMake's graph
    of the configured build folder (imported targets and plain files left out)."""
    with tempfile.TemporaryDirectory() as folder:
        dot = os.path.join(folder, "targets.dot")
        run = subprocess.run(["cmake", f"--graphviz={dot}", build_dir], cwd=folder,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0 or not os.path.isfile(dot):
            return None, f"cmake --graphviz on {build_dir} failed: {run.stderr.strip()}"
        with open(dot, encoding="utf-8") as f:
            text = f.read()
    labels, links = {}, {}
    for node, label, shape in re.findall(r'^\s*"(node\d+)" \[ label = "([^"]+)", shape = (\w+) \];', text, re.M):
        if "::" not in label and not label.startswith(("/", "-")) and shape != "septagon":
            labels[node] = label
            links[label] = set()
    for a, b in re.findall(r'^\s*"(node\d+)" -> "(node\d+)"', text, re.M):
        if a in labels and b in labels and a != b:
            links[labels[a]].add(labels[b])
    return links, None


def row_of(rows, target):
    for row in rows:
        if row.holds(target):
            return row
    return None


def allowed_links(rows, row, targets):
    """The project targets a row's targets may link directly."""
    if row.may_link == EVERYTHING_BELOW:
        return {t for t in targets if (r := row_of(rows, t)) is not None and r.layer < row.layer}
    return set(row.may_link)


def reachable(rows, target, targets):
    """What a target may reach: the targets it may link and all they may reach."""
    seen, todo = set(), [target]
    while todo:
        row = row_of(rows, todo.pop())
        if row is None:
            continue
        for t in allowed_links(rows, row, targets):
            if t not in seen:
                seen.add(t)
                todo.append(t)
    return seen


def check_table_links(rows, links, doc):
    problems = []
    targets = set(links)
    for row in rows:
        if row.may_link == EVERYTHING_BELOW:
            continue
        for name in row.may_link:
            other = row_of(rows, name)
            if other is None:
                problems.append(f"{doc}:{row.number}: may link `{name}`, which has no row of its own")
            elif other.layer >= row.layer:
                problems.append(f"{doc}:{row.number}: may link `{name}`, which stands at layer {other.layer}, not below {row.layer}")
    for target in sorted(targets):
        row = row_of(rows, target)
        if row is None:
            problems.append(f"target {target} has no row in the layer table of {doc}")
            continue
        allowed = allowed_links(rows, row, targets)
        for dep in sorted(links[target]):
            other = row_of(rows, dep)
            if other is not None and other.layer >= row.layer:
                problems.append(f"target {target} (layer {row.layer}) links {dep}, which stands at layer {other.layer}")
            elif dep not in allowed:
                problems.append(f"target {target} links {dep}, which its row ({doc}:{row.number}) does not allow")
    return problems


def compiled_targets(root, build_dir):
    """Each compiled source of the tree and the target that compiles it."""
    owner = {}
    path = os.path.join(build_dir, "compile_commands.json")
    if not os.path.isfile(path):
        return owner
    with open(path, encoding="utf-8") as f:
        for entry in json.load(f):
            m = re.search(r"(?:^|\s|/)CMakeFiles/([^/\s]+)\.dir/", entry.get("command", "") + " " + entry.get("output", ""))
            source = os.path.abspath(os.path.join(entry.get("directory", build_dir), entry["file"]))
            if m and source.startswith(root + os.sep):
                owner.setdefault(os.path.relpath(source, root), set()).add(m.group(1))
    return owner


def candidate_targets(rows, owner, rel, targets):
    """The targets a file of the tree belongs to: the ones compiling it, else
    those compiling its source file of the same name, else those of the rows
    of its folder (nearest folder first)."""
    stem = os.path.splitext(rel)[0]
    for key in (rel, stem + ".cpp", stem + ".c"):
        if key in owner:
            return owner[key]
    best, found = -1, set()
    for row in rows:
        for folder in row.folders:
            if rel.startswith(folder + "/") and len(folder) >= best:
                names = {t for t in targets if row.holds(t)} | {t for t in row.targets if not any(c in t for c in "*?[")}
                found = names if len(folder) > best else found | names
                best = len(folder)
    return found


def check_table_includes(root, rows, links, owner):
    """A file includes headers only of its own target or of targets its target
    may reach through the table."""
    problems = []
    targets = set(links)
    reach, seen = {}, set()
    folders = sorted({f for row in rows for f in row.folders})
    for folder in folders:
        for base, dirs, names in os.walk(os.path.join(root, folder)):
            dirs[:] = [d for d in dirs if d not in ("build", ".git")]
            for name in sorted(names):
                path = os.path.join(base, name)
                rel = os.path.relpath(path, root)
                if not name.endswith(SOURCE_EXTENSIONS) or rel in seen:
                    continue
                seen.add(rel)
                own = candidate_targets(rows, owner, rel, targets)
                if not own or any(t.startswith("tests_") for t in own):
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    lines = f.readlines()
                for number, line in enumerate(lines, 1):
                    m = INCLUDE_RE.match(line)
                    if not m or m.group(1) != '"':
                        continue
                    header = m.group(2).strip()
                    for candidate in (os.path.join(base, header), os.path.join(root, header)):
                        if os.path.isfile(candidate):
                            break
                    else:
                        continue
                    header_rel = os.path.relpath(os.path.realpath(candidate), root)
                    if header_rel.startswith(".."):
                        continue
                    theirs = candidate_targets(rows, owner, header_rel, targets)
                    if not theirs or own & theirs:
                        continue
                    for t in own:
                        if t not in reach:
                            reach[t] = reachable(rows, t, targets)
                    if not any(h in reach[t] for t in own for h in theirs):
                        problems.append(f"{rel}:{number}: includes {header} of {', '.join(sorted(theirs))}, "
                                        f"which {', '.join(sorted(own))} may not link")
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--build-dir", default=None, help="configured build folder (default build/debug)")
    options = parser.parse_args()
    root = os.path.abspath(options.root)
    build_dir = os.path.abspath(options.build_dir or os.path.join(root, "build", "debug"))
    doc = os.path.join(root, "docs", "ARCHITECTURE.md")

    problems = check_includes(root, widget_header_names())
    problems += check_sheet_panels(root)
    problems += check_cmake_files(root)
    problems += check_compile_commands(root, build_dir)
    rows, table_problems = read_layer_table(doc)
    problems += table_problems
    links = None
    if rows:
        if os.path.isfile(os.path.join(build_dir, "CMakeCache.txt")):
            links, why = target_graph(build_dir)
            if why:
                problems.append(why)
        else:
            problems.append(f"{build_dir} is not a configured build folder: the layer table cannot be checked")
    if links is not None:
        problems += check_table_links(rows, links, os.path.relpath(doc, root))
        problems += check_table_includes(root, rows, links, compiled_targets(root, build_dir))
    if problems:
        print("check-layers: every target links and includes only what its row of docs/ARCHITECTURE.md allows;"
              " " + ", ".join(l + "/" for l in LAYERS) + " use no Qt Widgets nor uikit/;"
              " sheet/ and panels/ never include each other:", file=sys.stderr)
        for p in problems:
            print("  " + p, file=sys.stderr)
        print(f"check-layers: FAILED ({len(problems)} problems)", file=sys.stderr)
        return 1
    print(f"check-layers: {len(links)} targets link and include only what their rows of the layer table allow; "
          + ", ".join(l + "/" for l in LAYERS) + " use no widgets and nothing from uikit/; sheet/ and panels/ keep apart")
    return 0


if __name__ == "__main__":
    sys.exit(main())
