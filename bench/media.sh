#!/usr/bin/env bash
# Streams a 200 MB file and many small ranges over loopback from the media server and from
# nginx serving the same file, with the same client, and prints the figures and their ratio.
#   bench/media.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-bench}

cmake -S . -B "$build_dir" -G Ninja -DTESSAVOL_BENCH=ON \
  -DTESSAVOL_TESTS=OFF -DTESSAVOL_SHELL=OFF >/dev/null
ninja -C "$build_dir" tessavol_bench | grep -v "^\[" || true

work=$(mktemp -d)
nginx_pid=
cleanup() {
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/www" "$work/temp"
chmod a+rx "$work" "$work/www"  # nginx workers run as another user when started by root
head -c 200000000 /dev/urandom >"$work/www/media.bin"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

cat >"$work/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  client_body_temp_path $work/temp/body;
  proxy_temp_path $work/temp/proxy;
  fastcgi_temp_path $work/temp/fastcgi;
  uwsgi_temp_path $work/temp/uwsgi;
  scgi_temp_path $work/temp/scgi;
  server {
    listen 127.0.0.1:$port;
    root $work/www;
  }
}
CONF
nginx -p "$work" -e "$work/error.log" -c "$work/nginx.conf" &
nginx_pid=$!
for _ in $(seq 50); do
  curl --silent --head --output /dev/null "http://127.0.0.1:$port/media.bin" && break
  sleep 0.1
done

TESSAVOL_BENCH_MEDIA_FILE="$work/www/media.bin" TESSAVOL_BENCH_NGINX_PORT=$port \
  "$build_dir/bench/tessavol_bench" --benchmark_filter='^BM_Media' --benchmark_repetitions=6 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$work/result.json"

python3 - "$work/result.json" <<'PY'
import json, sys
benchmarks = json.load(open(sys.argv[1]))["benchmarks"]
failed = {b["run_name"]: b["error_message"] for b in benchmarks if b.get("error_occurred")}
if failed:
    sys.exit(f"benchmarks failed: {failed}")
runs = {b["run_name"]: b for b in benchmarks if b.get("aggregate_name") == "median"}
def figure(kind, server):
    run = runs[f"BM_Media{kind}/{server}/real_time"]
    return run["bytes_per_second"] / 1e6 if kind == "WholeFile" else run["items_per_second"]
for kind, unit in (("WholeFile", "MB/s (200 MB file, one connection)"), ("SmallRanges", "requests/s (4 KiB ranges, one connection each)")):
    ours, theirs = figure(kind, "tessavol"), figure(kind, "nginx")
    print(f"{kind:12} tessavol {ours:10.1f}  nginx {theirs:10.1f}  {unit}; tessavol/nginx = {ours / theirs:.2f}")
PY
