#!/bin/sh
# Stands in for serupdate in the batch tests: it writes the progress lines and the result record
# that serupdate writes, for the port named in its first word, without a device. The port's name
# says how the run goes: ".../fail-N" fails its configuration write, ".../hang-N" waits until it
# is stopped (then it is interrupted, as serupdate is by SIGTERM), ".../step-N" halts half-way
# until the file ".../step-N.go" is there, any other goes well.
port=$1
out=${SERUPDATE_PROGRESS:-/dev/null}
id=$(basename "$port" | tr -dc 0-9)
say() { printf '%s\n' "$1" >>"$out"; }
record() {
    printf '{"verdict":"%s","port":"%s","device_id":%s,"operations":"%s %s %s %s","status":["INIT : %s","FIRMWARE : %s","PROJECT : %s"]}' \
        "$1" "$port" "$id" "$2" "$3" "$4" "$5" "$6" "$7" "$8" >"$SERUPDATE_RESULT"
}
end() {
    say "{\"event\":\"end\",\"verdict\":\"$1\",\"init\":\"OK\",\"firmware\":\"Not Used\",\"project\":\"$2\"}"
    record "$1" "$3" "$4" "$5" "$6" OK "Not Used" "$2"
}
say "{\"event\":\"start\",\"port\":\"$port\",\"operations\":\"$2 $3 $4 $5\",\"pid\":$$}"
say 'INIT : OK'
say '{"event":"status","init":"OK","firmware":"Not Used","project":"Write in Progress..."}'
say "{\"event\":\"device\",\"device_id\":$id}"
say '{"event":"later","what":"an event not known"}'
say '{"event":"progress","phase":"project","action":"write","done":0,"total":300}'
say '{"event":"progress","phase":"project","action":"write","done":150,"total":300,"extra":1}'
say '{"event":"progress","phase":"project","action":"wr'
case "$port" in
*/step-*)
    while [ ! -e "$port.go" ]; do sleep 0.05; done ;;
*/hang-*)
    trap 'end INTERRUPTED Interrupted "$2" "$3" "$4" "$5"; exit 1' TERM
    # Waits in the shell itself, so that the signal is taken at once.
    while :; do sleep 1 >/dev/null 2>&1 & wait $!; done ;;
*/fail-*)
    end FAILED Failed "$2" "$3" "$4" "$5"
    exit 1 ;;
esac
say '{"event":"progress","phase":"project","action":"write","done":300,"total":300}'
say '{"event":"status","init":"OK","firmware":"Not Used","project":"OK"}'
end OK OK "$2" "$3" "$4" "$5"
