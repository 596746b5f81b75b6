#pragma once

// The command line's exit statuses.
inline constexpr int kExitResult = 0;    // a result (warnings may come with it)
inline constexpr int kExitUsage = 2;     // a usage or input error
inline constexpr int kExitNoResult = 3;  // the stage cannot be realised, or a calculation error
