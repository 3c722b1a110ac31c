#!/usr/bin/env bash
# Prints the folder of the CIFs that Debian's pymatgen-test-files package
# ships (tools/install-deps.sh installs it). Exit status 1 when the package
# is not there: the tests that read its files fail rather than skip.
#   pymatgen_cifs.sh [CACHE]   (CACHE is no longer used)
set -uo pipefail
dir=/usr/share/doc/pymatgen-test-files/examples/test_files
if [ -d "$dir" ]; then echo "$dir"; exit 0; fi
echo "pymatgen-test-files is not installed (tools/install-deps.sh installs it)" >&2
exit 1
