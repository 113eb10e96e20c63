#pragma once
// The fields of a horizontal Dock-swipe gesture event: what switching writes and the swipe
// watcher reads.

#include <cstdint>

namespace zonelet::dockswipe {

inline constexpr int fieldEventClass = 55;
inline constexpr int fieldGestureKind = 110;
inline constexpr int fieldPhase = 132;
inline constexpr int fieldProgress = 124;
inline constexpr int fieldAxis = 123;
inline constexpr int fieldVelocityX = 129;
inline constexpr int fieldVelocityX2 = 130;

inline constexpr std::int64_t dockControlClass = 30;
inline constexpr std::int64_t swipeKind = 23;
inline constexpr std::int64_t horizontalAxis = 1;

inline constexpr std::int64_t phaseBegan = 1;
inline constexpr std::int64_t phaseChanged = 2;
inline constexpr std::int64_t phaseEnded = 4;
inline constexpr std::int64_t phaseCancelled = 8;

}  // namespace zonelet::dockswipe
