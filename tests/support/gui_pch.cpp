// Compiles the window tests' precompiled header once; the programs reuse it.
