#pragma once

#include "engine/core/variant.h"

// Compiles and links a GL program from vertex and fragment sources; 0 with the driver's words in
// `message` (prefixed by `what`) when either fails. Needs a current GL context.
unsigned int gl_link_program(const char* vertex, const char* fragment, const String& what, String& message);
