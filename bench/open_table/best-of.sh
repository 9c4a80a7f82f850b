# best_us COMMAND...: the fastest of 15 runs of the command, in microseconds. Sourced by the
# comparison scripts beside it.
best_us() {
    local best=
    for _ in $(seq 1 15); do
        local s e t
        s=$(date +%s%N)
        "$@" >/dev/null
        e=$(date +%s%N)
        t=$(((e - s) / 1000))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    echo "$best"
}
