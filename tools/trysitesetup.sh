#!/usr/bin/env bash
# Follows docs/several-workstations.md as written, on this machine, as root: its shell blocks run in
# the page's order against a new PostgreSQL cluster of their own, with the names the page's table
# says to replace set to this machine's (server dbserver -> localhost, the workstations' network ->
# samehost, cluster "15 main" -> a new cluster, the share /mnt/talu -> a folder of the run's, the
# installed program /opt/talu -> a folder of the run's laid out from the build). The blocks run with PGCLUSTER naming a cluster
# that does not exist, so a command that does not name the cluster fails. Workstation blocks run as
# the Unix users anna and bernd (bernd's role is named bernd_ws: login and role named apart), the
# administrator's as taluadmin, each on a registry.txt the program's engine has already written;
# the passwords the page asks for are typed into a terminal of the block's own.
# The two workstation logins then start the real program (build/bin/TALUViewer, under Xvfb, driven
# with xdotool) from the copy the page gives each of them, twice: no box but the one that says a
# new program user was made, the settings, users and search paths kept for the restart, and the
# master-data and calculation folders of the program's own search paths the share's, on the
# server (a record one login writes there, the other reads, and the server holds). The installed
# program itself, which no login but root may write, shows the program-folder box.
# It ends with two workstation roles sharing one record-manager file over TLS (verify-full): anna
# inserts, bernd reads what she stored, before and after the backup is restored in place and into a
# new database (the workstations' settings and .pgpass changed by the page's block). On the way it
# moves a local copy's file onto the server as the page's local route says, has the owner make a
# file in the calculation folder (on its own database), runs two programs of one role on both
# databases beside "Verbindung testen" and a psql within the roles' connection limit, checks the
# roles' idle bound, finds and ends the sessions that hold a file's locks (an open lock taken by
# hand, a transaction left open) with the page's queries, and ends from the server's shell, with the
# page's block, a workstation session that filled the server's lock table (advisory locks in a loop,
# savepoints in a loop) while bernd's program could not write and nobody could connect.
# The cluster, its files, the roles' Unix users and the group talu (when the run made them) are
# removed at the end.
# Usage: tools/trysitesetup.sh <build folder>       (exit 0: done; 77: skipped, the line names each
# need that is missing: root, pg_createcluster, Xvfb, xdotool)
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
page="$root/docs/several-workstations.md"
# What the run needs of this machine; each need that is missing is named on the one line that says
# the run is skipped (the line CI shows).
missing=()
[ "$(id -u)" = 0 ] || missing+=("not root")
command -v pg_createcluster >/dev/null || missing+=("pg_createcluster missing (Debian's postgresql-common)")
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || missing+=("$tool missing")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "trysitesetup: skipped: $(printf '%s, ' "${missing[@]}" | sed 's/, $//')"
  exit 77
fi
rmchild="$build/tests/rmchild"
for need in tests/rmchild bin/rmtoserver bin/TALUViewer bin/TALUViewer.049 tools/makedefaultfiles STAMDAT/brelox.ddd; do
  [ -e "$build/$need" ] ||
    { echo "trysitesetup: $build/$need is missing: build TALUViewer, rmchild, rmtoserver and the program folder's files (talu_sample_studies) first"; exit 1; }
done

