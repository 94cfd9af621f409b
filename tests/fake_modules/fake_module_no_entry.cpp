// A library that is not a module: it has no entry point.
extern "C" __attribute__((visibility("default"))) int NotAModule() { return 1; }
