// Fontconfig keeps its caches for the life of the process on purpose; every sanitized run that looks up a
// font would otherwise report them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