cluster="talusite$$"
work="$(mktemp -d /tmp/talusite.XXXXXX)"
chmod 755 "$work"
share="$work/share"
# The share; the page's block makes its folders with their group and mode.
mkdir -p "$share"
# The program as installed (root's, read by all), laid out as the build lays out build/bin and the
# folders beside it: the program, its language file, rmtoserver and the page templates, the default
# user file and folders of the build's own tool, the master data that comes with it.
opt="$work/opt/talu"
mkdir -p "$opt/bin"
cp "$build/bin/TALUViewer" "$build/bin/TALUViewer.049" "$build/bin/rmtoserver" "$opt/bin/"
cp "$build/bin/"*.CFM "$opt/bin/" 2>/dev/null || true
"$build/tools/makedefaultfiles" "$opt/bin" "$work/defaultfiles.stamp"
cp "$build/STAMDAT/brelox.ddd" "$opt/STAMDAT/"
chmod -R a+rX,go-w "$work/opt"
made_users=()
made_group=
getent group talu >/dev/null || made_group=talu
groups=()
cleanup() {
  for g in "${groups[@]}"; do kill -- -"$g" 2>/dev/null || true; done
  pg_dropcluster --stop 15 "$cluster" >/dev/null 2>&1 || true
  for u in "${made_users[@]}"; do userdel -r "$u" >/dev/null 2>&1 || true; done
  [ -z "$made_group" ] || groupdel "$made_group" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
# taluadmin is made here (the page's block keeps an account that is there), so that the program can
# write its settings before the block adds to them.
for u in anna bernd taluadmin; do
  if ! id "$u" >/dev/null 2>&1; then useradd --create-home --shell /bin/bash "$u"; made_users+=("$u"); fi
done

pg_createcluster 15 "$cluster" --start >/dev/null
port="$(pg_lsclusters -h | awk -v c="$cluster" '$2 == c {print $3}')"
# This script's own commands name the run's cluster; psql writes what it shows straight to the
# terminal, without a pager to wait on.
export PSQL_PAGER=cat PAGER=cat
pgc=(--cluster "15/$cluster")
# The page's blocks run with a cluster that is not there as the default of Debian's client
# wrappers (createuser, psql, pg_dump, ...): only a command that names the cluster reaches it.
noclusterenv=(env PGCLUSTER=15/none-named)

# The page's shell blocks, in order, with the names of its table replaced.
mapfile -d '' blocks < <(python3 - "$page" "$cluster" "$port" "$share" "$opt" "$work" <<'PY'
import os, re, sys
page, cluster, port, share, opt, work = sys.argv[1:]
text = open(page, encoding="utf-8").read()
for b in re.findall(r"```sh\n(.*?)```", text, re.S):
    b = (b.replace("/etc/postgresql/15/main", f"/etc/postgresql/15/{cluster}")
          .replace("15/main", f"15/{cluster}").replace("15 main", f"15 {cluster}")
          .replace("dbserver", "localhost").replace("5432", port)
          .replace("192.168.1.0/24", "samehost").replace("/mnt/talu", share)
          .replace("/opt/talu", opt).replace("/root/talu_stamm.dump", f"{work}/talu_stamm.dump"))
    sys.stdout.write(b + "\0")
PY
)
[ "${#blocks[@]}" -eq 16 ] || { echo "trysitesetup: expected 16 shell blocks on the page, found ${#blocks[@]}"; exit 1; }

owner_pw="owner-$$-pw"
# Each block runs in a terminal of its own, typed into as by hand: a line is typed when a prompt
# for a password shows (createuser and read flush what was typed ahead).
typeinto() {  # typeinto <typed lines> <command...>
  python3 - "$@" <<'PY'
import os, pty, re, sys
lines = sys.argv[1].splitlines()
pid, fd = pty.fork()
if pid == 0:
    os.execvp(sys.argv[2], sys.argv[2:])
seen = b""
while True:
    try:
        data = os.read(fd, 4096)
    except OSError:
        break
    if not data:
        break
    sys.stdout.buffer.write(data); sys.stdout.flush()
    seen += data
    if re.search(rb"(password for new role|Enter it again|Passwort[^\n]*): *$", seen, re.I) and lines:
        os.write(fd, (lines.pop(0) + "\n").encode())
        seen = b""
_, status = os.waitpid(pid, 0)
sys.exit(os.waitstatus_to_exitcode(status))
PY
}
run() {  # run <what> <typed lines> <block>: as root
  echo "== $1"
  typeinto "$2" "${noclusterenv[@]}" bash -euo pipefail -c "$3"
}
as_user() {  # as_user <user> <typed lines> <block>
  echo "== workstation block as $1"
  typeinto "$2" "${noclusterenv[@]}" runuser -u "$1" -- bash -euo pipefail -c "cd ~ && $3"
}
psql_as() {  # psql_as <login> <role> <database> <psql arguments...>: over TLS, as the workstations connect
  local login="$1" role="$2" db="$3"
  shift 3
  runuser -u "$login" -- psql "host=localhost port=$port dbname=$db user=$role sslmode=verify-full" "$@"
}
registry_of() { echo "/home/$1/.config/TALUViewer/registry.txt"; }
sessions_of() {  # sessions_of <role> [database]
  runuser -u postgres -- psql "${pgc[@]}" -At -c "SELECT count(*) FROM pg_stat_activity WHERE usename = '$1'${2:+ AND datname = '$2'}"
}
anna_sessions_are() { [ "$(sessions_of anna)" = "$1" ]; }
in_group() {  # in_group <command...>: in the background, in a process group of its own (ended by stop_group)
  setsid "$@" &
  group=$!
  groups+=("$group")
}
stop_group() { kill -- -"$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
wait_for() {  # wait_for <seconds> <command...>: until the command succeeds
  local until=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.2
  done
}

run "roles and databases" "$owner_pw
$owner_pw
anna-pw
anna-pw
" "${blocks[0]}"
# A second workstation user: the page's lines for anna, for the role bernd_ws (used by the Unix login bernd).
run "a second workstation role" "bernd-pw
bernd-pw
" "cd /
$(printf '%s\n' "${blocks[0]}" | grep -- ' anna ' | sed 's/ anna / bernd_ws /')"
# Each role's connection limit and its bound on a session idle inside a transaction.
for role in anna bernd_ws; do
  got="$(runuser -u postgres -- psql "${pgc[@]}" -At -c "SELECT r.rolconnlimit || ' ' || array_to_string(s.setconfig, ',')
    FROM pg_roles AS r LEFT JOIN pg_db_role_setting AS s ON s.setrole = r.oid AND s.setdatabase = 0 WHERE r.rolname = '$role'")"
  [ "$got" = "6 idle_in_transaction_session_timeout=5min" ] ||
    { echo "trysitesetup: role $role has limit and settings '$got'"; exit 1; }
done
run "rights" "" "${blocks[1]}"
# The change for a server set up before does no harm to a new one.
run "rights of a server set up before" "" "${blocks[2]}"
run "TLS, keepalives and the share's files" "" "${blocks[3]}"
[ -f "$share/talu-ca.crt" ] && [ -f "$share/STAMDAT/brelox.ddd" ] ||
  { echo "trysitesetup: the page's block did not put talu-ca.crt and brelox.ddd on the share"; exit 1; }
for folder in STAMDAT KALK; do
  got="$(stat -c '%G %a' "$share/$folder")"
  [ "$got" = "talu 2775" ] || { echo "trysitesetup: the share's $folder has group and mode '$got'"; exit 1; }
done
# The workstation's group, as the page gives it for each login that uses the program (anna's line,
# then bernd's).
run "the workstation's group" "" "${blocks[4]}"
run "the workstation's group, the second login" "" "$(printf '%s\n' "${blocks[4]}" | sed 's/ anna$/ bernd/')"
for u in anna bernd; do
  id -nG "$u" | tr ' ' '\n' | grep -qx talu || { echo "trysitesetup: $u is not in the group talu"; exit 1; }
done

# The program's engine writes each user's settings at its start (its section "...\Settings",
# last in the file): the page's blocks add to a registry.txt such as that.
for u in anna bernd taluadmin; do
  runuser -u "$u" -- "$rmchild" "$(registry_of "$u")" walk "$share/STAMDAT/nothing.dat" 0 >/dev/null || true
  last="$(grep '^\[' "$(registry_of "$u")" | tail -1)"
  case "$last" in
    *'\Settings]') ;;
    *) echo "trysitesetup: the engine wrote no settings for $u ($last)"; exit 1 ;;
  esac
