#!/usr/bin/env bash
# The Python package as pip users get it, offline, in venvs of the system's python3 that hold
# nothing but pip: `pip install ./python` works, `pip wheel` builds a wheel with every file of
# python/orvex, and the wheel installed in a fresh venv runs a session with the installed library.
#   python_wheel_test.sh BUILD-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export PIP_NO_INDEX=1 PIP_NO_CACHE_DIR=1 PIP_DISABLE_PIP_VERSION_CHECK=1
unset PYTHONPATH ORVEX_LIBRARY

for component in runtime simfront; do
  cmake --install "$build" --prefix "$work/prefix" --component "$component" > /dev/null
done
library=$(find "$work/prefix" -name liborvex_ctp.so.2)

/usr/bin/python3 -m venv "$work/builder"
"$work/builder/bin/pip" install -q "$source_dir/python" || fail "pip install ./python"
"$work/builder/bin/pip" wheel -q --no-deps -w "$work/dist" "$source_dir/python" || fail "pip wheel ./python"
wheel=$(ls "$work/dist"/orvex-*-py3-none-any.whl)

# Every file of the package, and nothing byte-compiled.
(cd "$source_dir/python" && find orvex -type f ! -path '*__pycache__*' ! -name '*.pyc' | sort) > "$work/expected"
/usr/bin/python3 -c '
import sys, zipfile
names = zipfile.ZipFile(sys.argv[1]).namelist()
print("\n".join(sorted(n for n in names if n.startswith("orvex/"))))' "$wheel" > "$work/packed"
diff "$work/expected" "$work/packed" || fail "the wheel's files differ from python/orvex (< missing, > extra)"

/usr/bin/python3 -m venv "$work/user"
"$work/user/bin/pip" install -q "$wheel"
cd "$work"  # away from the source tree, which holds another orvex
"$work/user/bin/python" -c '
import sys, orvex
assert orvex.__file__.startswith(sys.argv[1]), orvex.__file__
print("orvex", orvex.__version__, "from", orvex.__file__)' "$work/user/" || fail "the venv imports orvex from elsewhere"
"$source_dir/examples/run_examples_test.sh" "$work/prefix/bin/orvex_simfront" "$work/user/bin/python" \
  "$source_dir/examples/trading_session.py" --library "$library" --front FRONT --password orvex-sim-2026 \
  --workdir session-data
echo "wheel $(basename "$wheel"): built offline, complete, and ran a session from a fresh venv"
