#!/usr/bin/python3
"""run_expect.py REGEX COMMAND [ARG...]

Runs the command and passes when it exits with status 0 and its standard
output matches REGEX (Python syntax; '.' also matches a line end, '^' and '$'
are the start and the end of the whole output). A crash or a sanitizer abort
after the matching text fails.
"""
import re
import subprocess
import sys

regex, cmd = sys.argv[1], sys.argv[2:]
r = subprocess.run(cmd, capture_output=True, text=True)
sys.stdout.write(r.stdout)
sys.stderr.write(r.stderr)
if r.returncode != 0:
    sys.exit(f"exit status {r.returncode}: {' '.join(cmd)}")
if not re.search(regex, r.stdout, re.DOTALL):
    sys.exit(f"the output does not match {regex!r}")
