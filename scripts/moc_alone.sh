#!/bin/sh
# moc_alone.sh MOC DEFINES ALL OUTPUT SOURCE
# Runs moc on SOURCE with the definitions only (the file DEFINES), which is
# enough for a class the source declares itself and saves moc reading every
# header the source includes. When moc finds nothing that way it is run again
# with the include folders as well (the file ALL), and that run's messages are
# the ones shown.
set -u
moc=$1 defines=$2 all=$3 out=$4 src=$5
rm -f "$out"
"$moc" "@$defines" -o "$out" "$src" 2>/dev/null
if [ ! -s "$out" ]; then
  exec "$moc" "@$all" -o "$out" "$src"
fi
