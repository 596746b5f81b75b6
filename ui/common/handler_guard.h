#pragma once

#include <concepts>
#include <functional>
#include <utility>

// Event handlers of the windows run inside Qt's own code (button clicks, event filters), which
// an exception must not pass through. Each handler is wrapped at its edge: an error it throws
// ends the handler there and is shown by the default error handler, and Qt's caller goes on.

// Shows the exception being handled (call from a catch block) as the default error handler
// does.
void ShowCurrentException();

// Runs the handler; an error it throws is shown. Gives false when the handler failed.
template <typename Handler>
bool RunGuarded(Handler&& handler) {
  try {
    std::invoke(std::forward<Handler>(handler));
    return true;
  } catch (...) {
    ShowCurrentException();
    return false;
  }
}

// The handler wrapped for a signal connection: it takes the signal's arguments as the handler
// does and never lets an error out.
template <typename Handler>
auto Guarded(Handler handler) {
  return [handler = std::move(handler)]<typename... Args>(
      Args && ... args) requires std::invocable<const Handler&, Args...> {
    RunGuarded([&] { std::invoke(handler, std::forward<Args>(args)...); });
  };
}
