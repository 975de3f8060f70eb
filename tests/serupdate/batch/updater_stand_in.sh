#!/bin/sh
# Stands in for serupdate in the tests of serupdate-batch's runs: it ends a run OK only when it was
# started unattended (no window, ending by itself, progress lines on its standard output, its
# record where the batch wants it). A port whose name ends in "long" says OK in a line longer than
# any progress line.
port=$1
[ "$QT_QPA_PLATFORM" = minimal ] && [ "$SERUPDATE_EXIT_WHEN_DONE" = 1 ] && [ "$SERUPDATE_PROGRESS" = /dev/stdout ] \
    && [ -f "$SERUPDATE_RESULT" ] || exit 0
printf '{"event":"start","port":"%s","operations":"%s %s %s %s","pid":%s}\n' "$port" "$2" "$3" "$4" "$5" $$
case "$port" in
*long)
    pad=$(head -c 20000 /dev/zero | tr '\0' x)
    printf '{"event":"end","verdict":"OK","init":"OK","firmware":"OK","project":"OK","pad":"%s"}\n' "$pad" ;;
*)
    printf '{"event":"end","verdict":"OK","init":"OK","firmware":"OK","project":"Not Used"}\n' ;;
esac
