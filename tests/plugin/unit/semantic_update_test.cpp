// The semantic update on hand-built host records: what each used-flag computes and that
// nothing else is written (every float of the block starts as a sentinel), the light
// walk in each mode for each host light type, the counts and their limit, the time by
// bit pattern and the upload order.
#include "semantics/semantic_update.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "math/matrix4x4.h"

namespace cgnodes {
namespace {

// Marks floats that have not been written. It is compared as a bit pattern, so a written zero or
// NaN also shows up as a change.
constexpr uint32_t kSentinel = 0x5A5A5A5Au;
// Covers the whole block, including its reserved floats, so a stray write anywhere in it is seen.
constexpr int kBlockFloats = sizeof(SemanticBlock) / sizeof(float);

// For exact comparisons: unlike ==, it tells -0.0 from 0.0 and lets a NaN equal itself.
uint32_t Bits(float value) {
    return std::bit_cast<uint32_t>(value);
}

// The bits of the float at `at`, whatever record it lies in.
uint32_t BitsAt(const void* at, int index = 0) {
    // Read with memcpy so that any record type will do. The index counts floats and may run past
    // the record passed in, into the next one.
    uint32_t bits;
    std::memcpy(&bits, static_cast<const unsigned char*>(at) + 4 * index, sizeof bits);
    return bits;
}

// The aligned form in which tests describe a light. WriteLight copies it field by field into the
// packed host record.
struct HostLightSpec {
    float color[3];
    float position[3];
    float spotDirection[3];
    float spotAngle;
    int32_t type;
};

// Host records as the host lays them out: packed, lights 66 bytes apart and starting at
// an odd address, so no float in them is 4-byte aligned.
class HostScene {
public:
    // Links the records by address: the draw context points to scene_, and the scene points into
    // lightBytes_. A copied HostScene would still point into the original, so tests build each one
    // in place. The light buffer gets its final size first, because its address is stored.
    explicit HostScene(const std::vector<HostLightSpec>& lights = {}) {
        // The extra leading byte produces the odd start address, and the even record size keeps
        // all later records odd too. Two lights need 1 + 2 * 66 = 133 bytes. The 0xEE fill makes
        // host fields that WriteLight does not set non-zero.
        lightBytes_.assign(1 + lights.size() * sizeof(HostLight), 0xEE);
        for (size_t i = 0; i < lights.size(); ++i) WriteLight(i, lights[i]);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        SetCamera(identity);
        SetWorld(identity);
        int32_t count = static_cast<int32_t>(lights.size());
        Put(&scene_, offsetof(HostSceneInfo, lightCount), count);
        // A scene without lights has a null light pointer along with its zero count.
        const unsigned char* first = lights.empty() ? nullptr : lightBytes_.data() + 1;
        Put(&scene_, offsetof(HostSceneInfo, lights), first);
        const HostSceneInfo* scene = &scene_;
        Put(&draw_, offsetof(HostDrawContext, scene), scene);
    }

    // The parameter is a reference to an array, so Put sees all 64 bytes. With a pointer
    // parameter, sizeof would give the size of the pointer.
    void SetCamera(const float (&m)[16]) { Put(&scene_, offsetof(HostSceneInfo, cameraMatrix), m); }
    void SetWorld(const float (&m)[16]) { Put(&draw_, offsetof(HostDrawContext, worldMatrix), m); }
    void SetClip(float nearPlane, float farPlane) {
        Put(&scene_, offsetof(HostSceneInfo, nearPlane), nearPlane);
        Put(&scene_, offsetof(HostSceneInfo, farPlane), farPlane);
    }
    void SetTime(double seconds) { Put(&scene_, offsetof(HostSceneInfo, time), seconds); }
    // Changes the count only; the light records stay as built. A scene that is run needs at least
    // as many records as it announces.
    void SetLightCount(int32_t count) { Put(&scene_, offsetof(HostSceneInfo, lightCount), count); }
    // Leaves a valid draw context whose scene pointer is null, which is a different case from a
    // null draw context.
    void DropScene() {
        const HostSceneInfo* none = nullptr;
        Put(&draw_, offsetof(HostDrawContext, scene), none);
    }
    const HostDrawContext* Draw() const { return &draw_; }

private:
    // The number of bytes written comes from the type of the argument, so callers must pass
    // exactly the field's type, such as int32_t for a count or double for the time.
    template <class T>
    static void Put(void* record, size_t offset, const T& value) {
        std::memcpy(static_cast<unsigned char*>(record) + offset, &value, sizeof value);
    }

