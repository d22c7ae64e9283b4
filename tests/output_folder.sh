# Shared by the file-fault and signal tests: a folder $d of earlier outputs,
# each with a mode of its own (geschw.png does not exist yet), and a
# snapshot of it to compare before and after. Source it after check.sh.
d="$work/d"
fresh() {
    rm -rf "$d" && mkdir "$d"
    printf 'ein früherer Lauf\n' >"$d/lauf.csv" && chmod 0444 "$d/lauf.csv"
    printf 'altes Bild\n' >"$d/bahn.png" && chmod 0640 "$d/bahn.png"
}
# Name, mode and content of everything in the folder.
snapshot() (
    cd "$d" && shopt -s dotglob nullglob && files=(*) && [ ${#files[@]} -gt 0 ] || exit 0
    stat -c '%n %a' -- "${files[@]}" && md5sum -- "${files[@]}"
)
