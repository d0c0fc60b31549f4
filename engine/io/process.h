#pragma once

// Facts about the running process and its device.
class Process {
public:
    // A phone or tablet: full screen by default and touch controls. This build runs on desktops only.
    static bool is_mobile();
    // A build made for development (any build type but Release): the release self-check skips its checks
    // for developer material, which a development tree always holds.
    static bool is_development_build();
    // Ends the process with the exit status, flushing the standard streams first.
    [[noreturn]] static void exit(int code);
};
