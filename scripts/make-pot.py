#!/usr/bin/env python3
"""Makes the catalogue template lang/morvane.pot from the code, and checks catalogues.

Every UI text is a name (msgctxt, "unit.identifier") with its English text (msgid). They
are taken with xgettext from the text calls UIQ (name, English) and UIText (name, English),
from the table rows' UIN (name, English),
from the X (identifier, English) list of unit lang in lang.h, and from the helpers that put
a unit's prefix in front of a shorter name (the RULES below: file, keywords, prefix).

  scripts/make-pot.py               writes lang/morvane.pot
  scripts/make-pot.py --check PO... exits 1 when a catalogue has an entry that names no text
                                    (or another English text), or a text without translation
"""
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_DIRS = ["core", "gui", "console"]
NAME = re.compile(r"^[a-z0-9_]+\.[a-z0-9_.]+$")

# Helpers that take a name without its unit: file, xgettext keywords, prefix put in front.
RULES = [
    ("gui/dialogs/ExportU.cpp", ["T:1c,2"], "exportu."),
    ("gui/dialogs/CSVImportU.cpp", ["T:1c,2"], "csvimportu."),
    ("gui/dialogs/SettingsU.cpp", ["S:1c,2"], "settingsu."),
    ("gui/dialogs/MethodFrameMoveU.cpp", ["field:8c,9"], ""),
    ("gui/dialogs/InsertTagU.cpp", ["move:2c,3"], ""),
    ("gui/dialogs/TagConfigFrameU.cpp", ["item:3c,4"], "tagconfigframeu."),
    ("gui/dialogs/CustomizeColsU.cpp", ["makeButton:2c,3"], "customizecolsu."),
    ("gui/dialogs/CommandLineU.cpp", ["label:2c,3"], "commandlineu."),
    ("gui/dialogs/KeyboardShortcutU.cpp", ["box:2c,3"], "keyboardshortcutu."),
    ("gui/dialogs/MetaDataBatchFormU.cpp", ["copy:2c,3"], "metadatabatchformu."),
    ("gui/dialogs/TagCatalogue.cpp", ["T:3c,4", "D:2c,3"], "inserttagu."),
]


def sources():
    for d in SOURCE_DIRS:
        for base, _, files in os.walk(os.path.join(ROOT, d)):
            for f in sorted(files):
                if f.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(base, f), ROOT)


def unquote(s):
    escapes = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\"}
    return re.sub(r'\\(.)', lambda m: escapes.get(m.group(1), "\\" + m.group(1)), s)


def parse_po(text):
    """Entries of a .po text: list of (context or None, msgid, msgstr)."""
    entries, cur, field = [], {}, None

    def flush():
        if "msgid" in cur:
            entries.append((cur.get("msgctxt"), cur["msgid"], cur.get("msgstr", "")))
        cur.clear()

    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            if not line and cur.get("msgstr") is not None and "msgid" in cur:
                flush()
            continue
        m = re.match(r'^(msgctxt|msgid|msgstr)\s+"(.*)"$', line)
        if m:
            if m.group(1) == "msgctxt" or (m.group(1) == "msgid" and "msgstr" in cur):
                flush()
            field = m.group(1)
            cur[field] = unquote(m.group(2))
        elif line.startswith('"') and field:
            cur[field] += unquote(line[1:-1])
    flush()
    return entries


def xgettext(files, keywords):
    cmd = ["xgettext", "--from-code=UTF-8", "-L", "C++", "-k", "-o", "-", "--sort-output"]
    cmd += ["-k" + k for k in keywords] + files
    out = subprocess.run(cmd, cwd=ROOT, check=True, capture_output=True, encoding="utf-8").stdout
    return [(c, i) for c, i, _ in parse_po(out) if c is not None]


def lang_strings():
    text = open(os.path.join(ROOT, "core/foundation/lang.h"), encoding="utf-8").read()
    body = text[text.index("#define MORV_LANG_STRINGS(X)"):]
    body = body[:body.index("\n\n")]
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", dir=ROOT, delete=False, encoding="utf-8") as tmp:
        for m in re.finditer(r'\bX\((\w+),\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\)', body):
            tmp.write('UIText("lang.%s", %s);\n' % (m.group(1), m.group(2)))
    try:
        return xgettext([os.path.relpath(tmp.name, ROOT)], ["UIText:1c,2"])
    finally:
        os.unlink(tmp.name)