done
as_user anna "anna-pw
" "${blocks[5]}"
as_user bernd "bernd-pw
" "$(printf '%s' "${blocks[5]}" | sed 's/anna/bernd_ws/g')"
run "the owner's account" "$owner_pw
" "${blocks[6]}"

# Master data used so far on one machine: a local record-manager file in the folder (made with
# the folder not set to a server), which the next block moves onto the server.
go="$work/go"; : > "$go"; chmod 644 "$go"
: > "$work/local-registry.txt"; chmod 666 "$work/local-registry.txt"
runuser -u taluadmin -- "$rmchild" "$work/local-registry.txt" create "$share/STAMDAT/probe.dat" "$go" | grep -qx 0 ||
  { echo "trysitesetup: the local file could not be made"; exit 1; }
# The local route for a new set: a file made in a local folder that is set to no server.
runuser -u taluadmin -- mkdir -p /home/taluadmin/STAMDAT
runuser -u taluadmin -- "$rmchild" "$work/local-registry.txt" create /home/taluadmin/STAMDAT/lokal.dat "$go" | grep -qx 0 ||
  { echo "trysitesetup: the local copy's file could not be made"; exit 1; }
run "rmtoserver from a local copy" "" "${blocks[7]}"
run "rmtoserver" "" "${blocks[8]}"
mkdir -p "$work/aside"
mv "$share/STAMDAT"/probe.dat* "$work/aside/"

# The calculation folder is on a database of its own: the owner's create there makes the file's
# tables in talu_kalk and leaves a marker in the folder (not a local file).
runuser -u taluadmin -- "$rmchild" "$(registry_of taluadmin)" create "$share/KALK/kalk.dat" "$go" | grep -qx 0 ||
  { echo "trysitesetup: the owner could not make KALK/kalk.dat"; exit 1; }
grep -q 'database server' "$share/KALK/kalk.dat" ||
  { echo "trysitesetup: KALK/kalk.dat is not a marker of a file on the server"; exit 1; }
for db in talu_kalk:1 talu_stamm:0; do
  n="$(runuser -u postgres -- psql "${pgc[@]}" -d "${db%%:*}" -At -c "SELECT count(*) FROM pg_namespace WHERE nspname = 'kalk.dat'")"
  [ "$n" = "${db##*:}" ] || { echo "trysitesetup: ${db%%:*} holds $n schemas of kalk.dat"; exit 1; }