    void WriteLight(size_t index, const HostLightSpec& light) {
        // Skips the same leading byte as the constructor does, which keeps this address in step
        // with the light pointer stored in the scene.
        unsigned char* record = lightBytes_.data() + 1 + index * sizeof(HostLight);
        Put(record, offsetof(HostLight, color), light.color);
        Put(record, offsetof(HostLight, position), light.position);
        Put(record, offsetof(HostLight, spotDirection), light.spotDirection);
        Put(record, offsetof(HostLight, spotAngle), light.spotAngle);
        Put(record, offsetof(HostLight, type), light.type);
    }

    std::vector<unsigned char> lightBytes_;
    HostSceneInfo scene_{};
    HostDrawContext draw_{};
};

// Keeps the address that was uploaded, not the floats, so a test can tell which slot of the block
// was passed.
struct Upload {
    CGparameter parameter;
    const float* value;
};
// The upload callback has no argument for a test's own data, so it finds its list through this
// global. It is set only between SetUp and TearDown.
std::vector<Upload>* recorded = nullptr;

void RecordUpload(CgProgramInstance*, CGparameter parameter, const float* value) {
    recorded->push_back({parameter, value});
}

// The defaults let a test name only what matters to it. The three colour components differ from
// one another, so swapped channels would be noticed.
HostLightSpec Light(int32_t type, std::array<float, 3> position,
                    std::array<float, 3> spotDirection = {0, 0, -1}, float spotAngle = 45.0f,
                    std::array<float, 3> color = {0.25f, 0.5f, 0.75f}) {
    HostLightSpec light{};
    std::memcpy(light.color, color.data(), sizeof light.color);
    std::memcpy(light.position, position.data(), sizeof light.position);
    std::memcpy(light.spotDirection, spotDirection.data(), sizeof light.spotDirection);
    light.spotAngle = spotAngle;
    light.type = type;
    return light;
}

class SemanticUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before FillSentinel, which writes through this pointer.
        block_ = std::make_unique<SemanticBlock>();
        FillSentinel();
        recorded = &uploads_;
    }
    void TearDown() override {
        ResetBindings(&bindings_);
        recorded = nullptr;
    }

    // Marks the whole block, then stores a projection over the marks. The update takes the
    // projection from the block, not from the host records, so a real matrix has to be there
    // before each run.
    void FillSentinel() {
        auto* bytes = reinterpret_cast<unsigned char*>(block_.get());
        for (int i = 0; i < kBlockFloats; ++i) std::memcpy(bytes + 4 * i, &kSentinel, 4);
        // Invertible, with determinant -0.25, so the flags that ask for its inverse do write a
        // result.
        const float projection[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, -1, -1, 0, 0, -2, 0};
        std::memcpy(block_->projection, projection, sizeof projection);
    }

    void Run(const HostScene& scene) {
        // The program argument may be null here because RecordUpload ignores it.
        UpdateSemantics(block_.get(), &bindings_, scene.Draw(), nullptr, RecordUpload);
    }

    // Float indices of the block that no longer hold the sentinel.
    std::set<int> Written() const {
        std::set<int> written;
        for (int i = 0; i < kBlockFloats; ++i) {
            if (BitsAt(block_.get(), i) != kSentinel) written.insert(i);
        }
        return written;
    }

    std::unique_ptr<SemanticBlock> block_;
    SemanticBindings bindings_{};
    std::vector<Upload> uploads_;
};

