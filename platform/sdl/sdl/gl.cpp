/*
 * Defines the pointers that TS_GL_FUNCTIONS lists, fills them from the current context and records
 * that context's profile so ShaderPrelude can pick the matching version line.
 */
#include "sdl/gl.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace sdl::gl {

#define TS_GL_DEFINE(type, name) type name = nullptr;
TS_GL_FUNCTIONS(TS_GL_DEFINE)
#undef TS_GL_DEFINE

namespace {
bool gIsEs = true;
}

bool Load(std::string* error) {
#define TS_GL_LOAD(type, name)                                 \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name)); \
  if (!name) {                                                 \
    if (error) *error = "missing OpenGL entry point " #name;   \
    return false;                                              \
  }
  TS_GL_FUNCTIONS(TS_GL_LOAD)
#undef TS_GL_LOAD
  int profile = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
  // Reached only when every pointer resolved: a failed Load leaves gIsEs unchanged, though
  // pointers listed before the missing one are already set.
  gIsEs = profile == SDL_GL_CONTEXT_PROFILE_ES;
  return true;
}

bool IsEs() { return gIsEs; }

const char* ShaderPrelude() { return gIsEs ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n"; }

}  // namespace sdl::gl
