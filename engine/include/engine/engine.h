// engine.h - our 2D engine in one include.
//
//   base.h         value types (Vec2, Size, Rect, Affine), reference counting
//   node.h         Node, Scene, Layer, Sprite, Label, ProgressBar, tree dumps
//   actions.h      timed actions and easings (eng::act)
//   director.h     scene stack, the frame, timers, transitions, input, View
//   ui.h           Button, ScrollView
//   particles.h    ParticleSystem from particle-designer files
//   services.h     audio, JNI, assets, log, random source, trace
//   application.h  the game's entry points
//   platform.h     backend interfaces and the Engine object (platform code only)
//
// The engine knows nothing of the game. The game sees these headers and the
// standard library only.
#pragma once

#include "engine/actions.h"
#include "engine/application.h"
#include "engine/base.h"
#include "engine/director.h"
#include "engine/node.h"
#include "engine/particles.h"
#include "engine/services.h"
#include "engine/ui.h"
