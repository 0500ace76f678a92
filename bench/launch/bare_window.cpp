// The floor a launch is measured against: the least a windowed OpenGL ES program does before its
// first frame is on screen, with the same driver and context settings as the game's platform.
// It opens the window, clears it once, writes that frame as a PNG and exits. Links only SDL2 and
// stb, never the game.
//
//   bare_window FILE.png [WIDTH HEIGHT]      (default 540 x 960, the game's window)
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengles2.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s FILE.png [WIDTH HEIGHT]\n", argv[0]);
    return 2;
  }
  const int width = argc == 4 ? std::atoi(argv[2]) : 540;
  const int height = argc == 4 ? std::atoi(argv[3]) : 960;
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "bare_window: the size must be positive\n");
    return 2;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bare_window: SDL video could not start: %s\n", SDL_GetError());
    return 1;
  }
  // What the game's platform asks for: double-buffered ES 3.0 with a 24-bit depth buffer.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_Window* window = SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "bare_window: no OpenGL ES 3.0 window: %s\n", SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  SDL_GL_MakeCurrent(window, context);
  auto clearColor =
      reinterpret_cast<void (*)(GLfloat, GLfloat, GLfloat, GLfloat)>(SDL_GL_GetProcAddress("glClearColor"));
  auto clear = reinterpret_cast<void (*)(GLbitfield)>(SDL_GL_GetProcAddress("glClear"));
  auto readPixels = reinterpret_cast<void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>(
      SDL_GL_GetProcAddress("glReadPixels"));
  auto pixelStore = reinterpret_cast<void (*)(GLenum, GLint)>(SDL_GL_GetProcAddress("glPixelStorei"));
  int code = 0;
  if (!clearColor || !clear || !readPixels || !pixelStore) {
    std::fprintf(stderr, "bare_window: the driver lacks basic entry points\n");
    code = 1;
  } else {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    clearColor(0.2f, 0.3f, 0.4f, 1.0f);
    clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    pixelStore(GL_PACK_ALIGNMENT, 1);
    readPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    SDL_GL_SwapWindow(window);
    // Rows come bottom-up from GL; image files start at the top.
    stbi_flip_vertically_on_write(1);
    if (w <= 0 || h <= 0 || !stbi_write_png(argv[1], w, h, 4, rgba.data(), w * 4)) {
      std::fprintf(stderr, "bare_window: could not write %s\n", argv[1]);
      code = 1;
    }
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return code;
}
