#pragma once

#include <cstdint>

// Virtual-key codes the navigation keys arrive as.
inline constexpr std::uint16_t VK_RETURN = 13;
inline constexpr std::uint16_t VK_UP = 38;
inline constexpr std::uint16_t VK_DOWN = 40;
