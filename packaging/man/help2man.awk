# Turns the text of `sheetpick-cli --help` into a manual page (roff), so the
# page says what the tool itself says and never goes stale. The text's shape:
# "usage:" lines, a paragraph, then sections whose one- or two-word title
# starts the line; inside them option lines "  --name ARG    what it does"
# (continued further right), plain text indented by two, and samples
# indented by four. Every line of the Examples section is a command.
#   awk -v version=1.0.0 -v date="December 2026" -f help2man.awk
function esc(s,    out) {
    gsub(/\\/, "\\e", s)
    gsub(/-/, "\\-", s)
    sub(/^[.']/, "\\\\&&", s)
    # A blank between groups of digits ("1:500 000") is one that never breaks.
    out = ""
    while (match(s, /[0-9] [0-9][0-9][0-9]/)) {
        out = out substr(s, 1, RSTART) "\\ "
        s = substr(s, RSTART + 2)
    }
    return out s
}
function indent(s) {
    match(s, /^ */)
    return RLENGTH
}
function startliteral() {
    if (!literal) { print ".RS"; print ".nf"; literal = 1 }
}
function endliteral() {
    if (literal) { print ".fi"; print ".RE"; literal = 0 }
}
function words(s,    parts) {
    return split(s, parts, / +/)
}
BEGIN {
    print ".\\\" Made from `sheetpick-cli --help` at build time; change that text, not this."
    print ".TH SHEETPICK-CLI 1 \"" date "\" \"SheetPick " version "\" \"User Commands\""
    print ".SH NAME"
    print "sheetpick-cli \\- name the topographic map sheets of points and segments"
    print ".SH SYNOPSIS"
    state = "usage"
}
state == "usage" {
    if ($0 == "") { print ".SH DESCRIPTION"; state = "body"; next }
    line = $0
    sub(/^(usage:)? +/, "", line)
    print "\\fB" esc(line) "\\fR"
    print ".br"
    next
}
/^$/ { endliteral(); print ".PP"; inoption = 0; blank = 1; next }
# A section title: a short line at the left edge after a blank line.
blank && /^[^ ]/ && words($0) <= 2 {
    print ".SH " toupper(esc($0))
    examples = ($0 == "Examples")
    blank = 0
    next
}
{ blank = 0 }
examples {
    startliteral()
    print esc(substr($0, 3))
    next
}
# An option: "-x", "--name", "--name ARG" or "(default)", then its text.
indent($0) == 2 && /^  [-(]/ {
    line = substr($0, 3)
    tag = line; desc = ""
    if (match(line, /  +/)) {
        tag = substr(line, 1, RSTART - 1)
        desc = substr(line, RSTART + RLENGTH)
    }
    if (words(tag) <= 2) {
        endliteral()
        print ".TP"
        print "\\fB" esc(tag) "\\fR"
        if (desc != "") print esc(desc)
        inoption = 1
        next
    }
}
inoption && indent($0) > 4 {
    line = $0
    sub(/^ +/, "", line)
    print esc(line)
    next
}
indent($0) == 4 {
    startliteral()
    print esc(substr($0, 5))
    next
}
{
    endliteral()
    if (inoption) { print ".PP"; inoption = 0 }
    line = $0
    sub(/^ +/, "", line)
    print esc(line)
}
END {
    endliteral()
    print ".SH SEE ALSO"
    print ".BR SheetPick (1),"
    print "the desktop program that chooses sheets in a window."
}