// Turns a byte range into float indices with the end excluded: offset 1328 and size 12 give 332,
// 333 and 334.
void AddRange(std::set<int>* floats, int byteOffset, int byteSize) {
    for (int i = byteOffset / 4; i < (byteOffset + byteSize) / 4; ++i) floats->insert(i);
}

// The floats every call writes: the five always-computed matrices, the projection the
// test stored, and the three light counts.
std::set<int> AlwaysWritten() {
    std::set<int> floats;
    // In order: world, worldView, worldViewProjection, view, viewInverse and projection. Together
    // with the three counts that makes 6 * 16 + 3 = 99 floats.
    for (int offset : {0, 256, 512, 768, 832, 1024}) AddRange(&floats, offset, 64);
    AddRange(&floats, 1328, 12);
    return floats;
}

// The ranges list only what a flag adds to AlwaysWritten, so flags 0, 4, 8, 12, 13 and 16 have
// none. An inverse-transpose such as flag 3 also writes its inverse slot, because it is made from
// it. Flag 15 lists just its own slot, since viewInverse is written anyway.
TEST_F(SemanticUpdateTest, EachFlagWritesItsSlotsAndNothingElse) {
    struct Case {
        int flag;
        std::vector<std::pair<int, int>> ranges;  // byte offset, byte size
    } cases[] = {
        {0, {}},
        {1, {{64, 64}}},
        {2, {{128, 64}}},
        {3, {{64, 64}, {192, 64}}},
        {4, {}},
        {5, {{320, 64}}},
        {6, {{384, 64}}},
        {7, {{320, 64}, {448, 64}}},
        {8, {}},
        {9, {{576, 64}}},
        {10, {{640, 64}}},
        {11, {{576, 64}, {704, 64}}},
        {12, {}},
        {13, {}},
        {14, {{896, 64}}},
        {15, {{960, 64}}},
        {16, {}},
        {17, {{1088, 64}}},
        {18, {{1152, 64}}},
        {19, {{1088, 64}, {1216, 64}}},
        {20, {{1280, 16}}},
        {21, {{1296, 8}}},
        {22, {{1312, 4}}},
        {23, {{1316, 4}}},
        {24, {{1320, 4}}},
        {25, {{1324, 4}}},
        {26, {}},
        {27, {}},
        {28, {}},
        {29, {{1340, 148}}},
        {30, {{1488, 16}}},
        // With no host lights the walk writes no record.
        {31, {}},
        {32, {}},
        {33, {}},
        {34, {}},
        {37, {}},
    };
    HostScene scene;
    // Scale 2 and translation (5, 6, 7). It has to be invertible, because a failed inverse would
    // leave its slot marked and the flag would seem to write nothing.
    const float world[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
    scene.SetWorld(world);
    const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    scene.SetCamera(camera);
    scene.SetClip(0.5f, 900.0f);
    scene.SetTime(2.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // Each case needs fresh marks, otherwise the slots written by the previous flag would
        // count as written by this one.
        FillSentinel();
        // Plain assignment is enough to clear the flags here, because this test adds no bindings
        // and the list owns no array.
        bindings_ = SemanticBindings{};
        bindings_.used[c.flag] = 1;
        Run(scene);
        std::set<int> expected = AlwaysWritten();
        for (auto [offset, size] : c.ranges) AddRange(&expected, offset, size);
        EXPECT_EQ(Written(), expected);
    }
}

TEST_F(SemanticUpdateTest, AlwaysComputedMatricesWithNoFlagAndNoBinding) {
    HostScene scene;
    const float world[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
    const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    scene.SetWorld(world);
    scene.SetCamera(camera);
    Run(scene);
    // The inverse of a pure translation is the negated translation. With the translation in the
    // last row, world * view moves it to (5 - 1, 6 - 2, 7 - 3) = (4, 4, 4) and keeps the scale of
    // 2.
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1};
    const float worldView[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 4, 4, 4, 1};
    float worldViewProjection[16];
    // Computed with the library's own multiply, so the comparison by bytes below depends on the
    // operands and their order, not on rounding.
    MatrixMultiply(worldView, block_->projection, worldViewProjection);
    EXPECT_EQ(std::memcmp(block_->viewInverse, camera, 64), 0);
    EXPECT_EQ(std::memcmp(block_->view, view, 64), 0);
    EXPECT_EQ(std::memcmp(block_->world, world, 64), 0);
    EXPECT_EQ(std::memcmp(block_->worldView, worldView, 64), 0);
    EXPECT_EQ(std::memcmp(block_->worldViewProjection, worldViewProjection, 64), 0);
    // Zero bits, not the sentinel: the counts are written even when there is nothing to count.
    EXPECT_EQ(Bits(block_->numDirectionalLights), 0u);
    EXPECT_EQ(Bits(block_->numPointLights), 0u);
    EXPECT_EQ(Bits(block_->numSpotLights), 0u);
    EXPECT_TRUE(uploads_.empty());
}

TEST_F(SemanticUpdateTest, ASingularCameraKeepsTheOldViewForTheProducts) {
    // The translation (9, 9, 9) cannot come from this scene, so finding it in the results proves
    // that the earlier view was used.
    const float oldView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 9, 9, 9, 1};
    std::memcpy(block_->view, oldView, sizeof oldView);
    HostScene scene;
    // All zeros, so it has no inverse and the view slot cannot be refreshed.
    const float singular[16] = {};
    scene.SetCamera(singular);
    bindings_.used[5] = 1;  // worldView's inverse
    Run(scene);
    EXPECT_EQ(std::memcmp(block_->view, oldView, 64), 0);
    EXPECT_EQ(std::memcmp(block_->worldView, oldView, 64), 0);  // world is the identity
    float inverse[16];
    MatrixInvert(oldView, inverse);
    // The inverse follows from the worldView product of this same call, so it must match the
    // inverse of the retained view.
    EXPECT_EQ(std::memcmp(block_->worldViewInverse, inverse, 64), 0);
}

