#!/usr/bin/env bash
# Whole-process figures of the companions, each paired with the SQLite
# shell doing the same work: the two run alternately (the order swapped
# every other pair), RUNS pairs (default 10), and each pair gives a ratio
# companion / peer. Printed per row: the median wall time of each, the
# median, min and max of the pairs' ratios, and the peak resident memory
# of each (median of the runs, from /usr/bin/time).
#
#   tarvik-est create + add of 15,872 items  vs  sqlite3 .import of the same CSV
#   tarvik-est dump of that estimate         vs  sqlite3 .dump of that database
#   tarvik-db create + import, 100,000 items vs  sqlite3 loading the same rows into
#                                                tables with keys and set indexes,
#                                                one transaction, synchronous=FULL
#   tarvik-db check of that database         vs  PRAGMA integrity_check of the peer's
#
# Usage: bench/companions.sh [BUILD_DIR]   (default build/bench, a Release build)
# Files go to a fresh folder under $TMPDIR (default /tmp): put it on a real disk.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/bench}/bin
runs=${RUNS:-10}
for p in "$bin/tarvik-est" "$bin/tarvik-db"; do
  [ -x "$p" ] || { echo "companions.sh: $p is not built (ninja -C ${1:-build/bench} tarvik-est tarvik-db)" >&2; exit 1; }
done
command -v sqlite3 >/dev/null || { echo "companions.sh: the sqlite3 shell is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "companions.sh: /usr/bin/time is not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-companions-XXXXXX")
trap 'rm -rf "$work"' EXIT

# ---- Data ------------------------------------------------------------------

# The estimate items: the rows of item_bench.
awk 'BEGIN {
  print "Item Description,Database Item Code,CSI Minor Section Code,Labor Mix,Labor Rate,Labor Prod," \
        "Equipment Rate,Equipment Prod,Materials Conv,Materials Waste,Materials Price," \
        "Subcontractor Unit Price,Other Unit Price,Takeoff Quantity"
  for (i = 0; i < 15872; i++)
    printf "Concrete footing %d,F%04d,%d,C-%d,32.5,0.%d,80,0.1,1.05,5,%d.25,1.5,0.25,%d\n",
      i, i % 10000, 3300 + i % 50, i % 9, 1 + i % 9, 1 + i % 40, 10 + i % 500
}' >"$work/items.csv"
est_table="CREATE TABLE item(descrip TEXT, code TEXT, minsec INTEGER, lmix TEXT, lrate REAL, lprod REAL,
  erate REAL, eprod REAL, conv REAL, waste REAL, mprice REAL, sup REAL, oup REAL, qty REAL)"

# The cost database: the files of db_import_bench.
db="$work/db"
mkdir "$db"
awk -v d="$db" 'BEGIN {
  f = d "/divisions.csv"; print "code,name" > f
  for (i = 1; i <= 16; i++) print i ",Division " i > f
  f = d "/major_sections.csv"; print "code,division,name" > f
  for (m = 0; m < 160; m++) print m + 1 "," m % 16 + 1 ",Major section " m + 1 > f
  f = d "/minor_sections.csv"; print "code,major,name" > f
  for (m = 0; m < 1000; m++) print 10000 + m "," m % 160 + 1 ",Minor section " m > f
  f = d "/names1.csv"; print "code,name" > f
  for (i = 1; i <= 10; i++) print i ",Material " i > f
  f = d "/names2.csv"; print "code,parent,name" > f
  for (i = 0; i < 100; i++) print 100 + i "," i % 10 + 1 ",Kind " i > f
  f = d "/names3.csv"; print "code,parent,name" > f
  for (i = 0; i < 1000; i++) print 1000 + i "," 100 + i % 100 ",Grade " i > f
  f = d "/classes.csv"; print "name" > f
  for (i = 0; i < 20; i++) print "Class " i > f
  f = d "/job_costs.csv"; print "name" > f
  for (i = 0; i < 16; i++) print 100 * (i + 1) " Phase" > f
  f = d "/formulas.csv"; print "code,name,unit,text,var1,unit1,var2,unit2" > f
  for (i = 1; i <= 10; i++) print i ",Area " i ",sqft,Length * Width + " i ",Length,ft,Width,ft" > f
  split("sqft lnft each cuyd sqyd", u, " ")
  f = d "/items.csv"
  print "minor,code,description,takeoff_unit,formula,labor_mix,labor_prod,labor_rate,mat_unit,mat_conv," \
        "mat_price,mat_waste,subcon_price,equip_mix,equip_prod,equip_rate,other_price,price_code,price_time," \
        "spare,unused_unit,by_name,class,job_cost" > f
  for (i = 0; i < 100000; i++) {
    minor = 10000 + i % 1000; unit = u[i % 5 + 1]
    printf "%d,%04d,\"Generated item %d, grade %d\",%s,%d,Carpenter,%.3f,52.5,%s,1.1,%.2f,5,%.2f,Backhoe,%.3f," \
           "95,%.2f,%d/%d,1767225600,0,,%d,Class %d,%d Phase\n",
      minor, int(i / 1000), i, i % 7, unit, i % 10 + 1, 0.01 + (i % 50) * 0.001, unit,
      1.5 + (i % 300) * 0.25, (i % 3) * 4.5, (i % 4) * 0.01, (i % 2) * 1.25, minor, int(i / 1000),
      1000 + i % 1000, i % 20, 100 * (i % 16 + 1) > f
  }
}'

