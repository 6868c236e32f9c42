// The program that carries the test programs' precompiled header; it does
// nothing.
int main() { return 0; }
