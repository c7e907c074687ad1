"""The package's copyright file read as Debian's machine-readable format (copyright-format 1.0)
by python3-debian, strictly, and its licences set against the metainfo's.

    copyright_check.py COPYRIGHT METAINFO SOURCE_DIR

Every Files stanza has a copyright and a licence whose text is given, in the stanza or in a
License stanza; every pattern names files of the source tree; the program's sources carry the
metainfo's project_license, and the metainfo itself its metadata_license.
"""
import fnmatch
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

from debian import copyright as debian_copyright

# The metainfo writes SPDX identifiers; Debian's format has its own short names for some.
DEBIAN_NAME_OF_SPDX = {"MIT": "Expat", "CC0-1.0": "CC0-1.0"}


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def main(copyright_path, metainfo_path, source_dir):
    with open(copyright_path, encoding="utf-8") as stream:
        try:
            parsed = debian_copyright.Copyright(stream, strict=True)
        except (debian_copyright.Error, ValueError) as error:
            fail(f"{copyright_path} is not in the machine-readable format: {error}")
    if not parsed.header.known_format():
        fail(f"unknown Format: {parsed.header.format}")

    texts = {paragraph.license.synopsis: paragraph.license.text
             for paragraph in parsed.all_license_paragraphs()}
    for name, text in texts.items():
        if not text.strip():
            fail(f"the License stanza {name} has no text")

    tracked = subprocess.run(["git", "-C", source_dir, "ls-files"], check=True,
                             capture_output=True, text=True).stdout.split()
    for paragraph in parsed.all_files_paragraphs():
        patterns = " ".join(paragraph.files)
        if not paragraph.copyright:
            fail(f"Files: {patterns} has no Copyright")
        licence = paragraph.license
        if not licence.text.strip() and licence.synopsis not in texts:
            fail(f"Files: {patterns} names the licence {licence.synopsis}, whose text is nowhere")
        for pattern in paragraph.files:
            if not fnmatch.filter(tracked, pattern):
                fail(f"Files: {pattern} matches no file of the source tree")

    metainfo = ElementTree.parse(metainfo_path).getroot()
    metainfo_name = os.path.relpath(metainfo_path, source_dir)
    for field, path in (("project_license", "main.cpp"), ("metadata_license", metainfo_name)):
        spdx = metainfo.findtext(field)
        paragraph = parsed.find_files_paragraph(path)
        actual = paragraph.license.synopsis if paragraph else None
        if actual != DEBIAN_NAME_OF_SPDX.get(spdx):
            fail(f"the metainfo's {field} is {spdx}, but the copyright file gives {path} {actual}")
    print(f"{copyright_path}: {len(list(parsed.all_files_paragraphs()))} Files stanzas, "
          f"licences {', '.join(sorted(texts))}")


if __name__ == "__main__":
    main(*sys.argv[1:])