done

# The real program as each workstation login starts it from the copy the page gives it: on an X
# server of the login's own, the login form answered with Return (and, for a new name, the one box
# that says the user was made), the main window awaited, then SIGTERM, which closes it as the user
# would and writes the settings, the users and the search paths back. Any other window on the way
# (a box: the program folder that cannot be written, a folder check, a search path) fails the run
# with its title; the trace log (switched on in the copy's BRELOX.ini) tells when the start is done.
windows_on() {  # windows_on <login> <display>: "<id> <title>" of each visible window with a title
  local id title
  for id in $(runuser -u "$1" -- env DISPLAY="$2" xdotool search --onlyvisible --name '' 2>/dev/null); do
    title="$(runuser -u "$1" -- env DISPLAY="$2" xdotool getwindowname "$id" 2>/dev/null || true)"
    [ -z "$title" ] || echo "$id $title"
  done
}
press_return() {  # press_return <login> <display> <window id>
  timeout 20 runuser -u "$1" -- env DISPLAY="$2" xdotool windowfocus --sync "$3" key Return || true
}
program_start() {  # program_start <login> <program folder> <program user, empty: the one proposed> <1: a new user> [<box expected>]
  local login="$1" bin="$2" name="$3" new="$4" box="${5:-}" display xdisp pidfile ends answered=0 told=0 shown
  local id title status until=$((SECONDS + 120))
  echo "== the program in $bin as $login${name:+, program user $name}"
  xdisp="$work/display.$login"
  in_group runuser -u "$login" -- Xvfb -displayfd 1 -nolisten tcp -screen 0 1024x768x24 >"$xdisp" 2>/dev/null
  local xserver=$group
  wait_for 30 grep -q '[0-9]' "$xdisp" || { echo "trysitesetup: the X server of $login did not start"; exit 1; }
  display=":$(head -1 "$xdisp")"
  ends="$(grep -ac '\.\.\. tTaluApp\.FormShow' "$bin/TALUViewer.log" 2>/dev/null || true)"
  pidfile="$work/program.$login"; : >"$pidfile"; chmod 666 "$pidfile"
  # shellcheck disable=SC2016 # the login's own shell expands them
  in_group runuser -u "$login" -- env -u BRELOX_USER -u TALUViewer_USER -u WAYLAND_DISPLAY DISPLAY="$display" \
    QT_QPA_PLATFORM=xcb ${name:+BRELOX_USER="$name"} bash -c 'echo $$ >"$1" && cd ~ && exec "$2/TALUViewer"' _ "$pidfile" "$bin" \
    >"$work/program.$login.out" 2>&1
  local program=$group
  while :; do
    shown="$(windows_on "$login" "$display")"
    while read -r id title; do
      [ -n "$id" ] || continue
      case "$title" in
        "TALUViewer 7.1") [ "$answered" = 1 ] || { press_return "$login" "$display" "$id"; answered=1; } ;;
        "TALU 7.1 Viewer - "*) ;;
        "Information")
          if [ "$new" = 1 ] && [ "$told" = 0 ]; then press_return "$login" "$display" "$id"; told=1; else box="!$title"; fi ;;
        *) if [ -n "$box" ] && [ "$title" = "$box" ]; then box="=$title"; else box="!$title"; fi ;;
      esac
    done <<<"$shown"
    case "$box" in
      "!"*) echo "trysitesetup: the start of $bin as $login shows a box \"${box#!}\" (windows: $(tr '\n' ';' <<<"$shown"))"
            exit 1 ;;
      "="*) break ;;
    esac
    if [ -z "$box" ] && grep -q '^[0-9]* TALU 7.1 Viewer - ' <<<"$shown" &&
       [ "$(grep -ac '\.\.\. tTaluApp\.FormShow' "$bin/TALUViewer.log" 2>/dev/null || true)" -gt "${ends:-0}" ]; then
      break
    fi
    [ "$SECONDS" -lt "$until" ] ||
      { echo "trysitesetup: the start of $bin as $login did not end (windows: $(tr '\n' ';' <<<"$shown"))"; cat "$work/program.$login.out"; exit 1; }
    sleep 0.3
  done
  if [ -z "$box" ]; then
    # Started: the main window alone, and a new name was told once.
    shown="$(windows_on "$login" "$display")"
    [ "$(grep -vc '^[0-9]* TALU 7.1 Viewer - ' <<<"$shown")" = 0 ] ||
      { echo "trysitesetup: beside the main window of $login: $(tr '\n' ';' <<<"$shown")"; exit 1; }
    [ "$told" = "$new" ] || { echo "trysitesetup: the start of $login did not say that the user $name was made"; exit 1; }
  fi
  kill -TERM "$(cat "$pidfile")"
  status=0; wait "$program" || status=$?
  stop_group "$xserver"
  # A start that ended at the box it was expected to show is not a start that succeeded.
  [ "$status" = 0 ] || [ -n "$box" ] ||
    { echo "trysitesetup: the program of $login ended with $status"; cat "$work/program.$login.out"; exit 1; }
}
# A folder of the program's own search paths (the file TALUViewer.MPE of its program folder): the
# path kind's directory, a short string just before its description and its kind.
search_path() {  # search_path <program folder> <description> <kind>
  python3 - "$1/TALUViewer.MPE" "$2" "$3" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
description = sys.argv[2].encode("cp1252")
at = data.find(bytes([len(description)]) + description + struct.pack("<i", int(sys.argv[3])))
for n in (range(1, 256) if at > 0 else ()):
    if at - n - 1 >= 0 and data[at - n - 1] == n and data[at - n:at].startswith(b"/"):
        print(data[at - n:at].decode("cp1252"))
        break
PY
}

