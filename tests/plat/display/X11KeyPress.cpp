/*
 * Builds one press and one release for the same key and sends both to the window through its own X
 * connection, answering with a text as soon as a step fails.
 */
#include "X11KeyPress.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace plat {

std::string PressX11Key(SDL_Window* window, const std::string& keysym) {
  SDL_SysWMinfo info;
  // SDL checks this version before filling the struct, so it must be set before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return SDL_GetError();
  if (info.subsystem != SDL_SYSWM_X11) return "not an x11 window";
  Display* dpy = info.info.x11.display;
  const KeySym sym = XStringToKeysym(keysym.c_str());
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
  if (code == 0) return "no key code for " + keysym;
  XKeyEvent k{};
  k.display = dpy;
  k.window = info.info.x11.window;
  k.root = DefaultRootWindow(dpy);
  k.subwindow = None;
  k.time = CurrentTime;
  k.same_screen = True;
  k.keycode = code;
  k.type = KeyPress;
  XEvent press{};
  press.xkey = k;
  k.type = KeyRelease;
  XEvent release{};
  release.xkey = k;
  if (!XSendEvent(dpy, k.window, True, KeyPressMask, &press) ||
      !XSendEvent(dpy, k.window, True, KeyReleaseMask, &release))
    return "XSendEvent failed";
  // Xlib may still hold both events in its output buffer; the flush hands them to the server.
  XFlush(dpy);
  return "";
}

}  // namespace plat
