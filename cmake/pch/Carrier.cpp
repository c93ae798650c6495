// The one source of a library that only carries a precompiled header for the targets that share it.
int qvPchCarrier() { return 0; }
