#!/usr/bin/env python3
"""Fails when a file includes a header of a library its own library does not link.

Reads build/layering.txt (written by CMake from the targets' link lists):
    name|folder,folder|allowed,allowed
A folder ending in "/**" owns its sub-folders too; otherwise a sub-folder owned by another
library (core/rules inside core) belongs to that one. Both include forms are checked: a quoted or
angled include whose path starts with a project folder belongs to that folder's library, and a
third-party header belongs to the package that provides it.

    layering.py ROOT LAYERING_TXT           check the tree
    layering.py --self-test ROOT LAYERING_TXT
        copy the tree, plant wrong includes, and succeed only if the check reports each of them
"""
import os
import re
import shutil
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)

# Third-party headers and the link target that provides them.
EXTERNAL = [
    (re.compile(r'^SDL2?/|^SDL(_\w+)?\.h$'), 'PkgConfig::SDL2'),
    (re.compile(r'^sqlite3\.h$'), 'PkgConfig::SQLITE3'),
    (re.compile(r'^curl/'), 'PkgConfig::CURL'),
    (re.compile(r'^tinyxml2\.h$'), 'PkgConfig::TINYXML2'),
    (re.compile(r'^fontconfig/'), 'PkgConfig::FONTCONFIG'),
    (re.compile(r'^jni\.h$'), 'engine'),
    (re.compile(r'^rapidjson/'), 'rapidjson'),
]


def read_layers(path):
    layers = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            name, folders, allowed = line.split('|')
            layers.append((name, [x for x in folders.split(',') if x], set(allowed.split(','))))
    return layers


def owner_of(directory, owned):
    """The library owning a folder (relative, '/'-separated): the deepest matching folder."""
    best, best_len = None, -1
    for folder, (name, recursive) in owned.items():
        if directory == folder or (recursive and directory.startswith(folder + '/')):
            if len(folder) > best_len:
                best, best_len = name, len(folder)
    return best


def check(root, layers):
    owned = {}
    for name, folders, _ in layers:
        for folder in folders:
            recursive = folder.endswith('/**')
            owned[folder[:-3] if recursive else folder] = (name, recursive)
    allowed = {name: links for name, _, links in layers}
    faults = []
    for folder in sorted(owned):
        base = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            rel_dir = os.path.relpath(dirpath, root).replace(os.sep, '/')
            lib = owner_of(rel_dir, owned)
            if lib != owned[folder][0]:
                continue  # another library's folder (checked from there), or not owned at all
            for fname in sorted(filenames):
                if not fname.endswith(('.h', '.cpp')):
                    continue
                path = os.path.join(dirpath, fname)
                with open(path, encoding='utf-8', errors='replace') as f:
                    text = f.read()
                for number, match in enumerate_includes(text):
                    header = match
                    target = None
                    head_dir = os.path.dirname(header)
                    if head_dir:
                        target = owner_of(head_dir, owned)
                    if target is None:
                        for pattern, package in EXTERNAL:
                            if pattern.search(header):
                                target = package
                                break
                    if target is not None and target not in allowed[lib]:
                        faults.append(f'{rel_dir}/{fname}:{number}: {lib} includes {header} '
                                      f'({target}), which it does not link')
    return faults


def enumerate_includes(text):
    for match in INCLUDE.finditer(text):
        line = text.count('\n', 0, match.start()) + 1
        yield line, match.group(1)


def self_test(root, layers):
    plants = [
        ('core/rules/TableMatrix.cpp', '#include <app/ThemeManager.h>', 'app/ThemeManager.h'),
        ('core/rules/TableMatrix.cpp', '#include <SDL.h>', 'SDL.h'),
        ('engine/scene/Node.cpp', '#include "core/GridCom.h"', 'core/GridCom.h'),
        ('storage/UserDefaultEnc.cpp', '#include "ui/Util.h"', 'ui/Util.h'),
    ]
    with tempfile.TemporaryDirectory() as tmp:
        for _, folders, _ in layers:
            for folder in folders:
                top = folder.split('/')[0]
                if not os.path.exists(os.path.join(tmp, top)) and os.path.isdir(os.path.join(root, top)):
                    shutil.copytree(os.path.join(root, top), os.path.join(tmp, top))
        if check(tmp, layers):
            print('self-test: the clean copy already fails')
            return 1
        for path, line, _ in plants:
            with open(os.path.join(tmp, path), 'a') as f:
                f.write('\n' + line + '\n')
        faults = check(tmp, layers)
        missed = [header for path, _, header in plants if not any(header in x and path in x for x in faults)]
        for header in missed:
            print(f'self-test: the planted include of {header} was not reported')
        return 1 if missed else 0


def main(argv):
    if argv[1:2] == ['--self-test']:
        return self_test(argv[2], read_layers(argv[3]))
    faults = check(argv[1], read_layers(argv[2]))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
