# Turns the text of `busline --help` (HELP) into a section-6 man page (OUT). Run with cmake -P.
file(READ ${HELP} help)
# roff: backslashes doubled, hyphens as minus signs, lines starting with a dot or quote guarded.
string(REPLACE "\\" "\\\\" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(TIMESTAMP today "%Y-%m-%d" UTC)
file(WRITE ${OUT} ".TH BUSLINE 6 \"${today}\" \"busline ${VERSION}\" \"Games\"
.SH NAME
busline \\- a bus\\-driving game
.SH SYNOPSIS
.nf
${help}.fi
.SH FILES
.TP
.I $XDG_DATA_HOME/busline/settings.sqlite3
saved progress
.TP
.I $XDG_CONFIG_HOME/busline/options.json
the player's options
.TP
.I $XDG_STATE_HOME/busline/busline.log
the log (the last three kept)
.SH ENVIRONMENT
.TP
.B BUSLINE_DATA_DIR
the folder of the game's data (levels, the city), instead of the one installed beside the binary
")
