#!/usr/bin/python3
"""The 21 MB document of bench_markup_xml written to a file with lxml (python3-lxml), for a
figure beside BM_XmlFileTwentyOneMegabytes: the same text, the same way to its place (a
temporary file beside the target, flushed to disk, renamed over it), mean MB/s as Google
Benchmark counts them (bytes of the written file, 2^20 to the MB).

    bench/markup_lxml.py [seconds]     (Debian's python3, which python3-lxml serves)
"""
import os
import sys
import tempfile
import time

from lxml import etree

LARGE = 21 * 1024 * 1024


def document(size):
    """The same text as document() in markup_xml.cpp: keep the two alike."""
    parts = ['<?xml version="1.0" encoding="UTF-8"?>\r\n<Statistics Version=\'3\'>\r\n']
    length = len(parts[0])
    i = 0
    while length < size:
        n = str(i)
        part = ('  <Session Id="' + n + "\" Kind='daily'>\r\n"
                "    <Program>TariffDesk</Program>\r\n"
                "    <Started>2022/07/10 09:05:07</Started>\r\n"
                "    <Ratings>" + n + "</Ratings>\r\n"
                "    <Note>priced " + n + " pieces at retail and commercial prices</Note>\r\n"
                "    <Empty></Empty>\r\n"
                "  </Session>\r\n")
        parts.append(part)
        length += len(part)
        i += 1
    parts.append("</Statistics>\r\n")
    return "".join(parts).encode()


def rounds(seconds, step):
    """Runs step until seconds have passed (at least three times), after one round that is not
    counted (as Google Benchmark warms up); the mean time of a round and the count."""
    step()
    start = time.perf_counter()
    count = 0
    while count < 3 or time.perf_counter() - start < seconds:
        step()
        count += 1
    return (time.perf_counter() - start) / count, count


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 2.0
    tree = etree.ElementTree(etree.fromstring(document(LARGE)))
    folder = tempfile.mkdtemp(prefix="bench_lxml_")
    target = os.path.join(folder, "Statistics.xml")

    def in_memory():
        return etree.tostring(tree, xml_declaration=True, encoding="UTF-8")

    def to_file():
        pending = target + ".pending"
        with open(pending, "wb") as out:
            tree.write(out, xml_declaration=True, encoding="UTF-8")
            out.flush()
            os.fsync(out.fileno())
        os.rename(pending, target)

    try:
        t, n = rounds(seconds, in_memory)
        size = len(in_memory())
        print(f"lxml XML form in memory: {size / t / 2**20:7.1f} MB/s  ({t * 1e3:.1f} ms, {n} rounds)")
        t, n = rounds(seconds, to_file)
        size = os.path.getsize(target)
        print(f"lxml XML file          : {size / t / 2**20:7.1f} MB/s  ({t * 1e3:.1f} ms, {n} rounds)")
    finally:
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        os.rmdir(folder)


if __name__ == "__main__":
    main()
