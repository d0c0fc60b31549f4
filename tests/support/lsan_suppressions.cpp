// Libraries that keep allocations for the life of the process on purpose (font caches, the display
// connection, the GL driver) would otherwise fail every sanitized run that opens a window or a font.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libX11.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libSDL2\n";
}
