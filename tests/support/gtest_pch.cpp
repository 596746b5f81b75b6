// Compiles the core tests' precompiled header once; the programs reuse it.
