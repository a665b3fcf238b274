// The in-process scene model: object table, creation, deletion, animation keys and the
// host's view state. Evaluation of a parameter at a frame lives here too, so the class
// library only reads. It draws nothing and knows nothing of the plug-in.
#include <algorithm>
#include <cmath>
#include <limits>

#include "object_table.h"

namespace zrvhost {
namespace {

// Row and column order make no difference to an identity matrix, so the same sixteen numbers serve
// as the start value of both the view and the world matrix.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The low half of a handle indexes `slots`. Dead slots wait in `freeSlots` for reuse, and `slots`
// never shrinks, so a slot's generation survives its object.
struct Table {
    std::vector<SceneObject> slots = std::vector<SceneObject>(1);  // slot 0 never used
    std::vector<uint32_t> freeSlots;
    long liveCount = 0;
};

Table& TheTable() {
    static Table table;
    return table;
}

// Slot 3 in generation 2 gives 0x0000000200000003; Lookup splits it the same way.
uint64_t MakeHandle(uint32_t slot, uint32_t generation) {
    return (uint64_t{generation} << 32) | slot;
}

// Takes the most recently freed slot before growing the table. Growth can move every SceneObject,
// so a pointer or reference obtained earlier must not be used after this call. Kinds and owners
// are not checked here; the public creators do that first.
uint64_t NewObject(ObjectKind kind, const wchar_t* name, uint64_t owner) {
    Table& table = TheTable();
    uint32_t slot;
    if (!table.freeSlots.empty()) {
        slot = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(table.slots.size());
        table.slots.emplace_back();
    }
    SceneObject& object = table.slots[slot];
    object.live = true;
    object.kind = kind;
    object.name = name ? name : L"";
    object.owner = owner;
    ++table.liveCount;
    uint64_t handle = MakeHandle(slot, object.generation);
    // Owner 0 names nothing, so a shader is linked to no parent.
    if (SceneObject* parent = Lookup(owner)) parent->children.push_back(handle);
    return handle;
}

// Kills one object (not its children) and retires the slot when its generation would
// wrap around to 0.
void Kill(uint32_t slot) {
    Table& table = TheTable();
    SceneObject& object = table.slots[slot];
    // The generation is read before the reset and put back after it, because a fresh SceneObject
    // starts at 1 again. Without this, a handle from generation 1 would match the slot's next
    // object.
    uint32_t next = object.generation + 1;
    object = SceneObject{};
    object.generation = next;
    --table.liveCount;
    if (next != 0) table.freeSlots.push_back(slot);
}

// Children die before their owner, since Kill wipes the owner's child list with the rest of it. A
// handle that is already dead ends the recursion.
void DeleteTree(uint64_t handle) {
    SceneObject* object = Lookup(handle);
    if (!object) return;
    std::vector<uint64_t> children = object->children;
    for (uint64_t child : children) DeleteTree(child);
    Kill(static_cast<uint32_t>(handle & 0xffffffffu));
}

bool IsParameterType(ZRV::CValue::DataType type) {
    switch (type) {
        case ZRV::CValue::siInt4:
        case ZRV::CValue::siFloat:
        case ZRV::CValue::siDouble:
        case ZRV::CValue::siBool:
        case ZRV::CValue::siString:
            return true;
        default:
            return false;
    }
}

// Types that hold the last key's value until the next key instead of blending between the two.
bool Steps(ZRV::CValue::DataType type) {
    return type == ZRV::CValue::siBool || type == ZRV::CValue::siString;
}

}  // namespace

// A handle matches only a live slot of the same generation. The pointer leads into the table's
// vector, so it holds only until NewObject next grows the table.
SceneObject* Lookup(uint64_t handle) {
    Table& table = TheTable();
    uint32_t slot = static_cast<uint32_t>(handle & 0xffffffffu);
    uint32_t generation = static_cast<uint32_t>(handle >> 32);
    if (slot == 0 || slot >= table.slots.size()) return nullptr;
    SceneObject& object = table.slots[slot];
    if (!object.live || object.generation != generation) return nullptr;
    return &object;
}

SceneObject* Lookup(const ZRV::CRef& ref) {
    return Lookup(ref.GetHandle());
}

double NormaliseValue(ZRV::CValue::DataType type, double value) {
    switch (type) {
        case ZRV::CValue::siInt4:
            // Tested first because std::clamp would pass a NaN through. std::round takes halves
            // away from zero: 2.5 gives 3 and -2.5 gives -3.
            if (std::isnan(value)) return 0.0;
            return std::clamp(std::round(value), -2147483648.0, 2147483647.0);
        case ZRV::CValue::siFloat:
            return static_cast<double>(static_cast<float>(value));
        case ZRV::CValue::siDouble:
            return value;
        case ZRV::CValue::siBool:
            return value != 0.0 ? 1.0 : 0.0;
        // Strings carry no number in this model, so they read 0, like an empty type.
        default:
            return 0.0;
    }
}

double EvaluateParameter(const SceneObject& parameter, double frame) {
    const std::vector<Key>& keys = parameter.keys;
    if (keys.empty()) return parameter.constant;
    // Frames up to the first key, and a NaN frame, take the first key's value; frames from the
    // last key on take the last one's. Nothing is extrapolated.
    if (std::isnan(frame) || frame <= keys.front().frame) return keys.front().value;
    // The first key after the frame; the one before it is at or before the frame.
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](double f, const Key& key) { return f < key.frame; });
    if (next == keys.end()) return keys.back().value;
    const Key& previous = *(next - 1);
    if (Steps(parameter.type)) return previous.value;
    // upper_bound puts `next` strictly after the frame and `previous` at or before it, so the
    // divisor is above zero even when keys share a frame. An siInt4 with keys 0 at frame 0 and 5
    // at frame 10 gives, at frame 5, t = 0.5 and 2.5, which rounds to 3.
    double t = (frame - previous.frame) / (next->frame - previous.frame);
    return NormaliseValue(parameter.type, previous.value + (next->value - previous.value) * t);
}

