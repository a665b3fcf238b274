// Fills the SDK's scene model from the scene: one shader object per scene object (named
// after it) with its properties and their parameters, constant or keyed, and applies
// the scene's deletion events to it.
#pragma once

#include <zrv/zrv.h>

#include <vector>

#include "scene.h"

namespace viewer {

// Resets the model and returns each object's shader reference, in object order. The
// references live in this vector for the whole run: draw records point at them.
std::vector<ZRV::CRef> FillSceneModel(const Scene& scene);
// Deletes the event's property or parameter; one already gone is left alone.
void ApplyDeleteEvent(const Event& event, const ZRV::CRef& shader);

}  // namespace viewer
