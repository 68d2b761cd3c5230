#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# garrison-cli lang with and without a garrisonlanguage.ini in the working directory.
set -u
cli=$1
. "$(dirname "$0")/checks.sh"
enter_work_folder

same "built-in English" "$("$cli" lang DSTR_MAIN_TITLE DSTR_MANAGER_PK_POP_SHOW one)" \
  "Garrison (with Auto-Addon)
Show files
one"

printf 'DSTR_MAIN_TITLE "Garrison (mit Auto-Addon)"\r\nDSTR_GENERIC_CLOSE "Schlie\337en"\r\n' > garrisonlanguage.ini
same "language file first" "$("$cli" lang DSTR_MAIN_TITLE DSTR_MAIN_CLOSE DSTR_MAIN_ADD)" \
  "Garrison (mit Auto-Addon)
Schließen
&Add"

# The desktop's language, unless the settings choose one; the language file above still wins.
same "German from the locale" "$(LC_ALL= LC_MESSAGES= LANG=de_DE.UTF-8 "$cli" lang DSTR_MAIN_TITLE DSTR_MAIN_PLAYNOW)" \
  "Garrison (mit Auto-Addon)
Jetzt s&pielen"
echo "language = ru" > garrison-linux.conf
same "Russian from the settings" "$(LC_ALL= LANG=de_DE.UTF-8 "$cli" lang DSTR_MAIN_PLAYNOW DSTR_MAIN_CLOSE)" \
  "&Играть
Schließen"
rm garrisonlanguage.ini
# Letters beyond Windows-1252 (Ř, Ś) come out as they are in the table.
echo "language = cs" > garrison-linux.conf
same "Czech" "$("$cli" lang DSTR_LINUX_SCRIPT_GREEK DSTR_MANAGER_PK_DIS)" "Řecká
Rozpustit"
echo "language = pl" > garrison-linux.conf
same "Polish" "$("$cli" lang DSTR_MANAGER_ADV_PATH DSTR_LINUX_CONFIG_PREFIX)" "Ścieżka
Prefiks Wine (puste: WINEPREFIX, inaczej ~/.wine)"
rm garrison-linux.conf

"$cli" lang > /dev/null 2>&1
status_is "no label refused" $? 2

finish
