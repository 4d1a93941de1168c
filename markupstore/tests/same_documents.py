#!/usr/bin/env python3
"""Reads pairs of XML files with lxml, an original and the form the XML library wrote of it,
and says of each pair whose two documents differ how they differ. A pair is one line of the
list file: the two paths, split by a tab. The exit code is the number of pairs that differ
(at most 100); 2 alone, with a word on standard error, when lxml is missing.

The library keeps no comments, instructions or white space between elements and trims the
ends of a value, so the documents are compared in a form without them: every element with
its name, its namespaces, its attributes in their order, its text and the text after it,
each with its runs of white space made one blank and its ends trimmed.
"""

import sys

try:
    from lxml import etree
except ImportError:
    print("python3-lxml is needed", file=sys.stderr)
    sys.exit(2)


def words(text):
    return " ".join((text or "").split())


def canonical(element):
    return (
        element.tag,
        sorted(element.nsmap.items(), key=lambda kv: (kv[0] or "", kv[1])),
        [(name, words(value)) for name, value in element.attrib.items()],
        words(element.text),
        [canonical(child) + (words(child.tail),)
         for child in element if isinstance(child.tag, str)],
    )


def read(path):
    parser = etree.XMLParser(resolve_entities=False, remove_comments=True, remove_pis=True,
                             no_network=True, huge_tree=True)
    return etree.parse(path, parser).getroot()


def first_difference(a, b, where):
    if a[:4] != b[:4]:
        return "%s: %r against %r" % (where, a[:4], b[:4])
    if len(a[4]) != len(b[4]):
        return "%s: %d children against %d" % (where, len(a[4]), len(b[4]))
    for n, (x, y) in enumerate(zip(a[4], b[4])):
        if x[5] != y[5]:
            return "%s/%s[%d]: text after it %r against %r" % (where, x[0], n + 1, x[5], y[5])
        found = first_difference(x, y, "%s/%s[%d]" % (where, x[0], n + 1))
        if found:
            return found
    return None


def main():
    differing = 0
    with open(sys.argv[1], encoding="utf-8") as pairs:
        for line in pairs:
            original, written = line.rstrip("\n").split("\t")
            try:
                wanted = canonical(read(original))
            except etree.XMLSyntaxError:
                continue  # what lxml itself refuses says nothing of the library
            try:
                got = canonical(read(written))
            except etree.XMLSyntaxError as error:
                print("%s: the written form does not read: %s" % (original, error))
                differing += 1
                continue
            found = first_difference(wanted, got, "")
            if found:
                print("%s: %s" % (original, found))
                differing += 1
    return min(differing, 100)


if __name__ == "__main__":
    sys.exit(main())