def tag_tabs():
    # The tag picker's pages: {"<page name>", "<caption>", ... } -> inserttagu.<page>.caption.
    text = open(os.path.join(ROOT, "gui/dialogs/TagCatalogue.cpp"), encoding="utf-8").read()
    body = text[text.index("MakeTabs()"):]
    return [("inserttagu.%s.caption" % n.lower(), c)
            for n, c in re.findall(r'\{"(\w+)", "([^"]+)", "tags', body)]


def template():
    texts, clashes = {}, []

    def add(pairs, prefix=""):
        for ctx, english in pairs:
            name = prefix + ctx
            if not NAME.match(name):
                continue
            if name in texts and texts[name] != english:
                clashes.append("two English texts for %s: %r and %r" % (name, texts[name], english))
            texts.setdefault(name, english)

    add(lang_strings())
    add(xgettext(list(sources()), ["UIQ:1c,2", "UIText:1c,2", "UIN:1c,2"]))
    for f, keywords, prefix in RULES:
        add(xgettext([f], keywords), prefix)
    add(tag_tabs())
    # The OK and Cancel row of the dialogs: <unit>.btnok and <unit>.btncancel.
    for f in sources():
        for unit in re.findall(r'AddOkCancelRow\([^;]*?"(\w+)"', open(os.path.join(ROOT, f), encoding="utf-8").read()):
            add([(unit + ".btnok", "OK"), (unit + ".btncancel", "Cancel")])
    # A name is one text: the first registration would hide the other English text.
    if clashes:
        sys.exit("\n".join(clashes))
    return texts


def quote(s):
    s = s.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t").replace("\r", "\\r")
    if "\n" not in s:
        return '"%s"' % s
    parts = s.split("\n")
    lines = ['""'] + ['"%s\\n"' % p for p in parts[:-1]] + (['"%s"' % parts[-1]] if parts[-1] else [])
    return "\n".join(lines)


def write_template(texts, path):
    with open(path, "w", encoding="utf-8") as f:
        f.write("# Template of the Morvane catalogues, made by scripts/make-pot.py from the code.\n"
                "# msgctxt is the UI string's name, msgid its English text.\n"
                'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
                '"Content-Transfer-Encoding: 8bit\\n"\n')
        for name in sorted(texts):
            f.write("\nmsgctxt %s\nmsgid %s\nmsgstr \"\"\n" % (quote(name), quote(texts[name])))


def mnemonics(text):
    """The number of '&' that mark a key letter: a single '&', not '&&'."""
    return text.replace("&&", "").count("&")


def check(texts, po_files):
    faults = []
    with tempfile.NamedTemporaryFile("r", suffix=".pot", encoding="utf-8") as fresh:
        write_template(texts, fresh.name)
        shipped = os.path.join(ROOT, "lang", "morvane.pot")
        if not os.path.exists(shipped) or open(shipped, encoding="utf-8").read() != fresh.read():
            faults.append("lang/morvane.pot is not the code's template: run scripts/make-pot.py")
    for po in po_files:
        seen, present = set(), set()
        code = os.path.splitext(os.path.basename(po))[0]
        for ctx, english, translated in parse_po(open(po, encoding="utf-8").read()):
            if ctx is None and english == "":
                continue
            if ctx in texts:
                present.add(ctx)
            if ctx is None:
                faults.append("%s: entry without a name: %r" % (po, english))
            elif ctx not in texts:
                faults.append("%s: %s names no text" % (po, ctx))
            elif texts[ctx] != english:
                faults.append("%s: %s has the English text %r, not %r" % (po, ctx, english, texts[ctx]))
            elif not translated:
                faults.append("%s: %s has no translation" % (po, ctx))
            else:
                if english.count("%s") != translated.count("%s") or english.count("%d") != translated.count("%d"):
                    faults.append("%s: %s has other placeholders than its English text" % (po, ctx))
                if mnemonics(english) != mnemonics(translated):
                    faults.append("%s: %s has other '&' marks than its English text (a plain & is &&)" % (po, ctx))
                seen.add(ctx)
        # The English catalogue may stay empty: the built-in texts are English.
        if code.split("_")[0] != "en":
            faults += ["%s: %s has no translation" % (po, n) for n in sorted(set(texts) - present)]
    for f in faults:
        print(f)
    return 1 if faults else 0


def main():
    texts = template()
    if len(sys.argv) > 1 and sys.argv[1] == "--check":
        sys.exit(check(texts, sys.argv[2:]))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "lang", "morvane.pot")
    write_template(texts, out)
    print("%s: %d texts" % (out, len(texts)))


if __name__ == "__main__":
    main()
