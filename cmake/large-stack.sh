#!/bin/sh
# Runs a test program with a stack of at least 64 MiB, then the program's own arguments.
# Under AddressSanitizer every stack frame carries red zones around its variables, so the
# deepest sources that the compiler accepts (4 000 nested levels) need more than the usual
# 8 MiB there; the other builds run the same tests on the usual stack.
current=$(ulimit -s)
if [ "$current" != unlimited ] && [ "$current" -lt 65536 ]; then
  ulimit -s 65536 2>/dev/null || true
fi
exec "$@"
