#!/usr/bin/python3
"""What fontTools sees in a Type 1 font file, as text for the Type 1 tests.

  t1oracle.py eexec FILE        the decrypted eexec part after its 4 lead
                                bytes, through "currentfile closefile", as hex
  t1oracle.py charstrings FILE  "lenIV n", then "S <number> <hex>" per Subr
                                and "C <name> <hex>" per charstring: the
                                decrypted bytes, lead bytes included
"""
import sys

from fontTools import t1Lib
from fontTools.misc import eexec, psLib


def main():
    mode, path = sys.argv[1], sys.argv[2]
    data, _ = t1Lib.read(path)
    out = sys.stdout
    if mode == "eexec":
        for encrypted, chunk in t1Lib.findEncryptedChunks(data):
            if encrypted:
                plain, _ = eexec.decrypt(chunk, 55665)
                out.write(plain[4:].hex() + "\n")
                break
    elif mode == "charstrings":
        font = psLib.suckfont(data)
        private = font["Private"]
        out.write("lenIV %d\n" % private.get("lenIV", 4))
        for i, subr in enumerate(private.get("Subrs", [])):
            out.write("S %d %s\n" % (i, eexec.decrypt(subr, 4330)[0].hex()))
        for name, cs in font["CharStrings"].items():
            out.write("C %s %s\n" % (name, eexec.decrypt(cs, 4330)[0].hex()))
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