// An inverse-transpose, asked for alone or with its inverse, is the transpose of this
// call's inverse, and the inverse slot holds that inverse; an inverse that fails keeps
// its slot for both.
TEST_F(SemanticUpdateTest, InverseTransposeAloneAndWithItsInverse) {
    struct Pair {
        int inverseFlag;
        int inverseTransposeFlag;
        size_t source;
        size_t inverse;
        size_t inverseTranspose;
    };
    // clang-format off
    const Pair kPairs[] = {
        {1, 3, offsetof(SemanticBlock, world), offsetof(SemanticBlock, worldInverse), offsetof(SemanticBlock, worldInverseTranspose)},
        {5, 7, offsetof(SemanticBlock, worldView), offsetof(SemanticBlock, worldViewInverse), offsetof(SemanticBlock, worldViewInverseTranspose)},
        {9, 11, offsetof(SemanticBlock, worldViewProjection), offsetof(SemanticBlock, worldViewProjectionInverse), offsetof(SemanticBlock, worldViewProjectionInverseTranspose)},
        {17, 19, offsetof(SemanticBlock, projection), offsetof(SemanticBlock, projectionInverse), offsetof(SemanticBlock, projectionInverseTranspose)},
    };
    // clang-format on
    const float world[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 1, 8, 0, 5, 6, 7, 1};
    const float singularWorld[16] = {};
    const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    // Gives a pointer into the live block, so the same offset reads the old contents before Run
    // and the new ones after it.
    auto slot = [this](size_t offset) {
        return reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(block_.get()) + offset);
    };
    // The two low bits of run select the variant: 0 is the plain case, 1 a singular world, 2 the
    // inverse flag set as well, and 3 both.
    for (int run = 0; run < 4; ++run) {
        bool singular = run & 1, withInverse = run & 2;
        for (const Pair& pair : kPairs) {
            SCOPED_TRACE(std::to_string(pair.inverseTransposeFlag) + (singular ? " singular" : "") +
                         (withInverse ? " with its inverse" : ""));
            FillSentinel();
            bindings_ = SemanticBindings{};
            bindings_.used[pair.inverseFlag] = withInverse ? 1 : 0;
            bindings_.used[pair.inverseTransposeFlag] = 1;
            HostScene scene;
            scene.SetWorld(singular ? singularWorld : world);
            scene.SetCamera(camera);
            float expectedInverse[16];
            // Loaded before the run so that it holds the slot's old contents. If the inversion
            // below fails, this array stays as it is and becomes the expected value, matching a
            // slot that was kept.
            std::memcpy(expectedInverse, slot(pair.inverse), sizeof expectedInverse);
            Run(scene);
            // Inverts the source as the run left it. With the singular world the first three pairs
            // fail here, while the projection pair still inverts.
            MatrixInvert(slot(pair.source), expectedInverse);
            float expectedTranspose[16];
            MatrixTranspose(expectedInverse, expectedTranspose);
            EXPECT_EQ(std::memcmp(slot(pair.inverse), expectedInverse, 64), 0);
            EXPECT_EQ(std::memcmp(slot(pair.inverseTranspose), expectedTranspose, 64), 0);
        }
    }
}

