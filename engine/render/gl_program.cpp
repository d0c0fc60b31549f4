/*
 * Turns two shader sources into one linked GL program, or stops at the first step that fails,
 * deleting the GL objects made so far.
 */
#include "engine/render/gl_program.h"

#include <epoxy/gl.h>

namespace {

GLuint compile(GLenum kind, const char* source, const String& what, String& message) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        // The array starts zeroed and its last byte is never offered to GL, so even a log cut to
        // fit ends in a null.
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        message = what + " did not compile: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

unsigned int gl_link_program(const char* vertex, const char* fragment, const String& what, String& message) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, what, message);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, what, message);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // A shader still attached is only marked here; GL frees it together with the program, so this
    // suits a good link and a failed one.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(prog, sizeof log - 1, nullptr, log);
        message = what + " did not link: " + log;
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}
