#!/usr/bin/python3
"""Writes the page's manifest, OUT/files.json, and a brotli and a gzip copy beside every file the
page serves (NAME.br, NAME.gz), for a server to send to a browser that accepts them. A copy newer
than its file is kept.

  web_manifest.py OUT first=NAME,... page=NAME,...

The packs come from OUT/packs.json (cmake/web_packs.py), in their order after the game's files;
each entry gives its name inside OUT, its bytes as stored and compressed, its SHA-256 and when the
page needs it (page, first, start, need). web/packs.js reads it.
"""
import hashlib
import json
import os
import subprocess
import sys


def compressed(path):
    sizes = {}
    for ext, command in (('br', ['brotli', '-q', '11', '-f', '-o']), ('gz', None)):
        copy = path + '.' + ext
        if not os.path.exists(copy) or os.path.getmtime(copy) < os.path.getmtime(path):
            if command:
                subprocess.run(command + [copy + '.tmp', path], check=True)
            else:
                with open(copy + '.tmp', 'wb') as fh:
                    subprocess.run(['gzip', '-9', '-n', '-c', path], stdout=fh, check=True)
            os.replace(copy + '.tmp', copy)
        sizes[ext] = os.path.getsize(copy)
    return sizes


def entry(out, name, when, extra=None):
    path = os.path.join(out, name)
    with open(path, 'rb') as fh:
        digest = hashlib.sha256(fh.read()).hexdigest()
    e = {'name': name, 'when': when, 'bytes': os.path.getsize(path), 'sha256': digest}
    e.update(compressed(path))
    if extra:
        e.update(extra)
    return e


def main():
    out = sys.argv[1]
    groups = dict(arg.split('=', 1) for arg in sys.argv[2:])
    files = [entry(out, n, 'page') for n in groups.get('page', '').split(',') if n]
    files += [entry(out, n, 'first') for n in groups.get('first', '').split(',') if n]
    with open(os.path.join(out, 'packs.json')) as fh:
        for pack in json.load(fh):
            files.append(entry(out, pack['name'], pack['when'], {'contents': pack['contents']}))
    version = hashlib.sha256(''.join(f['name'] + f['sha256'] for f in files).encode()).hexdigest()[:16]
    path = os.path.join(out, 'files.json')
    text = json.dumps({'version': version, 'files': files}, indent=1, ensure_ascii=False)
    old = open(path).read() if os.path.exists(path) else None
    if text != old:
        with open(path, 'w') as fh:
            fh.write(text)
    compressed(path)


main()
