// The scene model's object table, shared by the host-side API and the ZRV class
// library inside the SDK. A handle is (generation << 32 | slot); a slot's generation
// changes when its object dies, so old handles never name a newer object. Generation
// 0 is never live, which makes the all-zero CRef refer to nothing.
#pragma once

#include <zrv/scene_model.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zrvhost {

struct SceneObject {
    uint32_t generation = 1;
    bool live = false;
    ObjectKind kind = ObjectKind::None;
    std::wstring name;
    uint64_t owner = 0;
    std::vector<uint64_t> children;  // in creation order
    // Parameters only.
    ZRV::CValue::DataType type = ZRV::CValue::siEmpty;
    double constant = 0.0;
    std::vector<Key> keys;  // sorted by frame; empty means constant
};

// The live object a handle names, or null for an empty, stale or foreign handle.
SceneObject* Lookup(uint64_t handle);
SceneObject* Lookup(const ZRV::CRef& ref);

// The value of a parameter at a frame, rounded to its type.
double EvaluateParameter(const SceneObject& parameter, double frame);
// A number rounded to what a parameter of `type` can hold.
double NormaliseValue(ZRV::CValue::DataType type, double value);

struct ViewState {
    double frameRate = 30.0;
    float view[16];
    float world[16];
};
ViewState& CurrentViewState();

}  // namespace zrvhost
