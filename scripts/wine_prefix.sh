# What the Wine test scripts share, sourced by them: the environment of a prefix inside a build
# folder, making the prefix afresh, and stopping its server.

# wine_environment ARCH BUILD: the prefix BUILD/wine-prefix of WINEARCH ARCH, quiet and without a
# display; `folder` is the programs' folder on its C: drive.
wine_environment() {
  export WINEPREFIX="$(realpath -m "$2")/wine-prefix"
  export WINEARCH=$1
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export DISPLAY=
  folder="$WINEPREFIX/drive_c/quentar"
}

# An empty prefix, booted, with the programs' folder made.
fresh_prefix() {
  rm -rf "$WINEPREFIX"
  echo "creating the $WINEARCH Wine prefix $WINEPREFIX"
  timeout 300 wineboot -i
  timeout 60 wineserver -w
  mkdir -p "$folder"
}

stop_prefix() {
  timeout 60 wineserver -k || true
}
