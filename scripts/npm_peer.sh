# Sourced by the set-up scripts. install_npm_peer SOURCE DEST WHAT installs
# the npm packages pinned by SOURCE/package-lock.json into DEST, again only
# when the lock file changes; WHAT names them in the message.
install_npm_peer() {
  local src=$1 dest=$2 what=$3
  if ! cmp -s "$src/package-lock.json" "$dest/installed.lock"; then
    echo "Installing $what into $dest"
    rm -rf "$dest"
    mkdir -p "$dest"
    cp "$src/package.json" "$src/package-lock.json" "$dest/"
    (cd "$dest" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$src/package-lock.json" "$dest/installed.lock"
  fi
}
