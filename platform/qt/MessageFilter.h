#pragma once

namespace platform::qt {

// Drops Qt's notice that the offscreen platform ignores window size hints (it draws windows
// into images, where hints mean nothing); every other message goes on as before.
void installOffscreenMessageFilter();

}  // namespace platform::qt