ViewState& CurrentViewState() {
    // ViewState gives its arrays no initial values, so the first call fills both with the
    // identity.
    static ViewState state = [] {
        ViewState initial;
        std::copy(kIdentity, kIdentity + 16, initial.view);
        std::copy(kIdentity, kIdentity + 16, initial.world);
        return initial;
    }();
    return state;
}

void Reset() {
    Table& table = TheTable();
    // Objects are killed one by one rather than the table cleared: the generations move on, so
    // handles from before the reset stay stale. Child lists need no unlinking, as every owner dies
    // too.
    for (uint32_t slot = 1; slot < table.slots.size(); ++slot)
        if (table.slots[slot].live) Kill(slot);
    ViewState& state = CurrentViewState();
    state.frameRate = 30.0;
    std::copy(kIdentity, kIdentity + 16, state.view);
    std::copy(kIdentity, kIdentity + 16, state.world);
}

ZRV::CRef CreateShader(const wchar_t* name) {
    return ZRV::CRef::FromHandle(NewObject(ObjectKind::Shader, name, 0));
}

ZRV::CRef AddProperty(const ZRV::CRef& shader, const wchar_t* name) {
    SceneObject* owner = Lookup(shader);
    if (!owner || owner->kind != ObjectKind::Shader) return {};
    return ZRV::CRef::FromHandle(NewObject(ObjectKind::Property, name, shader.GetHandle()));
}

ZRV::CRef AddParameter(const ZRV::CRef& owner, const wchar_t* name, ZRV::CValue::DataType type,
                       double value) {
    SceneObject* parent = Lookup(owner);
    // Shaders and properties can own parameters, parameters cannot. All checks come before
    // NewObject, so a refused call leaves nothing in the table.
    if (!parent || parent->kind == ObjectKind::Parameter || !IsParameterType(type)) return {};
    uint64_t handle = NewObject(ObjectKind::Parameter, name, owner.GetHandle());
    // Looked up afresh by handle; `parent` may dangle by now, because NewObject can move the
    // table.
    SceneObject* parameter = Lookup(handle);
    parameter->type = type;
    parameter->constant = NormaliseValue(type, value);
    return ZRV::CRef::FromHandle(handle);
}

bool SetParameterValue(const ZRV::CRef& parameter, double value) {
    SceneObject* object = Lookup(parameter);
    if (!object || object->kind != ObjectKind::Parameter) return false;
    object->constant = NormaliseValue(object->type, value);
    // EvaluateParameter reads the constant only when there are no keys, so they must go for the
    // new value to show.
    object->keys.clear();
    return true;
}

bool SetParameterKeys(const ZRV::CRef& parameter, const Key* keys, int count) {
    SceneObject* object = Lookup(parameter);
    if (!object || object->kind != ObjectKind::Parameter || count < 0) return false;
    if (count > 0 && !keys) return false;
    // Keys are checked and sorted in a copy, so a refused call leaves the old animation as it was.
    // A count of 0 removes the animation and brings the constant back.
    std::vector<Key> sorted(keys, keys + count);
    for (const Key& key : sorted)
        if (!std::isfinite(key.frame) || !std::isfinite(key.value)) return false;
    for (Key& key : sorted) key.value = NormaliseValue(object->type, key.value);
    // A stable sort keeps keys on the same frame in the order the caller gave them.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Key& a, const Key& b) { return a.frame < b.frame; });
    object->keys = std::move(sorted);
    return true;
}

bool Delete(const ZRV::CRef& object) {
    SceneObject* target = Lookup(object);
    if (!target) return false;
    // Only the top object is unlinked from its owner; objects below it lose their owner along with
    // the list that names them.
    if (SceneObject* parent = Lookup(target->owner)) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object.GetHandle()),
                       siblings.end());
    }
    DeleteTree(object.GetHandle());
    return true;
}

ObjectKind KindOf(const ZRV::CRef& object) {
    SceneObject* target = Lookup(object);
    return target ? target->kind : ObjectKind::None;
}

// Searches direct children only. When names repeat, the one created first wins, because children
// are kept in creation order.
ZRV::CRef FindChild(const ZRV::CRef& owner, ObjectKind kind, const wchar_t* name) {
    SceneObject* parent = Lookup(owner);
    if (!parent || !name) return {};
    for (uint64_t child : parent->children) {
        SceneObject* object = Lookup(child);
        if (object && object->kind == kind && object->name == name)
            return ZRV::CRef::FromHandle(child);
    }
    return {};
}

long LiveObjectCount() {
    return TheTable().liveCount;
}

bool SetFrameRate(double framesPerSecond) {
    // Zero, negative, infinite and NaN rates are refused and the old rate stays.
    if (!std::isfinite(framesPerSecond) || framesPerSecond <= 0.0) return false;
    CurrentViewState().frameRate = framesPerSecond;
    return true;
}

double GetFrameRate() {
    return CurrentViewState().frameRate;
}

void SetViewMatrix(const float matrix[16]) {
    if (matrix) std::copy(matrix, matrix + 16, CurrentViewState().view);
}

void SetWorldMatrix(const float matrix[16]) {
    if (matrix) std::copy(matrix, matrix + 16, CurrentViewState().world);
}

}  // namespace zrvhost