TEST_F(SemanticUpdateTest, CameraTimeAndAmbientValues) {
    HostScene scene;
    const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    scene.SetCamera(camera);
    scene.SetClip(0.1f, -0.0f);
    // All flags are set together, so the values are also checked for not overwriting one another.
    for (int flag : {20, 21, 22, 23, 24, 25, 29, 30}) bindings_.used[flag] = 1;
    struct Case {
        double seconds;
        uint32_t timeNow;
        uint32_t frameNumber;
    } cases[] = {
        {2.5, 0x40200000, 0x42960000},  // 75 frames
        // Rounded to float first, then times 30 in single precision: not 31.5 exactly.
        {1.05, 0x3F866666, 0x41FBFFFF},
        {0.0, 0x00000000, 0x00000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        scene.SetTime(c.seconds);
        Run(scene);
        // 2.5 seconds gives 2.5 * 30 = 75 frames. Comparing bits fixes the rounding as well, which
        // a comparison with a tolerance would hide.
        EXPECT_EQ(Bits(block_->timeNow), c.timeNow);
        EXPECT_EQ(Bits(block_->frameNumber), c.frameNumber);
        // Stays zero in every round, even after an earlier round ran with a different time: the
        // previous time is not carried over.
        EXPECT_EQ(Bits(block_->timeLast), 0u);
    }
    // The eye position is the last row of the camera matrix, including its 1 as the fourth
    // component.
    EXPECT_EQ(std::vector<float>(block_->eyePosition, block_->eyePosition + 4),
              (std::vector<float>{1, 2, 3, 1}));
    EXPECT_EQ(Bits(block_->nearFar[0]), Bits(0.1f));
    EXPECT_EQ(Bits(block_->nearFar[1]), 0x80000000u);  // copied bit for bit
    // The floats behind the near and far pair belong to no value and must keep their marks.
    EXPECT_EQ(Bits(block_->reserved[0]), kSentinel);
    // The count is 1.0 although the scene has no lights: the ambient light does not come from the
    // host's list.
    EXPECT_EQ(Bits(block_->numAmbientLights), 0x3F800000u);
    EXPECT_EQ(std::vector<float>(block_->camera.Position, block_->camera.Position + 3),
              (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(Bits(block_->camera.NearFarClipping[0]), Bits(0.1f));
    EXPECT_EQ(std::memcmp(block_->camera.Projection, block_->projection, 64), 0);
    // The SAS camera's WorldToView is the world-view product, not the view matrix.
    EXPECT_EQ(std::memcmp(block_->camera.WorldToView, block_->worldView, 64), 0);
    // Read as raw floats because the write is one float longer than an ambient record. Index 3
    // already belongs to the next light, and index 4 is the first one left alone.
    const void* ambient = block_->ambientLights;
    EXPECT_EQ(BitsAt(ambient, 0), 0x3E99999Au);
    EXPECT_EQ(BitsAt(ambient, 1), 0x3E99999Au);
    EXPECT_EQ(BitsAt(ambient, 2), 0x3E99999Au);
    EXPECT_EQ(BitsAt(ambient, 3), 0x3F800000u);  // on ambient light 1's first float
    EXPECT_EQ(BitsAt(ambient, 4), kSentinel);
}

// Gives EXPECT_EQ a comparison by value. It uses float equality, so 0.0 and -0.0 count as equal;
// use Bits where the sign of a zero matters.
std::vector<float> Floats(const float* at, int count) {
    return std::vector<float>(at, at + count);
}

TEST_F(SemanticUpdateTest, PointOnlyMakesEveryHostLightAPointLight) {
    // Flag 32 without 31 or 33 selects the point-only walk, in which the host type decides how a
    // position is found but not whether the light is taken.
    bindings_.used[32] = 1;
    HostScene scene({Light(2, {4, 5, 6}), Light(1, {0, 2, 0}, {7, 8, 9}), Light(0, {1, 1, 1})});
    Run(scene);
    EXPECT_EQ(block_->numPointLights, 3.0f);
    EXPECT_EQ(Bits(block_->numDirectionalLights), 0u);
    EXPECT_EQ(Bits(block_->numSpotLights), 0u);
    EXPECT_EQ(Floats(block_->pointLights[0].Position, 3), (std::vector<float>{4, 5, 6}));
    // A directional light is placed at its spot direction.
    EXPECT_EQ(Floats(block_->pointLights[1].Position, 3), (std::vector<float>{7, 8, 9}));
    EXPECT_EQ(Floats(block_->pointLights[2].Position, 3), (std::vector<float>{1, 1, 1}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Floats(block_->pointLights[i].Color, 3),
                  (std::vector<float>{0.25f, 0.5f, 0.75f}));
        // The largest finite float: the range is effectively unlimited.
        EXPECT_EQ(Bits(block_->pointLights[i].Range), 0x7F7FFFFFu);
    }
    // The first float of record 3 still holds its mark, so exactly three records were written.
    EXPECT_EQ(BitsAt(&block_->pointLights[3]), kSentinel);
    EXPECT_EQ(BitsAt(block_->directionalLights), kSentinel);
    EXPECT_EQ(BitsAt(block_->spotLights), kSentinel);
}

TEST_F(SemanticUpdateTest, DirectionalOnlyDerivesADirectionFromEachType) {
    // With flag 31 alone, each of the four lights ends up in the directional array in host order,
    // whatever its type.
    bindings_.used[31] = 1;
    HostScene scene({Light(0, {0, 0, 5}), Light(1, {0, 2, 0}), Light(2, {9, 9, 9}, {0.5f, -1, 2}),
                     Light(0, {3, 0, 4})});
    Run(scene);
    EXPECT_EQ(block_->numDirectionalLights, 4.0f);
    EXPECT_EQ(Bits(block_->numPointLights), 0u);
    // A point light gives the unit vector towards the origin; a directional light its
    // negated position, not normalised; a spot light its spot direction unchanged.
    EXPECT_EQ(Floats(block_->directionalLights[0].Direction, 3),
              (std::vector<float>{-0.0f, -0.0f, -1}));
    EXPECT_EQ(Floats(block_->directionalLights[1].Direction, 3),
              (std::vector<float>{-0.0f, -2, -0.0f}));
    EXPECT_EQ(Floats(block_->directionalLights[2].Direction, 3), (std::vector<float>{0.5f, -1, 2}));
    // The light at (3, 0, 4) has length 5, so its direction is (-3/5, 0, -4/5). The bits must
    // equal the floats nearest to -0.6 and -0.8.
    EXPECT_EQ(Bits(block_->directionalLights[3].Direction[0]), Bits(-0.6f));
    EXPECT_EQ(Bits(block_->directionalLights[3].Direction[2]), Bits(-0.8f));
    EXPECT_EQ(Floats(block_->directionalLights[2].Color, 3),
              (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(BitsAt(block_->pointLights), kSentinel);
}

TEST_F(SemanticUpdateTest, DirectionalOnlyPointLightAtTheOriginIsNaNAndCounted) {
    bindings_.used[31] = 1;
    // The vector to the origin has length zero, so normalising it divides zero by zero. The light
    // still takes a record, which keeps the count in step with the array.
    HostScene scene({Light(0, {0, 0, 0})});
    Run(scene);
    EXPECT_EQ(block_->numDirectionalLights, 1.0f);
    for (float component : block_->directionalLights[0].Direction)
        EXPECT_TRUE(std::isnan(component));
}

// Flag 33 gives the mixed walk even on its own: there is no mode that turns other lights into spot
// lights. All three flag sets must therefore give the same records.
TEST_F(SemanticUpdateTest, MixedModeGivesEachLightItsOwnKind) {
    struct Case {
        const char* name;
        std::vector<int> flags;
    } cases[] = {
        {"point and directional", {31, 32}}, {"spot only", {33}}, {"all three", {31, 32, 33}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillSentinel();
        bindings_ = SemanticBindings{};
        for (int flag : c.flags) bindings_.used[flag] = 1;
        HostScene scene({Light(1, {0, 2, 0}), Light(0, {1, 2, 3}), Light(1, {4, 0, 0}),
                         Light(2, {7, 8, 9}, {0, -1, 0}, 30.0f), Light(3, {1, 1, 1}),
                         Light(-1, {1, 1, 1})});
        Run(scene);
        // Each kind has its own counter. The second directional light is the third in the host's
        // list but goes into directional record 1, with no gap.
        EXPECT_EQ(block_->numDirectionalLights, 2.0f);
        EXPECT_EQ(block_->numPointLights, 1.0f);
        EXPECT_EQ(block_->numSpotLights, 1.0f);
        EXPECT_EQ(Floats(block_->directionalLights[0].Direction, 3),
                  (std::vector<float>{-0.0f, -2, -0.0f}));
        EXPECT_EQ(Floats(block_->directionalLights[1].Direction, 3),
                  (std::vector<float>{-4, -0.0f, -0.0f}));
        EXPECT_EQ(Floats(block_->pointLights[0].Position, 3), (std::vector<float>{1, 2, 3}));
        const SasSpotLight& spot = block_->spotLights[0];
        EXPECT_EQ(Floats(spot.Position, 3), (std::vector<float>{7, 8, 9}));
        EXPECT_EQ(Floats(spot.Direction, 3), (std::vector<float>{0, -1, 0}));
        // The host record holds one spot angle, and both cone angles receive it unchanged.
        EXPECT_EQ(spot.Theta, 30.0f);
        EXPECT_EQ(spot.Phi, 30.0f);
        EXPECT_EQ(Bits(spot.Range), 0x7F7FFFFFu);
        // Types 3 and -1 are skipped: nothing after the written records.
        EXPECT_EQ(BitsAt(&block_->pointLights[1]), kSentinel);
        EXPECT_EQ(BitsAt(&block_->spotLights[1]), kSentinel);
        EXPECT_EQ(BitsAt(&block_->directionalLights[2]), kSentinel);
    }
}

TEST_F(SemanticUpdateTest, CountsAreZeroWithoutAWalkAndRestartEveryCall) {
    HostScene scene({Light(0, {1, 2, 3}), Light(0, {4, 5, 6})});
    // Only a count is bound: no walk, so the program sees 0.
    bindings_.used[27] = 1;
    Run(scene);
    EXPECT_EQ(Bits(block_->numPointLights), 0u);
    EXPECT_EQ(BitsAt(block_->pointLights), kSentinel);
    bindings_.used[32] = 1;
    Run(scene);
    // The second run must not add to the first: without a restart the count would be 4.
    Run(scene);
    EXPECT_EQ(block_->numPointLights, 2.0f);
    // Fewer lights later: the count says how many records are current; older ones stay.
    scene.SetLightCount(1);
    Run(scene);
    EXPECT_EQ(block_->numPointLights, 1.0f);
    EXPECT_EQ(Floats(block_->pointLights[1].Position, 3), (std::vector<float>{4, 5, 6}));
    // A negative count is treated like an empty list.
    for (int32_t count : {0, -5}) {
        scene.SetLightCount(count);
        Run(scene);
        EXPECT_EQ(Bits(block_->numPointLights), 0u);
    }
}

TEST_F(SemanticUpdateTest, LightsPastTheArrayAreDroppedAndNotCounted) {
    std::vector<HostLightSpec> lights;
    // The position carries the light's number, x for point lights and y for spot lights, so the
    // last record shows which light it came from.
    for (int i = 0; i < 300; ++i) lights.push_back(Light(0, {static_cast<float>(i), 0, 0}));
    for (int i = 0; i < 300; ++i) lights.push_back(Light(2, {0, static_cast<float>(i), 0}));
    HostScene scene(lights);
    bindings_.used[33] = 1;
    Run(scene);
    // 44 lights of each kind are dropped. The count must stop at the array size, because a program
    // uses it to limit its loop over the records.
    EXPECT_EQ(block_->numPointLights, 256.0f);
    EXPECT_EQ(block_->numSpotLights, 256.0f);
    // Record 255 holds light 255, so the first 256 lights are kept and later ones do not replace
    // them.
    EXPECT_EQ(block_->pointLights[255].Position[0], 255.0f);
    EXPECT_EQ(block_->spotLights[255].Position[1], 255.0f);
    // The point array ends where the spot array starts: light 256 did not spill into it.
    EXPECT_EQ(block_->spotLights[0].Position[1], 0.0f);
    // In point-only mode all 600 lights compete for the 256 point records.
    FillSentinel();
    bindings_ = SemanticBindings{};
    bindings_.used[32] = 1;
    Run(scene);
    EXPECT_EQ(block_->numPointLights, 256.0f);
    // The 344 lights left over in this mode are dropped, not moved into the next array.
    EXPECT_EQ(BitsAt(block_->spotLights), kSentinel);
}

TEST_F(SemanticUpdateTest, MissingSceneOrLightsAreAnEmptyScene) {
    bindings_.used[32] = 1;
    bindings_.used[22] = 1;
    HostScene noLights({Light(0, {1, 2, 3})});
    noLights.SetLightCount(4);
    HostScene withoutScene;
    withoutScene.DropScene();
    // The draw context is valid but has no scene, so time and count must come out as zero and not
    // keep their marks.
    Run(withoutScene);
    EXPECT_EQ(Bits(block_->timeNow), 0u);
    EXPECT_EQ(Bits(block_->numPointLights), 0u);
    // These two calls have no check after them: they pass by returning. One has a null draw
    // context, the other a null upload function with an empty binding list.
    UpdateSemantics(block_.get(), &bindings_, nullptr, nullptr, RecordUpload);
    UpdateSemantics(block_.get(), &bindings_, withoutScene.Draw(), nullptr, nullptr);
}

TEST_F(SemanticUpdateTest, UploadsEveryBindingInListOrder) {
    auto first = reinterpret_cast<CGparameter>(uintptr_t{11});
    auto second = reinterpret_cast<CGparameter>(uintptr_t{22});
    // AddBinding also sets the flag given last, so the run computes the slots that are uploaded.
    AddBinding(&bindings_, &block_->timeNow, first, 22);
    AddBinding(&bindings_, block_->world, second, 0);
    // Repeats both an earlier parameter and an earlier slot. It must still be uploaded on its own,
    // so duplicates are not merged.
    AddBinding(&bindings_, block_->world, first, 0);
    HostScene scene;
    Run(scene);
    ASSERT_EQ(uploads_.size(), 3u);
    EXPECT_EQ(uploads_[0].parameter, first);
    // The upload receives the address of the slot inside the block, not a copy of its value.
    EXPECT_EQ(uploads_[0].value, &block_->timeNow);
    EXPECT_EQ(uploads_[1].parameter, second);
    EXPECT_EQ(uploads_[1].value, block_->world);
    EXPECT_EQ(uploads_[2].parameter, first);
    // The bindings are only read.
    EXPECT_EQ(bindings_.list.count, 3);
}

}  // namespace
}  // namespace cgnodes
