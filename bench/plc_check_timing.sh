#!/bin/sh
# Times `tessera-cli plc-check` on 512 read and 512 write rules towards one PLC: the S7comm test server of the
# tests (tests/s7server) on 127.0.0.1, PDU size 240. Usage: bench/plc_check_timing.sh BUILD_DIR [RUNS]
# BUILD_DIR holds workspace/tessera-cli; the server's packages are installed into BUILD_DIR/s7server when missing.
set -eu
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
runs=${2:-5}
cli=$build/workspace/tessera-cli
[ -d "$build/s7server/node_modules/node-snap7" ] || sh tests/s7server/install.sh "$build/s7server"
work=$(mktemp -d)
trap 'exec 3>&-; rm -rf "$work"' EXIT
mkfifo "$work/in"
NODE_PATH=$build/s7server/node_modules node tests/s7server/server.js <"$work/in" >"$work/ports" &
exec 3>"$work/in"
while [ ! -s "$work/ports" ]; do sleep 0.1; done
port=$(sed 's/.*"port":\([0-9]*\).*/\1/' "$work/ports")

rule() { # enable... attributes of one rule; $1 read|write, $2 data type, $3 DB number, $4 PLC Add, $5 area
    printf '<row Enable="Y" PLC_Address="127.0.0.1" PLC_Port="%s" PLC_Type="S71200" Rack="0" Slot="1" ' "$port"
    printf 'Data_Type="%s" String_Len="" Data_Identifier="%s" DB_Number="%s" PLC_Area="%s" PLC_Add="%s" ' \
        "$2" "$6" "$3" "$5" "$4"
    printf 'PLC_Bit="0" PollTime="1000" '
    [ "$1" = write ] && printf 'OnChange="Y" OnCMD="N" '
    printf 'Position="0" Bit="0" Swap="N" SwapWord="N" Mnemonic=""/>'
}
mkdir -p "$work/project"
{
    printf '<S7_Protocol><S7_Protocol_Read>'
    i=0; while [ $i -lt 512 ]; do rule read Word 5 $((i % 32 * 2)) "Inputs (I)" DB; i=$((i + 1)); done
    printf '</S7_Protocol_Read><S7_Protocol_Write>'
    i=0; while [ $i -lt 512 ]; do rule write Byte 0 $((i % 32)) "Flags (M) (Merker)" OB; i=$((i + 1)); done
    printf '</S7_Protocol_Write></S7_Protocol><!--SW_VERSION = 1.000-->'
} >"$work/project/S7_Protocol.xml"

n=0
while [ $n -lt "$runs" ]; do
    start=$(date +%s%N)
    "$cli" plc-check "$work/project" >"$work/out"
    end=$(date +%s%N)
    echo "run $((n + 1)): $(( (end - start) / 1000000 )) ms for $(grep -c ' ok ' "$work/out") rules ok of $(wc -l <"$work/out")"
    n=$((n + 1))
done
