// The one source of a program that only carries a precompiled header for the targets that share it.
int main() { return 0; }
