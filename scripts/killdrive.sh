#!/bin/bash
# Kill drive: edits systems in the running desktop program the way a player
# does (F1, a system name, Enter; a note typed into the notes box and some of
# four groups ticked on the Groups tab; then the next system, which saves
# both), kills the program with SIGKILL at a random moment, and then checks
# the program folder's custom.db: every edit that was seen on disk before the
# kill must still be there, note and groups; no system may have its note
# without its groups or the other way round (they are saved together); and
# the file must pass PRAGMA integrity_check.
#
# Not run by CI.  Needs xvfb-run, openbox, xdotool and sqlite3, and
# corvane-cli beside the program.  The window places are those of the
# default layout at 1280x800 (the first run makes it).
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
CLI=$(dirname "$BIN")/corvane-cli
[ -x "$CLI" ] || { echo "killdrive: no corvane-cli beside $1" >&2; exit 2; }
[ -f "$MAPDB" ] || { echo "killdrive: no universe at $2" >&2; exit 2; }

WORK=$(mktemp -d /tmp/killdrive.XXXXXX)
mkdir -p "$WORK/home"
cp "$MAPDB" "$WORK/home/map.db"
sqlite3 -readonly "$WORK/home/map.db" \
    "select solarSystemName || '|' || solarSystemID from solarSystems
     where solarSystemName not like '% %' limit 5000" >"$WORK/names"
# custom.db as the program makes it, with the four groups the drive ticks.
"$CLI" --home "$WORK/home" bridges clear >/dev/null || exit 2
sqlite3 "$WORK/home/custom.db" \
    "insert into groups (ID, name) values (0, 'kd-A'), (1, 'kd-B'), (2, 'kd-C'), (3, 'kd-D')" || exit 2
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
edit_on_disk() { # SYSTEM TEXT MASK: 0 when custom.db holds the note and the groups
    [ -f "$DB" ] && [ "$(sqlite3 -readonly "$DB" \
        "select (select count(*) from systemNotes where systemID = $1 and noteText = '$2')
              || ':' || (select coalesce(sum(1 << groupID), 0) from systemGroups
                         where systemID = $1)" 2>/dev/null)" = "1:$3" ]
}
NEXT=$((SEED % ${#NAMES[@]}))
next_name() { # each system once: an edit is never replaced by a later one
    NAME=${NAMES[NEXT]%|*}
    ID=${NAMES[NEXT]#*|}
    NEXT=$(((NEXT + 1) % ${#NAMES[@]}))
}
show_system() { # NAME: the system search selects it, the inspector shows it
    xdotool key F1; sleep 0.4
    xdotool key ctrl+a; xdotool type --delay 20 "$1"; sleep 0.4
    xdotool key Return; sleep 0.3
    xdotool key Escape; sleep 0.3
}
: >"$WORK/confirmed"
: >"$WORK/touched"
for run in $(seq 1 "$RUNS"); do
    CORVANE_HOME=$WORK/home "$BIN" >>"$WORK/program.log" 2>&1 &
    pid=$!
    xdotool search --sync --name "Corvane v" >/dev/null
    sleep 6
    xdotool key Return; sleep 0.5 # a start-up message, if any
    edits=$((2 + RANDOM % 5))
    killAt=$((1 + RANDOM % edits)) # the kill comes during this edit
    # The kill comes while typing, before the groups, before or after moving on.
    killStep=$((RANDOM % 4))
    next_name
    show_system "$NAME"
    for i in $(seq 1 "$edits"); do
        text="kd-$SEED-$run-$i"
        system=$ID
        xdotool mousemove 745 640 click 1; sleep 0.2
        xdotool key ctrl+a
        if [ "$i" = "$killAt" ] && [ "$killStep" = 0 ]; then
            xdotool type --delay 30 "${text:0:5}"
            echo "$system $text 0" >>"$WORK/touched"
            break
        fi
        xdotool type --delay 20 "$text"
        if [ "$i" = "$killAt" ] && [ "$killStep" = 1 ]; then
            echo "$system $text 0" >>"$WORK/touched"
            break
        fi
        mask=$((1 + RANDOM % 15)) # the groups to tick: at least one
        xdotool mousemove 133 683 click 1; sleep 0.3
        for g in 0 1 2 3; do
            if [ $((mask >> g & 1)) = 1 ]; then
                xdotool mousemove 20 $((703 + 14 * g)) click 1; sleep 0.15
            fi
        done
        echo "$system $text $mask" >>"$WORK/touched"
        [ "$i" = "$killAt" ] && [ "$killStep" = 2 ] && break
        next_name
        show_system "$NAME" # note and groups are saved as the inspector moves on
        for _ in $(seq 25); do
            if edit_on_disk "$system" "$text" "$mask"; then
                echo "$system $text $mask" >>"$WORK/confirmed"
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
state() { # SYSTEM TEXT: notes with TEXT, then the system's groups as a mask
    sqlite3 -readonly "$DB" \
        "select (select count(*) from systemNotes where systemID = $1 and noteText = '$2')
              || ':' || (select coalesce(sum(1 << groupID), 0) from systemGroups
                         where systemID = $1)"
}
found=0
lost=0
while read -r system text mask; do
    if [ "$(state "$system" "$text")" = "1:$mask" ]; then
        found=$((found + 1))
    else
        lost=$((lost + 1))
        echo "lost: $text (system $system, groups $mask): $(state "$system" "$text")"
    fi
done <"$WORK/confirmed"
# Saved together or not at all: the note with its groups, or neither.
touched=$(wc -l <"$WORK/touched")
torn=0
while read -r system text mask; do
    case "$(state "$system" "$text")" in
    "1:$mask" | "0:0") ;;
    *) torn=$((torn + 1)); echo "torn: $text (system $system, groups $mask): $(state "$system" "$text")" ;;
    esac
done <"$WORK/touched"
stored=$(sqlite3 -readonly "$DB" "select count(*) from systemNotes where noteText like 'kd-$SEED-%'")
integrity=$(sqlite3 -readonly "$DB" "pragma integrity_check")
echo "killdrive: runs $RUNS, confirmed edits $confirmed, found after the kills $found, lost $lost;" \
    "systems edited $touched, torn $torn; kd notes stored $stored; integrity_check: $integrity"
[ "$lost" = 0 ] && [ "$torn" = 0 ] && [ "$integrity" = ok ]
