#pragma once
// Presses and releases a key on a window of the x11 video driver through the X server, as a
// keyboard would: the whole way from X to the stage is taken. Kept apart from the tests so that
// the X headers' macros stay out of them.

#include <string>

struct SDL_Window;

namespace plat {

// `keysym` is an X key name ("F11"). Answers an error, or "" when the events were sent.
std::string PressX11Key(SDL_Window* window, const std::string& keysym);

}  // namespace plat
