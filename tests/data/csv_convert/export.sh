#!/bin/sh
# Saves sheet.fods as CSV the way an author would from LibreOffice Calc, in
# the three forms the tests read: UTF-8, UTF-8 with every text cell quoted,
# and Shift-JIS. Run it again after changing the sheet (it needs
# libreoffice-calc-nogui) and commit the exports; then write engine.csv with
#   vela-csv export_utf8.csv -o engine.csv
# and check it by eye.
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export_as() {  # NAME FILTER-OPTIONS
  soffice -env:UserInstallation="file://$work/profile" --headless \
    --convert-to "csv:Text - txt - csv (StarCalc):$2" --outdir "$work" sheet.fods > /dev/null 2>&1
  mv "$work/sheet.csv" "$1"
}
# Field separator 44 (,), text delimiter 34 ("), character set 76 (UTF-8) or
# 64 (Shift-JIS), first row 1, no column formats, default language, then
# "quote all text cells", numbers as numbers, contents as shown.
export_as export_utf8.csv 44,34,76,1,,0,false,true,true
export_as export_utf8_quoted.csv 44,34,76,1,,0,true,true,true
export_as export_sjis.csv 44,34,64,1,,0,false,true,true
