#!/bin/bash
# Kill drive: types system notes into the running desktop program the way a
# player does (F1, a system name, Enter, the notes box, the next system),
# kills the program with SIGKILL at a random moment, and then checks the
# program folder's custom.db: every note that was seen on disk before the
# kill must still be there, and the file must pass PRAGMA integrity_check.
#
# Not run by CI.  Needs xvfb-run, openbox, xdotool and sqlite3.  The window
# places are those of the default layout at 1280x800 (the first run makes
# it).
#
# usage: scripts/killdrive.sh CORVANE MAP_DB [RUNS] [SEED]
#   CORVANE  the desktop program (build/bin/corvane)
#   MAP_DB   an imported universe (build/test-universe/map.db)
#   RUNS     program starts, each ended by a kill (default 20)
#   SEED     for the random choices (default: random, printed)
set -u
if [ $# -lt 2 ]; then
    sed -n '2,/^set -u/p' "$0" | sed 's/^# \{0,1\}//;/^set -u/d'
    exit 2
fi
BIN=$(readlink -f "$1")
MAPDB=$(readlink -f "$2")
RUNS=${3:-20}
SEED=${4:-$RANDOM}
for tool in xvfb-run openbox xdotool sqlite3; do
    command -v "$tool" >/dev/null || { echo "killdrive: $tool is missing" >&2; exit 2; }
done
[ -x "$BIN" ] || { echo "killdrive: no program at $1" >&2; exit 2; }
[ -f "$MAPDB" ] || { echo "killdrive: no universe at $2" >&2; exit 2; }

WORK=$(mktemp -d /tmp/killdrive.XXXXXX)
mkdir -p "$WORK/home"
cp "$MAPDB" "$WORK/home/map.db"
sqlite3 -readonly "$WORK/home/map.db" \
    "select solarSystemName from solarSystems where solarSystemName not like '% %' limit 300" \
    >"$WORK/names"
echo "killdrive: seed $SEED, $RUNS runs, program folder $WORK/home"

cat >"$WORK/drive.sh" <<'EOF'
#!/bin/bash
set -u
WORK=$1; BIN=$2; RUNS=$3; SEED=$4
RANDOM=$SEED
DB=$WORK/home/custom.db
mapfile -t NAMES <"$WORK/names"
openbox >/dev/null 2>&1 &
sleep 1
note_on_disk() { # TEXT: 0 when custom.db holds it
    [ -f "$DB" ] && [ "$(sqlite3 -readonly "$DB" \
        "select count(*) from systemNotes where noteText = '$1'" 2>/dev/null)" = "1" ]
}
NEXT=$((SEED % ${#NAMES[@]}))
next_name() { # each system once: a note is never replaced by a later one
    NAME=${NAMES[NEXT]}
    NEXT=$(((NEXT + 1) % ${#NAMES[@]}))
}
show_system() { # NAME: the system search selects it, the inspector shows it
    xdotool key F1; sleep 0.4
    xdotool key ctrl+a; xdotool type --delay 20 "$1"; sleep 0.4
    xdotool key Return; sleep 0.3
    xdotool key Escape; sleep 0.3
}
: >"$WORK/confirmed"
for run in $(seq 1 "$RUNS"); do
    CORVANE_HOME=$WORK/home "$BIN" >>"$WORK/program.log" 2>&1 &
    pid=$!
    xdotool search --sync --name "Corvane v" >/dev/null
    sleep 6
    xdotool key Return; sleep 0.5 # a start-up message, if any
    edits=$((2 + RANDOM % 5))
    killAt=$((1 + RANDOM % edits)) # the kill comes during this edit
    killStep=$((RANDOM % 3))       # while typing, before or after moving on
    next_name
    show_system "$NAME"
    for i in $(seq 1 "$edits"); do
        text="kd-$SEED-$run-$i"
        xdotool mousemove 745 640 click 1; sleep 0.2
        xdotool key ctrl+a
        if [ "$i" = "$killAt" ] && [ "$killStep" = 0 ]; then
            xdotool type --delay 30 "${text:0:5}"
            break
        fi
        xdotool type --delay 20 "$text"
        [ "$i" = "$killAt" ] && [ "$killStep" = 1 ] && break
        next_name
        show_system "$NAME" # the note is saved as the inspector moves on
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            if note_on_disk "$text"; then
                echo "$text" >>"$WORK/confirmed"
                break
            fi
            sleep 0.2
        done
        [ "$i" = "$killAt" ] && break
    done
    kill -9 "$pid"
    wait "$pid" 2>/dev/null
    echo "run $run: killed during edit $killAt of $edits (step $killStep)"
done
EOF
chmod +x "$WORK/drive.sh"
xvfb-run -a -s "-screen 0 1280x800x24" "$WORK/drive.sh" "$WORK" "$BIN" "$RUNS" "$SEED"

DB=$WORK/home/custom.db
confirmed=$(wc -l <"$WORK/confirmed")
found=0
lost=0
while read -r text; do
    if [ "$(sqlite3 -readonly "$DB" "select count(*) from systemNotes where noteText = '$text'")" = "1" ]; then
        found=$((found + 1))
    else
        lost=$((lost + 1))
        echo "lost: $text"
    fi
done <"$WORK/confirmed"
stored=$(sqlite3 -readonly "$DB" "select count(*) from systemNotes where noteText like 'kd-$SEED-%'")
integrity=$(sqlite3 -readonly "$DB" "pragma integrity_check")
echo "killdrive: runs $RUNS, confirmed writes $confirmed, found after the kills $found, lost $lost," \
    "kd notes stored $stored, integrity_check: $integrity"
[ "$lost" = 0 ] && [ "$integrity" = ok ]
