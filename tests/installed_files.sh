# Sourced by tests/install_check.sh and tests/package_checks.sh: the one list of the files that
# an install of the program holds, which `cmake --install` and the Debian package must both hold
# exactly.
#
# installed_files COMMAND APP_ID ICON_SIZE...: the files, relative to the install prefix
# (/usr in the package), one a line, sorted.
installed_files() {
    local command=$1 id=$2 size
    shift 2
    {
        printf '%s\n' \
            "bin/$command" \
            "share/applications/$id.desktop" \
            "share/dbus-1/services/$id.service" \
            "share/metainfo/$id.metainfo.xml" \
            "share/doc/$command/copyright" \
            "share/doc/$command/changelog.gz" \
            "share/man/man1/$command.1.gz"
        for size in "$@"; do
            echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
        done
    } | sort
}
