// The test host: attribute blocks from registration records, the execution state and
// its packed draw record, and the exports resolved at load (see test_host.h).
#include "test_host.h"

#include <cstring>

namespace cgnodes::test {

namespace {

// Text attributes: every code-1 attribute, and "Variable_Type", which carries 0 but is
// text in the light tracker's block all the same.
bool IsTextAttribute(const HostShaderAttribute& attribute) {
    return attribute.kind == 1 || std::strcmp(attribute.name, "Variable_Type") == 0;
}

template <class Value>
void StoreAt(std::vector<uint8_t>& bytes, int offset, const Value& value) {
    // Offsets are multiples of 4, so an 8-byte pointer may sit misaligned. Copying its bytes
    // avoids a misaligned store.
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

}  // namespace

// Walks the records in order and gives each attribute the running offset. A number, a text and a
// number land at 0, 4 and 12, for a block of 16 bytes.
AttributeBlock::AttributeBlock(const HostShaderDefinition* definition) {
    int offset = 0;
    HostShaderAttribute attribute;
    for (int32_t i = 0; i < definition->attributeCount; ++i) {
        // The records are packed: copy each one out.
        std::memcpy(&attribute,
                    reinterpret_cast<const uint8_t*>(definition->attributes) +
                        i * sizeof(HostShaderAttribute),
                    sizeof attribute);
        bool text = IsTextAttribute(attribute);
        fields_.push_back(Field{attribute.name, offset, text});
        offset += text ? 8 : 4;
    }
    // Until a setter runs, each number reads as 0 and each text pointer as null.
    bytes_.assign(static_cast<size_t>(offset), 0);
}

// Of two equal names the first wins. The result points into fields_, which only the constructor
// fills.
const AttributeBlock::Field* AttributeBlock::Find(const char* attribute) const {
    for (const Field& field : fields_)
        if (field.name == attribute) return &field;
    return nullptr;
}

int AttributeBlock::OffsetOf(const char* attribute) const {
    const Field* field = Find(attribute);
    return field ? field->offset : -1;
}

void AttributeBlock::SetInt(const char* attribute, int32_t value) {
    const Field* field = Find(attribute);
    // An unknown name is ignored, and so is a text attribute, since four bytes written there would
    // replace half of a pointer. Int and float fields are not told apart: the value's bits are
    // stored as they are.
    if (field && !field->text) StoreAt(bytes_, field->offset, value);
}

void AttributeBlock::SetFloat(const char* attribute, float value) {
    const Field* field = Find(attribute);
    if (field && !field->text) StoreAt(bytes_, field->offset, value);
}

void AttributeBlock::SetText(const char* attribute, const char* text) {
    const Field* field = Find(attribute);
    if (!field || !field->text) return;
    const char* stored = nullptr;
    if (text) {
        // Each text has its own heap string because the block holds the raw c_str() pointer.
        // Growing texts_ or moving the block moves only the unique_ptr, so the pointer stays
        // valid. A replaced text is kept until the block is destroyed.
        texts_.push_back(std::make_unique<std::string>(text));
        stored = texts_.back()->c_str();
    }
    StoreAt(bytes_, field->offset, stored);
}

HostState::HostState() {
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    SetWorldMatrix(kIdentity);
    SetCameraMatrix(kIdentity);
    SetClipping(0.1f, 100.0f);
    // These two pointers are set once. Later setters change scene_ and shader_ in place, and the
    // record sees the new values.
    draw_.scene = &scene_;
    draw_.shaderRef = &shader_;
}

const HostDrawContext* HostState::GetDrawContext() {
    // Calls answered with null are counted too.
    ++drawContextCalls_;
    return noDrawContext_ ? nullptr : &draw_;
}

void HostState::SetShader(const ZRV::CRef& shader) {
    shader_ = shader;
}

void HostState::SetChangeFlags(uint8_t flags) {
    draw_.changeFlags = flags;
}

void HostState::SetWorldMatrix(const float matrix[16]) {
    // The record is packed, so the matrix is written as bytes at its offset and not through a
    // float pointer that could be misaligned.
    std::memcpy(reinterpret_cast<uint8_t*>(&draw_) + offsetof(HostDrawContext, worldMatrix), matrix,
                16 * sizeof(float));
}

void HostState::SetCameraMatrix(const float matrix[16]) {
    std::memcpy(reinterpret_cast<uint8_t*>(&scene_) + offsetof(HostSceneInfo, cameraMatrix), matrix,
                16 * sizeof(float));
}

void HostState::SetClipping(float nearPlane, float farPlane) {
    scene_.nearPlane = nearPlane;
    scene_.farPlane = farPlane;
}

void HostState::SetTime(double seconds) {
    scene_.time = seconds;
}

void HostState::SetLights(const std::vector<HostLight>& lights) {
    // The record must point at this object's copy, so the copy comes first. The pointer holds
    // until the next SetLights, and the caller's vector may go at once.
    lights_ = lights;
    scene_.lightCount = static_cast<int32_t>(lights_.size());
    scene_.lights = lights_.empty() ? nullptr : lights_.data();
}

HostLight MakeHostLight(int32_t type, const float color[3], const float position[3],
                        const float spotDirection[3], float spotAngle) {
    // Fields without an argument here stay zero. Each 12 below is three 4-byte floats.
    HostLight light{};
    auto* bytes = reinterpret_cast<uint8_t*>(&light);
    std::memcpy(bytes + offsetof(HostLight, color), color, 12);
    std::memcpy(bytes + offsetof(HostLight, position), position, 12);
    std::memcpy(bytes + offsetof(HostLight, spotDirection), spotDirection, 12);
    light.spotAngle = spotAngle;
    light.type = type;
    return light;
}

bool TestHost::Load(std::string* error, const char* path) {
    if (!library.Open(error, path)) return false;
    struct Export {
        const char* name;
        void** pointer;
    };
    const Export exports[] = {
        {"CgProgram_Init", reinterpret_cast<void**>(&programInit)},
        {"CgProgram_Term", reinterpret_cast<void**>(&programTerm)},
        {"CgProgram_Execute", reinterpret_cast<void**>(&programExecute)},
        {"CgScalar_Execute", reinterpret_cast<void**>(&scalarExecute)},
        {"CgInteger_Execute", reinterpret_cast<void**>(&integerExecute)},
        {"CgVector_Execute", reinterpret_cast<void**>(&vectorExecute)},
        {"CgMatrix_Execute", reinterpret_cast<void**>(&matrixExecute)},
        {"CgLightTracker_Execute", reinterpret_cast<void**>(&lightTrackerExecute)},
        {"Cg_GetContext", reinterpret_cast<void**>(&getContext)},
        {"Cg_GetSemantics", reinterpret_cast<void**>(&getSemantics)},
        {"Cg_Initialize", reinterpret_cast<void**>(&initialize)},
        {"Cg_CheckError", reinterpret_cast<void**>(&checkError)},
        {"Cg_BindLight", reinterpret_cast<void**>(&bindLight)},
        {"Cg_BindMatrix", reinterpret_cast<void**>(&bindMatrix)},
        {"RTS2_GetNumberOfShaders", reinterpret_cast<void**>(&getNumberOfShaders)},
        {"RTS2_GetShaderDefinition", reinterpret_cast<void**>(&getShaderDefinition)},
    };
    // Stops at the first missing name, with the pointers before it already set, so a false result
    // means the host is not ready for calls.
    for (const Export& entry : exports) {
        *entry.pointer = library.Symbol(entry.name);
        if (!*entry.pointer) {
            *error = std::string("the plug-in does not export ") + entry.name;
            return false;
        }
    }
    return true;
}

AttributeBlock TestHost::MakeBlock(const char* shaderName) const {
    // Needs a successful Load, which sets both function pointers used here.
    int32_t count = getNumberOfShaders();
    for (int32_t i = 0; i < count; ++i) {
        const HostShaderDefinition* definition = getShaderDefinition(i);
        auto name =
            ReadRecordField<const char*>(definition, offsetof(HostShaderDefinition, shaderName));
        if (std::strcmp(name, shaderName) == 0) return AttributeBlock(definition);
    }
    // An unknown node name gives an empty block: Size() is 0 and the setters do nothing.
    return AttributeBlock();
}


bool TestHost::Execute(ExecuteFunction entry, AttributeBlock& block, void** userData) {
    // Without a slot from the caller the node gets a temporary one, and what it stores there is
    // dropped on return. To keep a node's state between calls, pass the same slot each time.
    void* unused = nullptr;
    return entry(&state, block.Data(), nullptr, nullptr, nullptr, userData ? userData : &unused);
}

}  // namespace cgnodes::test
