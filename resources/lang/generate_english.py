#!/usr/bin/env python3
"""Writes English.zlf, the English language file, from the program's own texts.

The program is written in English, so the English file maps every message to itself; only the
Italian keys of the standard dialog captions get English values. Messages are the literal texts
passed to LF_TradStr and LF_TradStrArgs in the sources; the forms' sections (controls by object
name with their English texts) and the messages the screens ask come from the gallery's walk,
read from the standard input. A message the file already holds and neither finds (a text handed to
a message box, asked only on an error path) is kept. The English file is the template of the
other languages.

Run from the repository's root after adding or changing a text:
  build/bin/ZandrexScreenGallery --keys | python3 resources/lang/generate_english.py
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUTPUT = ROOT / "resources" / "lang" / "English.zlf"
SOURCE_FOLDERS = ["foundation", "transport", "desktopcontrol", "server", "companions", "ui", "apps"]
DIALOG_CAPTIONS = [("Attenzione", "Warning"), ("Errore", "Error"), ("Informazione", "Information"),
                   ("Conferma", "Confirm"), ("Si", "Yes"), ("No", "No"), ("OK", "OK"),
                   ("Annulla", "Cancel"), ("Riprova", "Retry"), ("Aggiungi variabili", "Add variables")]
MESSAGE_CALL = re.compile(r'LF_TradStr(?:Args)?\(\s*(?:QStringLiteral|u)\(\s*"((?:[^"\\]|\\.)*)"')


def ini_escape(text):
    return text.replace("[", "&#91;").replace("]", "&#93;").replace("=", "&#61;")


def messages():
    found = []
    for folder in SOURCE_FOLDERS:
        for path in sorted((ROOT / folder).rglob("*.cpp")) if (ROOT / folder).exists() else []:
            for match in MESSAGE_CALL.finditer(path.read_text(encoding="utf-8")):
                text = bytes(match.group(1), "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")
                if text and text not in found:
                    found.append(text)
    return found


def walked_sections(listing):
    """Section -> [(key, text)] from the gallery's key listing, in the order asked."""
    sections = {}
    current = None
    for line in listing.splitlines():
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1], [])
        elif current is not None and "=" in line:
            current.append(tuple(line.split("=", 1)))
    return sections


def kept_messages():
    """The message keys of the English file as it is, in its order."""
    if not OUTPUT.exists():
        return []
    kept = []
    in_messages = False
    for line in OUTPUT.read_bytes().decode("utf-16").splitlines():
        if line.startswith("[") and line.endswith("]"):
            in_messages = line == "[MESSAGES_STRINGS]"
        elif in_messages and "=" in line:
            kept.append(line.split("=", 1)[0])
    return kept


def main():
    sections = walked_sections(sys.stdin.read())
    lines = ["[MESSAGES_STRINGS]"]
    keys = set()
    for key, value in DIALOG_CAPTIONS:
        lines.append(f"{ini_escape(key)}={value}")
        keys.add(key.lower())
    walked = [key for key, _ in sections.pop("MESSAGES_STRINGS", [])]
    for text in walked + [ini_escape(text) for text in messages()] + kept_messages():
        if text.lower() not in keys:
            lines.append(f"{text}={text}")
            keys.add(text.lower())
    for section, entries in sections.items():
        lines.append(f"[{section}]")
        lines.extend(f"{key}={text}" for key, text in entries)
    OUTPUT.write_bytes(b"\xff\xfe" + ("\r\n".join(lines) + "\r\n").encode("utf-16-le"))


if __name__ == "__main__":
    main()