# The program as installed, root's: a login that starts it there gets the program-folder box (which
# the starts below must not show).
program_start anna "$opt/bin" Anna 0 Warnung
declare -A stamdat_of kalk_of
for login in anna bernd; do
  bin="/home/$login/talu/bin"
  name="${login^}"
  # The trace log of the copy, for the end of the start.
  # shellcheck disable=SC2016 # the login's own shell expands it
  runuser -u "$login" -- bash -c 'printf "[Einstellungen]\r\nProtokoll=1\r\n" >"$1/BRELOX.ini"' _ "$bin"
  # The first start: a new program user; then a restart, whose login proposes the last user, and
  # which shows no box: the settings and the users were kept.
  program_start "$login" "$bin" "$name" 1
  program_start "$login" "$bin" "" 0
  for file in TALUViewer.INI TALUViewer.USE TALUViewer.MPE; do
    [ "$(stat -c %U "$bin/$file")" = "$login" ] || { echo "trysitesetup: $bin/$file is not $login's"; exit 1; }
  done
  grep -aqx "Anwender=$name"$'\r' "$bin/TALUViewer.INI" ||
    { echo "trysitesetup: the settings of $login do not name the last user $name"; exit 1; }
  # The master-data and calculation folders of the program's search paths are the share's.
  stamdat="$(search_path "$bin" Stammdaten 1)"
  kalk="$(search_path "$bin" Kalkulationsdaten 128)"
  echo "$login's program: master data in $stamdat, calculation data in $kalk"
  [ "$(readlink -f "$stamdat")" = "$share/STAMDAT" ] && [ "$(readlink -f "$kalk")" = "$share/KALK" ] ||
    { echo "trysitesetup: the program of $login does not work in the share's folders"; exit 1; }
  stamdat_of[$login]="$stamdat"
  kalk_of[$login]="$kalk"
done
# A record one writes in the calculation folder as the program names it is read by the other, and
# it is on the server.
out="$(runuser -u anna -- "$rmchild" "$(registry_of anna)" insert "${kalk_of[anna]}kalk.dat" 1 3 "$go" | tail -1)"
[ "$out" = "done 0" ] || { echo "trysitesetup: anna's inserts in her calculation folder failed: $out"; exit 1; }
seen="$(runuser -u bernd -- "$rmchild" "$(registry_of bernd)" walk "${kalk_of[bernd]}kalk.dat" 0)"
n="$(runuser -u postgres -- psql "${pgc[@]}" -d talu_kalk -At -c 'SELECT count(*) FROM "kalk.dat".rm_records')"
echo "bernd sees in his calculation folder: $seen; talu_kalk holds $n"
[ "$seen" = "1 2 3 end 9" ] && [ "$n" = 3 ] || { echo "trysitesetup: the calculation folders are not the server's"; exit 1; }

