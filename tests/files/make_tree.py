#!/usr/bin/env python3
"""Writes the file search's large test tree under ROOT: 2,000 folders (40 at the top, 49 in
each of them), 50 empty files in each, 100,000 in all. Every tenth file is an MP3 by name, its
extension in one of three cases; the others carry names that only look like one ("x.mp3.bak",
"x_mp3", "mp3 x.wav"). The root itself holds folders only. Names mix blanks and Cyrillic.
The same tree every run.  Usage: make_tree.py ROOT"""
import os
import sys

TOP, SUB, FILES = 40, 49, 50
WORDS = ["утро", "Night", "вечер", "mix", "Песня", "live", "demo", "Дорога", "intro", "edit"]
MP3 = [".mp3", ".MP3", ".Mp3"]
LOOKALIKES = [".mp3.bak", "_mp3", ".mp2", ".MP4", ".wav", ".flac", ".txt", ".jpg", ".m3u", ""]


def word(n):
    return WORDS[n % len(WORDS)]


def main(root):
    folders = []
    for t in range(TOP):
        top = os.path.join(root, "Исполнитель %02d %s" % (t, word(t)))
        folders.append(top)
        folders.extend(os.path.join(top, "Альбом %02d %s" % (s, word(t + s))) for s in range(SUB))
    made = mp3s = 0
    for d in folders:
        os.makedirs(d, exist_ok=True)
        for f in range(FILES):
            if made % 10 == 7:
                name = "%02d %s%s" % (f, word(made), MP3[made // 10 % len(MP3)])
                mp3s += 1
            else:
                name = "%02d mp3 %s%s" % (f, word(made), LOOKALIKES[made % len(LOOKALIKES)])
            open(os.path.join(d, name), "wb").close()
            made += 1
    print("folders=%d files=%d mp3=%d" % (len(folders), made, mp3s))


if __name__ == "__main__":
    main(sys.argv[1])
