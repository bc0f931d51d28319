# Sourced by scripts that need a simulated front of their own: starts SIMFRONT on a port the
# system chooses, with its data in WORK/front and the demo password orvex-sim-2026, stops it and
# removes WORK on exit, and sets $front to its address.
#   . scripts/own-front.sh SIMFRONT WORK [more front options]
own_front_simfront=$1
own_front_work=$2
shift 2
front_pid=""
own_front_cleanup() {
  if [ -n "$front_pid" ]; then kill "$front_pid" 2>/dev/null || true; wait "$front_pid" 2>/dev/null || true; fi
  rm -rf "$own_front_work"
}
trap own_front_cleanup EXIT

"$own_front_simfront" --data "$own_front_work/front" --listen 127.0.0.1:0 --demo-password orvex-sim-2026 \
  --kdf-iterations 2000 "$@" > "$own_front_work/front.out" 2>&1 &
front_pid=$!
for _ in $(seq 1 300); do
  grep -q '^listening tcp://' "$own_front_work/front.out" 2>/dev/null && break
  sleep 0.1
done
front=$(grep -m1 -o 'tcp://[0-9.:]*' "$own_front_work/front.out") || { cat "$own_front_work/front.out"; exit 1; }
