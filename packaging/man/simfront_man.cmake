# Writes orvex_simfront's manual page (gzipped) from the program's own usage texts, so that the
# page lists exactly the options and ctl commands the program has.
#   cmake -DPROGRAM=orvex_simfront -DOUT=orvex_simfront.1 -DVERSION=2.19.8088 -DDAY=2026-03-08 -P simfront_man.cmake
cmake_policy(VERSION 3.25)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE usage COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${PROGRAM} ctl help OUTPUT_VARIABLE ctl COMMAND_ERROR_IS_FATAL ANY)

# Program text shown as it stands (.nf): roff's escapes, leading dots and minus signs made literal.
function(verbatim text out)
  string(REGEX REPLACE "^usage:[^\n]*\n([ ]+orvex_simfront[^\n]*\n)?\n?" "" text "${text}")
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
verbatim("${usage}" options)
verbatim("${ctl}" commands)

file(WRITE ${OUT} ".TH ORVEX_SIMFRONT 1 \"${DAY}\" \"orvex ${VERSION}\" \"User Commands\"
.SH NAME
orvex_simfront \\- simulated CTP trading front
.SH SYNOPSIS
.B orvex_simfront
[\\fIoptions\\fR]
.br
.B orvex_simfront ctl
[\\fB\\-\\-data\\fR \\fIDIR\\fR] \\fICOMMAND\\fR [\\fIARGS\\fR]
.SH DESCRIPTION
.B orvex_simfront
serves CTP trading sessions to the SDK stand-in libthosttraderapi_se: accounts, reference data, a
simulated market, matching, positions, funds and daily settlement, kept in an SQLite store in its
data folder. It runs until SIGINT or SIGTERM.
.PP
.B orvex_simfront ctl
administers a running front over the control socket of its data folder.
.SH OPTIONS
.nf
${options}.fi
.SH ADMINISTRATION
.nf
${commands}.fi
.SH ENVIRONMENT
.TP
.B ORVEX_SIM_PASSWORD
password of the demo account when the data folder is new and \\fB\\-\\-demo\\-password\\fR is not given
.TP
.B ORVEX_SIM_NEW_PASSWORD
the new password of \\fBctl reset\\-password\\fR (else the first line of standard input)
.SH FILES
.TP
.I DIR/simfront.db
the store (SQLite), with the flow journal beside it
.TP
.I DIR/simfront.log
the activity log
.TP
.I DIR/control/control.sock
the control socket (in a folder of mode 0700), for the data folder's owner and root only
.TP
.I /etc/orvex/simfront.conf
the options of the orvex\\-simfront service, whose data folder is /var/lib/orvex\\-simfront
.SH SEE ALSO
.BR systemctl (1),
.BR orvex_demo (1)
")
execute_process(COMMAND gzip -9nf ${OUT} COMMAND_ERROR_IS_FATAL ANY)
