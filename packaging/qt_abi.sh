#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints the dependency that pins a package to the exact Qt installed here, as Debian's own
# users of Qt's private API are pinned: "qt6-base-private-abi (= 6.8.2)" where Qt's core
# package provides that (Debian 13), "qt6-base-abi (= 6.4.2)" where it provides only that
# (Debian 12). Whatever the core package is called (libqt6core6, libqt6core6t64), it is the
# one that holds libQt6Core.so.6. Fails, saying why, where no such pin can be found.
set -eu
owners=$(dpkg-query -S '*/libQt6Core.so.6' 2>/dev/null | cut -d: -f1 | sort -u) || true
if [ -z "$owners" ]; then
    echo "qt_abi.sh: no installed Debian package holds libQt6Core.so.6" >&2
    exit 1
fi
for package in $owners; do
    provides=$(dpkg-query -W -f='${Provides}' "$package")
    for name in qt6-base-private-abi qt6-base-abi; do
        pin=$(echo "$provides" | tr ',' '\n' | sed 's/^ *//' | grep "^$name (= [^)]*)$" || true)
        if [ -n "$pin" ]; then
            echo "$pin"
            exit 0
        fi
    done
done
echo "qt_abi.sh: $owners provides neither qt6-base-private-abi nor qt6-base-abi" \
    "(it provides: ${provides:-nothing})" >&2
exit 1