# From here the two workstations reach the master data through their programs' master-data folders.
share_check() {  # anna inserts ids from $1, bernd walks the file ($3, probe.dat) and sees every id so far
  local out seen
  out="$(runuser -u anna -- "$rmchild" /home/anna/.config/TALUViewer/registry.txt insert "${stamdat_of[anna]}${3:-probe.dat}" "$1" 5 "$go" | tail -1)"
  [ "$out" = "done 0" ] || { echo "trysitesetup: anna's inserts failed: $out"; exit 1; }
  seen="$(runuser -u bernd -- "$rmchild" /home/bernd/.config/TALUViewer/registry.txt walk "${stamdat_of[bernd]}${3:-probe.dat}" 0)"
  echo "bernd sees: $seen"
  [ "$seen" = "${2}end 9" ] || { echo "trysitesetup: bernd does not see anna's records"; exit 1; }
}
echo "== two workstations share a file over TLS"
share_check 1 "1 2 3 4 5 "
n="$(runuser -u postgres -- psql "${pgc[@]}" -d talu_stamm -At -c 'SELECT count(*) FROM "probe.dat".rm_records')"
[ "$n" = 5 ] || { echo "trysitesetup: talu_stamm holds $n records of probe.dat, not anna's 5"; exit 1; }
# The file the local route brought onto the server, empty, at its name in the share's folder.
share_check 1 "1 2 3 4 5 " lokal.dat
# What a workstation's role may do by hand on a file's tables, as the page says: the two weakest
# table locks, no stronger one, no delete; and no temporary table (each would hold a place in the
# server's lock table to its transaction's end).
for case in 'LOCK TABLE "probe.dat".rm_records IN ACCESS EXCLUSIVE MODE:refused' \
            'CREATE TEMP TABLE t(i int):refused' \
            'LOCK TABLE "probe.dat".rm_keys IN SHARE MODE:refused' 'DELETE FROM "probe.dat".rm_keys:refused' \
            'LOCK TABLE "probe.dat".rm_keys IN ROW EXCLUSIVE MODE:taken' \
            'LOCK TABLE "probe.dat".rm_records IN ACCESS SHARE MODE:taken'; do
  sql="${case%:*}"
  out="$(psql_as anna anna talu_stamm -v ON_ERROR_STOP=1 -c "BEGIN; $sql; ROLLBACK" 2>&1 || true)"
  case "${case##*:}:$out" in
    "refused:"*"permission denied"* | "taken:"*"LOCK TABLE"*ROLLBACK) ;;
    *) echo "trysitesetup: $sql is not ${case##*:} ($out)"; exit 1 ;;
  esac
done
# The roles' sessions have the bound on an idle transaction.
for who in anna:anna bernd:bernd_ws; do
  got="$(psql_as "${who%%:*}" "${who##*:}" talu_kalk -At -c "SHOW idle_in_transaction_session_timeout")"
  [ "$got" = 5min ] || { echo "trysitesetup: a session of ${who##*:} has the idle bound '$got'"; exit 1; }
done
# Without TLS the server takes no connection, the server machine's own included.
if runuser -u anna -- psql "host=localhost port=$port dbname=talu_stamm sslmode=disable" -c "SELECT 1" >/dev/null 2>&1; then
  echo "trysitesetup: a connection without TLS was taken"; exit 1
fi

# The connection limit of the page's set-up: two programs of anna's, each with a file open in the
# master-data folder and one in the calculation folder (a session on each database), beside them a
# psql in her role's name and "Verbindung testen"; one session more is refused.
echo "== two programs of one role, Verbindung testen and a psql"
programs=()
for i in 1 2; do
  in_group runuser -u anna -- "$rmchild" "$(registry_of anna)" open "$share/STAMDAT/probe.dat" "$share/KALK/kalk.dat" \
    >"$work/program$i.out" 2>&1
  programs+=("$group")
done
wait_for 60 grep -qx open "$work/program1.out" && wait_for 60 grep -qx open "$work/program2.out" ||
  { echo "trysitesetup: the two programs did not open their files"; cat "$work"/program*.out; exit 1; }
echo "sessions of the two programs: $(sessions_of anna talu_stamm) on talu_stamm, $(sessions_of anna talu_kalk) on talu_kalk"
[ "$(sessions_of anna talu_stamm)" = 2 ] && [ "$(sessions_of anna talu_kalk)" = 2 ] ||
  { echo "trysitesetup: two programs do not hold one session per database each"; exit 1; }
in_group runuser -u anna -- psql "host=localhost port=$port dbname=talu_stamm user=anna sslmode=verify-full" \
  -c "SELECT pg_sleep(300)" >/dev/null 2>&1
programs+=("$group")
wait_for 20 anna_sessions_are 5 || { echo "trysitesetup: the psql beside the programs did not connect"; exit 1; }
out="$(runuser -u anna -- "$rmchild" "$(registry_of anna)" test "host=localhost port=$port dbname=talu_kalk user=anna sslmode=verify-full")"
[ "$out" = 0 ] || { echo "trysitesetup: Verbindung testen beside two programs and a psql: $out"; exit 1; }
# Held now (as the test's session for a moment): the sixth session; a seventh is refused.
in_group runuser -u anna -- psql "host=localhost port=$port dbname=talu_kalk user=anna sslmode=verify-full" \
  -c "SELECT pg_sleep(300)" >/dev/null 2>&1
programs+=("$group")
wait_for 20 anna_sessions_are 6 || { echo "trysitesetup: a sixth session of anna was not taken"; exit 1; }
out="$(psql_as anna anna talu_stamm -c "SELECT 1" 2>&1 || true)"
case "$out" in
  *"too many connections for role"*) ;;
  *) echo "trysitesetup: a seventh session of anna was taken ($out)"; exit 1 ;;
