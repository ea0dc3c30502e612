#!/usr/bin/python3
"""Packs the game's files for the page (run by the browser build): each file goes into the
pack of the moment the game first reads it.

  first  what the first screens read: the story, the splash and the loading screen
  start  everything else the game reads, streamed behind the first screens; the loading screen
         waits for them
  need   the parts of the typing set and of the emoji, one pack each, fetched when the game
         asks for one

A pack is its files' bytes one after another; OUT/packs.json lists each pack's files (their
path in the game's file system, offset, length), and web/packs.js writes them into it. A pack is
named after its digest, and none is over LIMIT bytes.

  web_packs.py OUT RES_DIR ASSET_DIR FONT_DIR
"""
import fnmatch
import hashlib
import json
import os
import sys

LIMIT = 1536 * 1024  # a cut download loses little; few enough requests

# What the splash and the loading screen read, by their path in the game's file system: the story
# and the game's words of every edition among them, since the language is chosen before the splash.
FIRST = ['/res/settings.plist', '/res/*/settings.plist', '/res/texts/*', '/res/loading.plist', '/res/LoadingScene.csb',
         '/assets/res/splash_h1136.png', '/assets/res/loading/*']
# The start's files in the order the game reads them after the loading screen: the opening first.
START_ORDER = ['/fonts/faces.txt', '/fonts/regular.otf', '/fonts/bold.otf', '/res/*.fnt', '/res/OpScene.csb',
               '/res/sounds.plist', '/assets/res/sound/bgm_opening.*', '/res/oped0*', '/assets/res/oped0*',
               '/res/*.plist', '/assets/res/*', '/res/*', '/assets/*']


def files_under(root, mount, skip):
    out = []
    for base, dirs, names in os.walk(root):
        dirs.sort()
        for name in sorted(names):
            src = os.path.join(base, name)
            path = mount + '/' + os.path.relpath(src, root)
            if not any(fnmatch.fnmatch(path, p) for p in skip):
                out.append((path, src))
    return out


def rank(path, patterns):
    return next((i for i, p in enumerate(patterns) if fnmatch.fnmatch(path, p)), len(patterns))


def write_pack(out, name, when, files):
    blob, contents = bytearray(), []
    for path, src in files:
        with open(src, 'rb') as fh:
            data = fh.read()
        contents.append({'path': path, 'offset': len(blob), 'bytes': len(data)})
        blob += data
    digest = hashlib.sha256(blob).hexdigest()
    file = 'packs/%s.%s.pack' % (name, digest[:8])
    target = os.path.join(out, file)
    if not os.path.exists(target):
        with open(target + '.tmp', 'wb') as fh:
            fh.write(blob)
        os.replace(target + '.tmp', target)
    return {'name': file, 'when': when, 'bytes': len(blob), 'sha256': digest, 'contents': contents}


def main():
    out, res, assets, fonts = sys.argv[1:5]
    files = (files_under(res, '/res', ['/res/art/*', '*.txt', '*.md']) +
             files_under(assets, '/assets', ['*.stamp']) +
             files_under(fonts, '/fonts', ['*.txt']) + [('/fonts/faces.txt', os.path.join(fonts, 'faces.txt'))])
    need = [f for f in files if fnmatch.fnmatch(f[0], '/fonts/typing-*') or fnmatch.fnmatch(f[0], '/fonts/emoji-*')]
    first = [f for f in files if rank(f[0], FIRST) < len(FIRST)]
    start = sorted((f for f in files if f not in need and f not in first), key=lambda f: rank(f[0], START_ORDER))
    for path, src in files:
        if os.path.getsize(src) > LIMIT:
            sys.exit('web_packs: %s is %d bytes, over a pack\'s %d' % (path, os.path.getsize(src), LIMIT))

    os.makedirs(os.path.join(out, 'packs'), exist_ok=True)
    packs = [write_pack(out, 'first', 'first', first)]
    run, size = [], 0
    for f in start:
        bytes_ = os.path.getsize(f[1])
        if run and size + bytes_ > LIMIT:
            packs.append(write_pack(out, 'start-%d' % (len(packs)), 'start', run))
            run, size = [], 0
        run.append(f)
        size += bytes_
    if run:
        packs.append(write_pack(out, 'start-%d' % (len(packs)), 'start', run))
    for f in sorted(need):
        packs.append(write_pack(out, 'need-' + os.path.splitext(os.path.basename(f[0]))[0], 'need', [f]))

    # The packs of earlier builds go.
    kept = {os.path.basename(p['name']) for p in packs}
    for name in os.listdir(os.path.join(out, 'packs')):
        if name.split('.pack')[0] + '.pack' not in kept:
            os.remove(os.path.join(out, 'packs', name))
    with open(os.path.join(out, 'packs.json'), 'w') as fh:
        json.dump(packs, fh, indent=1)


main()
