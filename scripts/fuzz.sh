#!/bin/sh
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and runs each for SECONDS
# (default 60), starting from seeds taken from tests/data. Exits non-zero when any target finds a fault; the
# input that shows it is kept in build/fuzz/findings/. The corpora grow in build/fuzz/corpus/ from run to run.
set -eu
SECONDS_PER_TARGET=${1:-60}
cd "$(dirname "$0")/.."
ROOT=$(pwd)
CXX_FUZZ=${CXX_FUZZ:-}
if [ -z "$CXX_FUZZ" ]; then
    for c in clang++-14 clang++; do
        if command -v "$c" >/dev/null 2>&1; then CXX_FUZZ=$c; break; fi
    done
fi
[ -n "$CXX_FUZZ" ] || { echo "fuzz.sh: clang++ is missing (scripts/deps.sh installs it)" >&2; exit 2; }

BUILD=build/fuzz
cmake -S . -B $BUILD -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$CXX_FUZZ" \
    -DTESSERA_FUZZ=ON -DTESSERA_SANITIZE=ON -DTESSERA_BUILD_GUI=OFF -DTESSERA_BUILD_TESTS=OFF \
    -DTESSERA_BUILD_BENCH=OFF >/dev/null
cmake --build $BUILD

DATA=$ROOT/tests/data
SEEDS=$BUILD/seeds
rm -rf $SEEDS
mkdir -p $SEEDS $BUILD/corpus $BUILD/findings

seed() { # target, files...
    t=$1; shift
    mkdir -p $SEEDS/$t
    for f in "$@"; do cp "$f" "$SEEDS/$t/$(basename "$(dirname "$f")")_$(basename "$f")"; done
}
seed fuzz_language_file "$DATA"/lang/workspace/LANGUAGE/*.lng
seed fuzz_settings_file "$DATA"/shell/Tessera.xml
seed fuzz_par_gen "$DATA"/settings/*.xml "$DATA"/compiler/full/ParGen.xml "$DATA"/inspect/project/ParGen.xml
seed fuzz_s7_protocol "$DATA"/s7/*.xml "$DATA"/compiler/full/S7_Protocol.xml
mkdir -p $SEEDS/fuzz_lorawan_gateway $SEEDS/fuzz_compiler $SEEDS/fuzz_numbers $SEEDS/fuzz_bank_inspector
for f in "$DATA"/lorawan/*.xml "$DATA"/compiler/full/LoRaWAN_Gateway.xml "$DATA"/inspect/project/LoRaWAN_Gateway.xml; do
    # The first byte chooses the mode: gateway (even) or end node (odd).
    n=$(basename "$(dirname "$f")")_$(basename "$f")
    { printf 0; cat "$f"; } >$SEEDS/fuzz_lorawan_gateway/gateway_$n
    { printf 1; cat "$f"; } >$SEEDS/fuzz_lorawan_gateway/end_node_$n
done
for p in compiler/full inspect/project; do
    # The three project files separated by NUL bytes.
    { cat "$DATA/$p/ParGen.xml"; printf '\000'; cat "$DATA/$p/S7_Protocol.xml"; printf '\000'
      cat "$DATA/$p/LoRaWAN_Gateway.xml"; } >$SEEDS/fuzz_compiler/$(echo $p | tr / _)
    rm -rf $BUILD/seed-bin && mkdir -p $BUILD/seed-bin
    $BUILD/workspace/tessera-cli compile "$DATA/$p" --out $BUILD/seed-bin >/dev/null
    cp $BUILD/seed-bin/bank1.bin $SEEDS/fuzz_bank_inspector/$(echo $p | tr / _)_bank1.bin
    cp $BUILD/seed-bin/bank2.bin $SEEDS/fuzz_bank_inspector/$(echo $p | tr / _)_bank2.bin
done
mkdir -p $SEEDS/fuzz_csv_import
for f in "$DATA"/csv/*; do
    # The first byte chooses the table (devices, uplink, downlink, S7comm read, write) and the mode.
    n=$(basename "$f")
    for c in 0 1 2 3 4; do { printf "$c"; cat "$f"; } >$SEEDS/fuzz_csv_import/${c}_$n; done
done
i=0
for n in 0 42 -17 2147483647 -2147483648 2147483648 '$7FFFFFFF' 0x1F X10 ' +12' 255 256 \
         192.168.0.10 ' 10 . 0 . 0 . 1 ' 1.2.3 1.2.3.4.5 '$FF.0x10.X1.$0'; do
    printf '%s' "$n" >$SEEDS/fuzz_numbers/seed_$i
    i=$((i + 1))
done

# A PLC's replies: connection confirm, setup (PDU 240), a word, the two parts of a 300-byte read, a bit; then
# the same with the read refused.
bytes() { for b in "$@"; do printf "\\$(printf %o $((0x$b)))"; done; }
mkdir -p $SEEDS/fuzz_s7_reply
cc="03 00 00 0B 06 D0 00 01 00 01 00"
setup="03 00 00 1B 02 F0 80 32 03 00 00 00 01 00 08 00 00 00 00 F0 00 00 01 00 01 00 F0"
word="03 00 00 1B 02 F0 80 32 03 00 00 00 02 00 02 00 06 00 00 04 01 FF 04 00 10 01 F4"
bit="03 00 00 1A 02 F0 80 32 03 00 00 00 05 00 02 00 05 00 00 04 01 FF 03 00 01 01"
refused="03 00 00 16 02 F0 80 32 03 00 00 00 02 00 02 00 01 00 00 04 01 0A"
part() { # data bytes: the TPKT of a byte read reply holding that many bytes of 0x41
    n=$1; total=$((25 + n))
    bytes 03 00 $(printf '%02X %02X' $((total >> 8)) $((total & 255))) 02 F0 80 32 03 00 00 00 03 00 02 \
        $(printf '%02X %02X' $(((n + 4) >> 8)) $(((n + 4) & 255))) 00 00 04 01 FF 04 \
        $(printf '%02X %02X' $(((n * 8) >> 8)) $(((n * 8) & 255)))
    i=0; while [ $i -lt "$n" ]; do printf A; i=$((i + 1)); done
}
{ bytes $cc $setup $word; part 222; part 78; bytes $bit; } >$SEEDS/fuzz_s7_reply/session
{ bytes $cc $setup $refused; } >$SEEDS/fuzz_s7_reply/refused
bytes 03 00 00 0B 06 80 00 01 00 01 00 >$SEEDS/fuzz_s7_reply/disconnect

status=0
for target in $BUILD/fuzz/fuzz_*; do
    t=$(basename "$target")
    mkdir -p $BUILD/corpus/$t
    log=$BUILD/findings/$t.log
    if "$target" $BUILD/corpus/$t $SEEDS/$t -max_total_time="$SECONDS_PER_TARGET" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix=$BUILD/findings/$t- >"$log" 2>&1; then
        result=passed
    else
        result="FINDING (log $log; reproducer $BUILD/findings/$t-*)"
        status=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "$t: ${runs:-?} executions in ${SECONDS_PER_TARGET} s: $result"
done
exit $status