esac
for pid in "${programs[@]}"; do stop_group "$pid"; done
wait_for 20 anna_sessions_are 0 || { echo "trysitesetup: the programs' sessions did not end"; exit 1; }

# Sessions that hold a file's locks: one with the file's open lock taken by hand in psql (then every
# other open answers 85), one of a program with an insert in another file in a transaction left
# open, one of a program that holds the locks of that file's five records. The page's query names
# each in one row, with what it holds; its block ends them; bernd then reads the file.
echo "== blocking sessions found and ended"
holdout="$work/hold.out"
in_group runuser -u anna -- "$rmchild" "$(registry_of anna)" hold "$share/STAMDAT/lokal.dat" >"$holdout" 2>&1
holder=$group
wait_for 10 grep -q holding "$holdout" || { echo "trysitesetup: the holding session did not start"; exit 1; }
printf '%s\n' "SELECT pg_advisory_lock((1::int8 << 32) | '\"probe.dat\"'::regnamespace::oid::int8);" > "$work/openlock.sql"
chmod 644 "$work/openlock.sql"
in_group bash -c '{ cat "$1"; sleep 300; } | runuser -u anna -- psql "$2" -q' _ "$work/openlock.sql" \
  "host=localhost port=$port dbname=talu_stamm user=anna sslmode=verify-full" >/dev/null 2>&1
lockholder=$group
lockpid_now() {
  lockpid="$(runuser -u postgres -- psql "${pgc[@]}" -d talu_stamm -At -c "SELECT pid FROM pg_locks WHERE locktype = 'advisory'
    AND classid = 1 AND objsubid = 1 AND mode = 'ExclusiveLock' AND granted")"
  [ -n "$lockpid" ]
}
wait_for 10 lockpid_now || { echo "trysitesetup: the open lock was not taken by hand"; exit 1; }
holdpid="$(runuser -u postgres -- psql "${pgc[@]}" -d talu_stamm -At -c "SELECT pid FROM pg_stat_activity
  WHERE usename = 'anna' AND xact_start IS NOT NULL AND pid <> $lockpid")"
rids="$(runuser -u postgres -- psql "${pgc[@]}" -d talu_stamm -At -c 'SELECT string_agg(rid::text, $$ $$ ORDER BY rid) FROM "lokal.dat".rm_records')"
# shellcheck disable=SC2086 # the five addresses, one argument each
in_group runuser -u anna -- "$rmchild" "$(registry_of anna)" lock "$share/STAMDAT/lokal.dat" 423 $rids >"$work/locks.out" 2>&1
locker=$group
wait_for 20 grep -qx locked "$work/locks.out" || { echo "trysitesetup: the records were not locked"; cat "$work/locks.out"; exit 1; }
out="$(runuser -u bernd -- "$rmchild" "$(registry_of bernd)" walk "$share/STAMDAT/probe.dat" 0 || true)"
[ "$out" = "open 85" ] || { echo "trysitesetup: bernd's open beside the open lock taken by hand: $out"; exit 1; }
found="$(typeinto "" "${noclusterenv[@]}" bash -euo pipefail -c "${blocks[13]}")"
echo "$found"
grep -Eq "^ *$lockpid \| anna .*\"probe.dat\": open lock, exclusive" <<<"$found" ||
  { echo "trysitesetup: the page's query does not name the session $lockpid that holds the open lock"; exit 1; }
grep -Eq "^ *$holdpid \| anna .*\"lokal.dat\": write lock, exclusive" <<<"$found" ||
  { echo "trysitesetup: the page's query does not name the session $holdpid that holds a transaction open"; exit 1; }
grep -Eq "^ *[0-9]+ \| anna .*\"lokal.dat\": record locks, exclusive \(5\)" <<<"$found" ||
  { echo "trysitesetup: the page's query does not name the session that holds five records' locks in one row"; exit 1; }
[ "$(grep -Ec '^ *[0-9]+ \| anna ' <<<"$found")" = 3 ] ||
  { echo "trysitesetup: the page's query does not give one row for each of anna's three sessions"; exit 1; }
run "end the sessions of a role" "" "${blocks[14]}"
left="$(sessions_of anna)"
[ "$left" = 0 ] || { echo "trysitesetup: anna still has $left sessions"; exit 1; }
stop_group "$lockholder"
stop_group "$holder"
stop_group "$locker"

