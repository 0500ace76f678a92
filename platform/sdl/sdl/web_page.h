#pragma once
// The page around the game in a browser (web build only). web/shell.html and web/page.js do the
// page's side: loading screen, saved files in IndexedDB, sound unlock, canvas size. This is the
// program's side: the page's visibility and focus reach the world as the window's focus at once
// (a hidden tab gets no frames, so waiting for the next frame would mean waiting for the player's
// return), the first presented frame takes the loading screen away, and the page speaks the game's
// saved "Language" (and remembers it for its next loading screen).
#ifdef __EMSCRIPTEN__

namespace sdl {

class Platform;

class WebPage {
 public:
  /// Attaches to the platform's window and reads the page's current visibility and focus. At most
  /// one page at a time; the platform must outlive it.
  explicit WebPage(Platform& platform);
  ~WebPage();
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  /// Call after every presented frame: the first one takes the loading screen away. About once a
  /// second the world's saved "Language" is read and, when it changed, told to the page.
  void FramePresented();
  /// The page became visible or hidden, or gained or lost focus: the window has focus while the
  /// page is visible and focused. A change is queued as SDL's window focus event and the platform's
  /// events are pumped now, so the world hears of it before this returns. Called by the page.
  void PageChanged(bool visible, bool focused);
  /// True while the page is visible and focused (as last told to the world).
  bool focused() const { return told_; }

  /// Starts writing the changed saved files under /data to the browser's storage now instead of at
  /// the next check (a quarter of a second); the write finishes later. Does nothing outside the page.
  static void SaveNow();

 private:
  Platform& platform_;
  bool told_ = true;  // the focus the world has; the platform starts focused
  bool presented_ = false;
  int language_ = -1;           // the "Language" last told to the page; -1 before the first
  double languageCheckMs_ = 0;  // page clock of the last look at it
};

}  // namespace sdl

#endif  // __EMSCRIPTEN__