# The fair peer of the import: every file into its own table with the
# engine's keys (unique where the engine's are) and an index per set
# (owner, then the member's sort key), all in one transaction.
cat >"$work/peer_import.sql" <<SQL
PRAGMA synchronous=FULL;
CREATE TABLE divisions(code INTEGER PRIMARY KEY, name TEXT);
CREATE TABLE major_sections(code INTEGER PRIMARY KEY, division INTEGER, name TEXT);
CREATE INDEX major_set ON major_sections(division, code);
CREATE TABLE minor_sections(code INTEGER PRIMARY KEY, major INTEGER, name TEXT);
CREATE INDEX minor_set ON minor_sections(major, code);
CREATE TABLE names1(code INTEGER PRIMARY KEY, name TEXT);
CREATE TABLE names2(code INTEGER PRIMARY KEY, parent INTEGER, name TEXT);
CREATE INDEX names2_set ON names2(parent, code);
CREATE TABLE names3(code INTEGER PRIMARY KEY, parent INTEGER, name TEXT);
CREATE INDEX names3_set ON names3(parent, code);
CREATE TABLE classes(name TEXT UNIQUE);
CREATE TABLE job_costs(name TEXT UNIQUE);
CREATE TABLE formulas(code INTEGER PRIMARY KEY, name TEXT, unit TEXT, text TEXT, var1 TEXT, unit1 TEXT,
  var2 TEXT, unit2 TEXT);
CREATE TABLE items(minor INTEGER, code TEXT, description TEXT, takeoff_unit TEXT, formula INTEGER,
  labor_mix TEXT, labor_prod REAL, labor_rate REAL, mat_unit TEXT, mat_conv REAL, mat_price REAL,
  mat_waste REAL, subcon_price REAL, equip_mix TEXT, equip_prod REAL, equip_rate REAL, other_price REAL,
  price_code TEXT, price_time INTEGER, spare INTEGER, unused_unit TEXT, by_name INTEGER, class TEXT,
  job_cost TEXT);
CREATE UNIQUE INDEX items_key ON items(minor, code);
CREATE INDEX items_code ON items(code);
CREATE INDEX items_by_name_set ON items(by_name, code);
CREATE INDEX items_class_set ON items(class, code);
CREATE INDEX items_job_cost_set ON items(job_cost, code);
BEGIN;
.import --csv --skip 1 $db/divisions.csv divisions
.import --csv --skip 1 $db/major_sections.csv major_sections
.import --csv --skip 1 $db/minor_sections.csv minor_sections
.import --csv --skip 1 $db/names1.csv names1
.import --csv --skip 1 $db/names2.csv names2
.import --csv --skip 1 $db/names3.csv names3
.import --csv --skip 1 $db/classes.csv classes
.import --csv --skip 1 $db/job_costs.csv job_costs
.import --csv --skip 1 $db/formulas.csv formulas
.import --csv --skip 1 $db/items.csv items
COMMIT;
SQL

# ---- Measuring -------------------------------------------------------------

# run CMD: wall milliseconds and peak resident kB of one run, "MS KB".
run() {
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/rss" bash -c "$1"
  t1=$(date +%s%N)
  echo "$(((t1 - t0) / 1000)) $(tail -n 1 "$work/rss")"
}

printf '%-22s %10s %10s %8s %8s %8s %10s %10s\n' row tarvik_ms peer_ms ratio min max tarvik_kb peer_kb

# pair NAME SETUP PRODUCT PEER: RUNS pairs, alternating which goes first.
pair() {
  local name=$1 setup=$2 product=$3 peer=$4 i a b
  : >"$work/pairs"
  for ((i = 0; i < runs; i++)); do
    bash -c "$setup"
    if ((i % 2 == 0)); then
      a=$(run "$product")
      b=$(run "$peer")
    else
      b=$(run "$peer")
      a=$(run "$product")
    fi
    echo "$a $b" >>"$work/pairs"
  done
  awk -v name="$name" '
    function median(v, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    { n++; pt[n] = $1 / 1000; pk[n] = $2; qt[n] = $3 / 1000; qk[n] = $4; r[n] = $1 / $3
      if (n == 1 || r[n] < lo) lo = r[n]; if (n == 1 || r[n] > hi) hi = r[n] }
    END { printf "%-22s %10.1f %10.1f %8.2f %8.2f %8.2f %10d %10d\n", name, median(pt, n), median(qt, n),
            median(r, n), lo, hi, median(pk, n), median(qk, n) }' "$work/pairs"
}

w=$work
pair "est create+add" "rm -f $w/a.est $w/a.db" \
  "$bin/tarvik-est create $w/a.est && $bin/tarvik-est add $w/a.est $w/items.csv >/dev/null" \
  "sqlite3 $w/a.db '$est_table' '.import --csv --skip 1 $w/items.csv item'"
pair "est dump" ":" "$bin/tarvik-est dump $w/a.est >/dev/null" "sqlite3 $w/a.db .dump >/dev/null"
pair "db create+import" "rm -f $w/t.db $w/t.dbd $w/t.db-journal $w/p.db $w/p.db-journal" \
  "$bin/tarvik-db create $w/t >/dev/null && $bin/tarvik-db import $w/t $db >/dev/null" \
  "sqlite3 -batch $w/p.db <$w/peer_import.sql >/dev/null"
pair "db check" ":" "$bin/tarvik-db check $w/t >/dev/null" "sqlite3 $w/p.db 'PRAGMA integrity_check' >/dev/null"
echo "runs per row: $runs; load: $(cut -d' ' -f1-3 /proc/loadavg)"
