#!/usr/bin/env bash
# orvex_ctp.dll exports exactly what liborvex_ctp.so exports: the names of the DLL's export table
# (objdump -p) against the Linux library's defined dynamic symbols (nm -D).
#   dll_exports_test.sh OBJDUMP DLL NM SHARED_LIBRARY
set -euo pipefail
objdump=$1 dll=$2 nm=$3 so=$4
windows=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | sort)
linux=$("$nm" -D --defined-only "$so" | awk '{print $3}' | sort)
echo "orvex_ctp.dll:"; echo "$windows" | sed 's/^/  /'
echo "liborvex_ctp.so:"; echo "$linux" | sed 's/^/  /'
[ -n "$linux" ] || { echo "no exports read from $so"; exit 1; }
[ "$windows" = "$linux" ] || { echo "the export lists differ"; exit 1; }
