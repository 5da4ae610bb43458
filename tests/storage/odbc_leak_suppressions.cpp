// The driver manager keeps its parsed odbcinst.ini for the life of the process; that is not a leak of
// ours, and a sanitizer build would otherwise fail every database test on it.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() { return "leak:libodbcinst.so\n"; }
