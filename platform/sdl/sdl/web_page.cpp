#include "sdl/web_page.h"

#ifdef __EMSCRIPTEN__

#include <SDL2/SDL.h>
#include <emscripten.h>

#include <stdexcept>

#include "engine/store.h"
#include "engine/world.h"
#include "sdl/platform.h"

namespace sdl {
namespace {

WebPage* g_page = nullptr;
// The saved "Language" seldom changes: a look (one small query) per second is soon enough.
constexpr double kLanguageCheckMs = 1000;

EM_JS(void, TellLanguage, (int language), {
  if (Module['tsPage'] && Module['tsPage'].gameLanguage) Module['tsPage'].gameLanguage(language);
});

}  // namespace

WebPage::WebPage(Platform& platform) : platform_(platform) {
  if (g_page) throw std::logic_error("only one web page may be attached at a time");
  g_page = this;
  // The page may have been hidden or left while the program was starting.
  const int state = EM_ASM_INT({ return Module['tsPage'] ? Module['tsPage'].pageState() : 3; });
  PageChanged((state & 1) != 0, (state & 2) != 0);
}

WebPage::~WebPage() {
  if (g_page == this) g_page = nullptr;
}

void WebPage::FramePresented() {
  const double now = emscripten_get_now();
  if (!presented_ || now - languageCheckMs_ >= kLanguageCheckMs) {
    languageCheckMs_ = now;
    const int language = platform_.world().store().GetInt("Language", -1);
    if (language != language_) {
      language_ = language;
      TellLanguage(language);
    }
  }
  if (presented_) return;
  presented_ = true;
  EM_ASM({
    if (Module['tsPage']) Module['tsPage'].started();
  });
}

void WebPage::PageChanged(bool visible, bool focused) {
  const bool want = visible && focused;
  if (want == told_) return;
  told_ = want;
  // Through SDL's queue, so the platform maps it to the world exactly as a desktop window's focus.
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(platform_.window());
  event.window.event = want ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&event);
  platform_.PumpEvents();
}

void WebPage::SaveNow() {
  EM_ASM({
    if (Module['tsPage']) Module['tsPage'].saveNow();
  });
}

}  // namespace sdl

// Called by web/page.js on the page's visibilitychange, blur and focus.
extern "C" EMSCRIPTEN_KEEPALIVE void ts_page_focus(int visible, int focused) {
  if (sdl::g_page) sdl::g_page->PageChanged(visible != 0, focused != 0);
}

#endif  // __EMSCRIPTEN__