# A session of a member fills the server's lock table, as the page says it can: session-level
# advisory locks taken in a loop (left held when the loop fails), and savepoints each with an insert
# under the write lock taken by hand (held by the failed transaction). Meanwhile nobody connects,
# postgres included, and bernd's program cannot insert; the page's block, run from the shell, ends
# anna's sessions, names her role, and then bernd inserts and postgres connects again.
echo "== a session that fills the server's lock table, ended from the server's shell"
fullblock=""
for b in "${blocks[@]}"; do case "$b" in *'kill -TERM'*) fullblock="$b" ;; esac; done
[ -n "$fullblock" ] || { echo "trysitesetup: the page has no block that ends sessions from the shell"; exit 1; }
writekey="$(runuser -u postgres -- psql "${pgc[@]}" -d talu_stamm -At -c "SELECT (2::int8 << 32) | '\"lokal.dat\"'::regnamespace::oid::int8")"
printf '%s\n' "SELECT count(pg_advisory_lock(i)) FROM generate_series(1, 1000000) AS i;" > "$work/fill-advisory.sql"
{ echo "BEGIN; SELECT pg_advisory_xact_lock($writekey);"
  for i in $(seq 40000); do echo 'SAVEPOINT s; INSERT INTO "lokal.dat".rm_records(data) VALUES ($$x$$);'; done
} > "$work/fill-savepoints.sql"
chmod 644 "$work"/fill-*.sql
table_full() {
  local out
  out="$(runuser -u postgres -- psql "${pgc[@]}" -c "SELECT 1" 2>&1 || true)"
  [[ "$out" == *"out of shared memory"* ]]
}
# bernd's program has the file open beside it: its session is not ended.
in_group runuser -u bernd -- "$rmchild" "$(registry_of bernd)" open "$share/STAMDAT/lokal.dat" >"$work/bernd-open.out" 2>&1
bernd_open=$group
wait_for 60 grep -qx open "$work/bernd-open.out" || { echo "trysitesetup: bernd's program did not open the file"; exit 1; }
next_id=100
for fill in advisory savepoints; do
  in_group bash -c '{ cat "$1"; sleep 300; } | runuser -u anna -- psql "$2" -q' _ "$work/fill-$fill.sql" \
    "host=localhost port=$port dbname=talu_stamm user=anna sslmode=verify-full" >/dev/null 2>&1
  filler=$group
  wait_for 60 table_full || { echo "trysitesetup: the $fill loop did not fill the lock table"; exit 1; }
  out="$(runuser -u bernd -- "$rmchild" "$(registry_of bernd)" insert "$share/STAMDAT/lokal.dat" "$next_id" 1 "$go" | tail -1 || true)"
  echo "bernd's insert with the table full: $out"
  [ "$out" != "done 0" ] || { echo "trysitesetup: bernd inserted with the lock table full ($fill)"; exit 1; }
  ended="$(typeinto "" "${noclusterenv[@]}" bash -euo pipefail -c "$fullblock")"
  echo "$ended"
  grep -q "^ending the sessions of anna: " <<<"$ended" && ! grep -q "^ending the sessions of bernd_ws" <<<"$ended" ||
    { echo "trysitesetup: the page's block did not end anna's sessions alone ($fill)"; exit 1; }
  [ "$(sessions_of anna)" = 0 ] || { echo "trysitesetup: anna's sessions were not ended ($fill)"; exit 1; }
  out="$(runuser -u bernd -- "$rmchild" "$(registry_of bernd)" insert "$share/STAMDAT/lokal.dat" "$next_id" 1 "$go" | tail -1)"
  [ "$out" = "done 0" ] || { echo "trysitesetup: bernd's insert after the page's block: $out ($fill)"; exit 1; }
  stop_group "$filler"
  next_id=$((next_id + 1))
done
[ "$(sessions_of bernd_ws)" = 1 ] || { echo "trysitesetup: bernd's program lost its session"; exit 1; }
stop_group "$bernd_open"

run "backup" "" "${blocks[9]}"
share_check 6 "1 2 3 4 5 6 7 8 9 10 "
run "restore in place" "" "${blocks[10]}"
# The restored database holds what the backup held: anna's next records follow the first five.
share_check 11 "1 2 3 4 5 11 12 13 14 15 "
run "restore into a new database" "" "${blocks[11]}"
# The workstations' settings and .pgpass lines name the new database; they work on it as
# before, from the backup's state on.
as_user anna "" "${blocks[12]}"
as_user bernd "" "$(printf '%s' "${blocks[12]}")"
"${noclusterenv[@]}" runuser -u taluadmin -- bash -euo pipefail -c "cd ~ && ${blocks[12]}"
grep -q 'dbname=talu_stamm2 ' /home/bernd/.config/TALUViewer/registry.txt && grep -q ':talu_stamm2:bernd_ws:' /home/bernd/.pgpass ||
  { echo "trysitesetup: bernd's setting or .pgpass does not name the new database"; exit 1; }
share_check 16 "1 2 3 4 5 16 17 18 19 20 "
echo "trysitesetup: every block of the page ran; two workstations shared a file over TLS"
