#!/bin/sh
# Runs a command as a user whose session is in the given locale (every
# category, messages too):
#   in_locale.sh <locale> <folder of locales made by scripts/setup.sh> <command>...
# The locale is the system's where it is installed; otherwise the one that
# scripts/setup.sh made into the build folder with localedef (no root needed).
# Neither there: the command does not run and the test fails, saying why.
locale=$1
made=$2
shift 2
unset LANGUAGE
if [ "$(LC_ALL=$locale locale charmap 2>/dev/null)" != UTF-8 ]; then
  if [ "$(LOCPATH=$made LC_ALL=$locale locale charmap 2>/dev/null)" != UTF-8 ]; then
    echo "in_locale: the locale $locale is neither installed nor made in $made; scripts/setup.sh <build folder> makes it (it needs the Debian package locales)" >&2
    exit 1
  fi
  export LOCPATH="$made"
fi
export LANG="$locale" LC_ALL="$locale"
exec "$@"
