# shellcheck shell=sh
# Sourced by the tools that fetch from Debian's archive, so that they use the archive and the
# release this system's own apt sources name rather than a host or release written in here.

# Prints "ARCHIVE RELEASE" of the first apt source with the main component and a plain release
# (no -updates, -security or -backports), in the order apt reads its sources; nothing if none.
debian_source() {
    set --
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
        /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && set -- "$@" "$file"
    done
    [ $# -gt 0 ] || return 0
    awk '
        # Prints the first URI with a plain suite if the components hold main; 1 when it did.
        function pick(uris, suites, components,   u, s, nu, ns, i, j) {
            if ((" " components " ") !~ / main /) return 0
            nu = split(uris, u, " ")
            ns = split(suites, s, " ")
            for (i = 1; i <= nu; i++)
                for (j = 1; j <= ns; j++)
                    if (s[j] !~ /[-\/]/) { sub(/\/$/, "", u[i]); print u[i], s[j]; return 1 }
            return 0
        }
        # A deb822 stanza ends at a blank line or at the end of its file.
        function stanza_end() {
            if (types ~ /deb/ && tolower(enabled) != "no" && pick(uris, suites, components)) {
                found = 1
                exit
            }
            types = uris = suites = components = enabled = ""
        }
        FNR == 1 && previous ~ /\.sources$/ { stanza_end() }
        { previous = FILENAME }
        FILENAME ~ /\.sources$/ {
            if ($0 ~ /^[ \t]*$/) { stanza_end(); next }
            if ($0 ~ /^#/) next
            key = tolower($1); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
            if (key == "types:") types = value
            else if (key == "uris:") uris = value
            else if (key == "suites:") suites = value
            else if (key == "components:") components = value
            else if (key == "enabled:") enabled = value
            next
        }
        $1 == "deb" || $1 == "deb-src" {
            line = $0; sub(/\[[^]]*\]/, "", line)
            n = split(line, f, " ")
            rest = ""
            for (i = 4; i <= n; i++) rest = rest " " f[i]
            if (pick(f[2], f[3], rest)) { found = 1; exit }
        }
        END { if (!found && previous ~ /\.sources$/) stanza_end() }
    ' "$@"
}
