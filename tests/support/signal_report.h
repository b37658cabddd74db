// How a program we start finds its signals: a shell's report of its own
// blocked and ignored signals, made with built-in commands only (a shell
// blocks every signal while it starts another program, so a program it
// started to read them could catch it doing so).
#pragma once

namespace qztest {

// Shell lines that print the shell's "SigBlk:" and "SigIgn:" status lines.
inline constexpr const char* kSignalLines =
    "while read -r l; do case $l in SigBlk*|SigIgn*) echo \"$l\";; esac; done < /proc/$$/status";
// What they print in a program started as from a shell: no signal blocked or ignored.
inline constexpr const char* kDefaultSignals = "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n";

}  // namespace qztest
