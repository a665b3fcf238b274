// The SDK stand-in as the plug-in uses it: handles that survive deletion and reset,
// parameter evaluation between keys, value conversions, and the view state the OGL
// helper hands out.
#include <gtest/gtest.h>
#include <zrv/scene_model.h>
#include <zrv/zrv.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using ZRV::CValue;

// Objects, frame rate and tracked matrices live in one store shared by the whole process.
// Resetting before and after each test lets tests count live objects from zero and rely on the
// default rate of 30, whatever ran earlier.
class SceneModelTest : public ::testing::Test {
protected:
    void SetUp() override { zrvhost::Reset(); }
    void TearDown() override { zrvhost::Reset(); }
};

// Copying into a std::wstring makes EXPECT_EQ compare characters; the raw pointers from
// GetWideString would be compared by address.
std::wstring NameOf(const ZRV::KOObject& object) {
    return object.GetName().GetWideString();
}

TEST_F(SceneModelTest, ShaderPropertiesAndParametersInCreationOrder) {
    ZRV::CRef shader = zrvhost::CreateShader(L"phong");
    ZRV::CRef surface = zrvhost::AddProperty(shader, L"Surface");
    ZRV::CRef extra = zrvhost::AddProperty(shader, L"Extra");
    zrvhost::AddParameter(surface, L"gloss", CValue::siFloat, 0.5);
    zrvhost::AddParameter(surface, L"enable", CValue::siBool, 1);

    ZRV::Shader object(shader);
    EXPECT_EQ(NameOf(object), L"phong");
    ZRV::CRefArray properties = object.GetProperties();
    ASSERT_EQ(properties.GetCount(), 2);
    EXPECT_EQ(NameOf(ZRV::Property(properties[0])), L"Surface");
    EXPECT_EQ(NameOf(ZRV::Property(properties[1])), L"Extra");
    ZRV::CParameterRefArray parameters = ZRV::Property(properties[0]).GetParameters();
    ASSERT_EQ(parameters.GetCount(), 2);
    ZRV::Parameter gloss(parameters[0]);
    EXPECT_EQ(NameOf(gloss), L"gloss");
    EXPECT_EQ(gloss.GetValueType(), CValue::siFloat);
    // The parameters here have no keys, so the frame passed to GetValue (0 here, 7 below) has no
    // effect on the result. 0.5 is exact in binary, which allows an exact comparison.
    EXPECT_EQ(static_cast<float>(gloss.GetValue(0.0)), 0.5f);
    ZRV::Parameter enable(parameters[1]);
    EXPECT_EQ(enable.GetValueType(), CValue::siBool);
    EXPECT_TRUE(static_cast<bool>(enable.GetValue(7.0)));
    EXPECT_EQ(ZRV::Property(extra).GetParameters().GetCount(), 0);
}

TEST_F(SceneModelTest, EmptyReferenceGivesEmptyResults) {
    ZRV::CRef empty;
    // Looks at the object's raw bytes, so an empty reference has to be all zeros in memory and not
    // merely report itself invalid.
    uint8_t bytes[sizeof empty];
    std::memcpy(bytes, &empty, sizeof empty);
    for (uint8_t byte : bytes) EXPECT_EQ(byte, 0);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(ZRV::Shader(empty).GetProperties().GetCount(), 0);
    EXPECT_EQ(ZRV::Property(empty).GetParameters().GetCount(), 0);
    ZRV::Parameter parameter;
    EXPECT_FALSE(parameter.IsValid());
    EXPECT_EQ(parameter.GetValueType(), CValue::siEmpty);
    EXPECT_EQ(parameter.GetValue(1.0).GetType(), CValue::siEmpty);
    EXPECT_STREQ(parameter.GetName().GetWideString(), L"");
    // A handle that was never handed out, slot beyond the table included.
    EXPECT_FALSE(ZRV::CRef::FromHandle(0xffffffff00ffffffull).IsValid());
}

TEST_F(SceneModelTest, DeletedParameterReportsInvalidThroughEveryCopy) {
    ZRV::CRef shader = zrvhost::CreateShader(L"s");
    ZRV::CRef surface = zrvhost::AddProperty(shader, L"Surface");
    ZRV::CRef gloss = zrvhost::AddParameter(surface, L"gloss", CValue::siDouble, 2.0);
    // A second parameter under the same property shows that deleting the first takes only that one
    // out of the owner's list.
    zrvhost::AddParameter(surface, L"tint", CValue::siDouble, 3.0);
    ZRV::Parameter held(gloss);
    // One handle is held through a constructed object and one through an assigned object. Neither
    // is told about the deletion, so validity has to be looked up at each call.
    ZRV::Parameter copy;
    copy = held;
    ASSERT_TRUE(copy.IsValid());

    EXPECT_TRUE(zrvhost::Delete(gloss));
    EXPECT_FALSE(held.IsValid());
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(copy.GetValue(0).GetType(), CValue::siEmpty);
    // Deleting through a stale handle is refused and reported as false.
    EXPECT_FALSE(zrvhost::Delete(gloss));
    ZRV::CParameterRefArray left = ZRV::Property(surface).GetParameters();
    ASSERT_EQ(left.GetCount(), 1);
    EXPECT_EQ(NameOf(ZRV::Parameter(left[0])), L"tint");

    // The freed slot is reused, but the old handle does not name the new object.
    ZRV::CRef reused = zrvhost::AddParameter(surface, L"gloss", CValue::siDouble, 9.0);
    // The low 32 bits of a handle are its slot, and they match because the slot was reused. The
    // old handle stays invalid, so the two handles must differ in the upper 32 bits.
    EXPECT_EQ(reused.GetHandle() & 0xffffffffu, gloss.GetHandle() & 0xffffffffu);
    EXPECT_FALSE(held.IsValid());
    EXPECT_TRUE(ZRV::Parameter(reused).IsValid());
}

// Deletion runs down the ownership chain: removing the shader also removes its property and the
// parameter under that property, taking the live count from 3 to 0.
TEST_F(SceneModelTest, DeletingAShaderTakesEverythingItOwns) {
    ZRV::CRef shader = zrvhost::CreateShader(L"s");
    ZRV::CRef property = zrvhost::AddProperty(shader, L"P");
    ZRV::CRef parameter = zrvhost::AddParameter(property, L"x", CValue::siInt4, 1);
    EXPECT_EQ(zrvhost::LiveObjectCount(), 3);
    EXPECT_TRUE(zrvhost::Delete(shader));
    EXPECT_EQ(zrvhost::LiveObjectCount(), 0);
    EXPECT_FALSE(property.IsValid());
    EXPECT_FALSE(ZRV::Parameter(parameter).IsValid());
    // A deleted owner is refused like an empty one, and the refusal comes back as handle 0.
    EXPECT_EQ(zrvhost::AddProperty(shader, L"Q").GetHandle(), 0u);
}

TEST_F(SceneModelTest, ResetInvalidatesEveryOldReference) {
    ZRV::CRef shader = zrvhost::CreateShader(L"s");
    ZRV::CRef parameter = zrvhost::AddParameter(shader, L"x", CValue::siFloat, 1);
    // Any rate other than the default of 30 would do; it makes the return to 30 after the reset
    // visible.
    zrvhost::SetFrameRate(24);
    zrvhost::Reset();
    EXPECT_EQ(zrvhost::LiveObjectCount(), 0);
    EXPECT_EQ(zrvhost::GetFrameRate(), 30.0);
    // As many objects are created after the reset as before it, so an old handle that came to name
    // a new object would show up as valid below.
    ZRV::CRef fresh = zrvhost::CreateShader(L"t");
    ZRV::CRef freshParameter = zrvhost::AddParameter(fresh, L"y", CValue::siFloat, 2);
    EXPECT_FALSE(shader.IsValid());
    EXPECT_FALSE(parameter.IsValid());
    EXPECT_TRUE(fresh.IsValid());
    EXPECT_TRUE(freshParameter.IsValid());
}

// Properties go under shaders only, while parameters go under a property or directly under a
// shader, as other tests here do. A refused creation returns an invalid reference.
TEST_F(SceneModelTest, CreationRefusesWrongOwnersAndTypes) {
    ZRV::CRef shader = zrvhost::CreateShader(L"s");
    ZRV::CRef property = zrvhost::AddProperty(shader, L"P");
    ZRV::CRef parameter = zrvhost::AddParameter(property, L"x", CValue::siFloat, 1);
    EXPECT_FALSE(zrvhost::AddProperty(property, L"nested").IsValid());
    EXPECT_FALSE(zrvhost::AddParameter(parameter, L"nested", CValue::siFloat, 1).IsValid());
    EXPECT_FALSE(zrvhost::AddParameter(property, L"t", CValue::siEmpty, 1).IsValid());
    EXPECT_FALSE(
        zrvhost::AddParameter(property, L"t", static_cast<CValue::DataType>(7), 1).IsValid());
    // A parameter's properties and a property's properties are empty, not a crash.
    EXPECT_EQ(ZRV::Shader(parameter).GetProperties().GetCount(), 0);
    // Wrapping a reference in a class of the wrong kind is allowed; the queries then answer as
    // they do for an empty reference.
    EXPECT_EQ(ZRV::Parameter(property).GetValueType(), CValue::siEmpty);
}

TEST_F(SceneModelTest, RefArrayIndexOutsideGivesEmptyRef) {
    ZRV::CRefArray array;
    array.Add(zrvhost::CreateShader(L"a"));
    EXPECT_TRUE(array[0].IsValid());
    // The indexes are one below the range, one past the end, and 2^40. The low 32 bits of 2^40 are
    // zero, so an index cut down to 32 bits would wrongly find element 0.
    for (long index : {-1L, 1L, 1L << 40}) EXPECT_EQ(array[index].GetHandle(), 0u) << index;
    ZRV::CRefArray copy = array;
    // An empty reference still counts as an element, and adding to the copy leaves the source
    // array at 1.
    copy.Add(ZRV::CRef());
    EXPECT_EQ(array.GetCount(), 1);
    EXPECT_EQ(copy.GetCount(), 2);
}

// The expected value is what remains after conversion to the parameter's type, widened back to
// double for the comparison.
struct KeyCase {
    const char* what;
    CValue::DataType type;
    double frame;
    double expected;
};

// Keys at frames 10 -> 1, 20 -> 3, 20 -> 5 (a jump), 30 -> 4, given out of order.
TEST_F(SceneModelTest, KeysInterpolateHoldAndStepByType) {
    // Values between keys are linear: frame 12.5 gives 1 + 2 * 2.5/10 = 1.5, and frame 25 gives 5
    // - 1 * 5/10 = 4.5. Integers interpolate first and round afterwards, so frame 17 gives 2.4 and
    // then 2.
    static const KeyCase kCases[] = {
        {"before the first key holds it", CValue::siDouble, -100.0, 1.0},
        {"on the first key", CValue::siDouble, 10.0, 1.0},
        {"fractional frame between keys", CValue::siDouble, 12.5, 1.5},
        {"on a jump takes the later key", CValue::siDouble, 20.0, 5.0},
        {"after the jump", CValue::siDouble, 25.0, 4.5},
        {"after the last key holds it", CValue::siDouble, 1e9, 4.0},
        {"infinite frame", CValue::siDouble, std::numeric_limits<double>::infinity(), 4.0},
        {"not-a-number frame takes the first key", CValue::siDouble, std::nan(""), 1.0},
        {"float rounds to float", CValue::siFloat, 11.0, static_cast<float>(1.2)},
        {"integer rounds to nearest", CValue::siInt4, 17.0, 2.0},
        {"integer half rounds away from zero", CValue::siInt4, 12.5, 2.0},
        {"boolean steps", CValue::siBool, 19.99, 1.0},
        {"boolean after jump", CValue::siBool, 29.0, 1.0},
    };
    // Of the two keys at frame 20, the order given decides. The first, 3, ends the segment from
    // frame 10, and the second, 5, starts the segment to frame 30. If they were swapped, frame
    // 12.5 would give 2 instead of 1.5.
    static const zrvhost::Key kKeys[] = {{20, 3}, {10, 1}, {30, 4}, {20, 5}};
    for (const KeyCase& c : kCases) {
        ZRV::CRef shader = zrvhost::CreateShader(L"s");
        ZRV::CRef parameter = zrvhost::AddParameter(shader, L"p", c.type, 0);
        ASSERT_TRUE(zrvhost::SetParameterKeys(parameter, kKeys, 4));
        CValue value = ZRV::Parameter(parameter).GetValue(c.frame);
        EXPECT_EQ(value.GetType(), c.type) << c.what;
        EXPECT_EQ(static_cast<double>(value), c.expected) << c.what;
    }
}

TEST_F(SceneModelTest, BadKeysChangeNothing) {
    ZRV::CRef shader = zrvhost::CreateShader(L"s");
    ZRV::CRef parameter = zrvhost::AddParameter(shader, L"p", CValue::siDouble, 7);
    // The first key is good, so this also checks that a refused call applies nothing: had that key
    // been kept, the value would read 1 and not 7.
    const zrvhost::Key nanKey[] = {{0, 1}, {5, std::nan("")}};
    const zrvhost::Key infFrame[] = {{std::numeric_limits<double>::infinity(), 1}};
    EXPECT_FALSE(zrvhost::SetParameterKeys(parameter, nanKey, 2));
    EXPECT_FALSE(zrvhost::SetParameterKeys(parameter, infFrame, 1));
    EXPECT_FALSE(zrvhost::SetParameterKeys(parameter, nullptr, 3));
    // The count of 0 would be accepted for a real parameter, so it is the empty reference that
    // causes the refusal.
    EXPECT_FALSE(zrvhost::SetParameterKeys(ZRV::CRef(), infFrame, 0));
    EXPECT_EQ(static_cast<double>(ZRV::Parameter(parameter).GetValue(5)), 7.0);
    const zrvhost::Key one[] = {{0, 2}};
    ASSERT_TRUE(zrvhost::SetParameterKeys(parameter, one, 1));
    EXPECT_EQ(static_cast<double>(ZRV::Parameter(parameter).GetValue(5)), 2.0);
    // Null with a count of 0 is the valid way to clear the keys, unlike null with a count of 3
    // above. The parameter then falls back to the 7 it was created with.
    ASSERT_TRUE(zrvhost::SetParameterKeys(parameter, nullptr, 0));
    EXPECT_EQ(static_cast<double>(ZRV::Parameter(parameter).GetValue(5)), 7.0);
}

struct ConversionCase {
    CValue::DataType type;
    double stored;
    float asFloat;
    long asLong;
    bool asBool;
};

TEST_F(SceneModelTest, ValueConversions) {
    // Storing and reading convert differently. Storing 3.6 as siInt4 rounds to 4, but reading a
    // stored -2.75 as long truncates to -2. Out-of-range numbers clamp to the 32-bit limits for
    // integers, and 1e300 becomes infinity as a float. A boolean stores any nonzero number as 1,
    // so 0.25 reads as 1.
    static const ConversionCase kCases[] = {
        {CValue::siInt4, 3.6, 4.0f, 4, true},
        {CValue::siInt4, -3e12, -2147483648.0f, -2147483647L - 1, true},
        {CValue::siFloat, -2.75, -2.75f, -2, true},
        {CValue::siDouble, 1e300, std::numeric_limits<float>::infinity(), 2147483647, true},
        {CValue::siDouble, 0.0, 0.0f, 0, false},
        {CValue::siBool, 0.25, 1.0f, 1, true},
        {CValue::siString, 5.0, 0.0f, 0, false},
    };
    for (const ConversionCase& c : kCases) {
        CValue value = CValue::FromDouble(c.type, c.stored);
        EXPECT_EQ(static_cast<float>(value), c.asFloat) << c.type << " " << c.stored;
        EXPECT_EQ(static_cast<long>(value), c.asLong) << c.type << " " << c.stored;
        EXPECT_EQ(static_cast<bool>(value), c.asBool) << c.type << " " << c.stored;
    }
    CValue empty;
    EXPECT_EQ(static_cast<long>(empty), 0);
    EXPECT_FALSE(static_cast<bool>(empty));
}

TEST_F(SceneModelTest, FindChildByKindAndName) {
    ZRV::CRef shader = zrvhost::CreateShader(L"s");
    ZRV::CRef property = zrvhost::AddProperty(shader, L"Surface");
    ZRV::CRef parameter = zrvhost::AddParameter(property, L"gloss", CValue::siFloat, 1);
    using zrvhost::ObjectKind;
    EXPECT_EQ(zrvhost::FindChild(shader, ObjectKind::Property, L"Surface").GetHandle(),
              property.GetHandle());
    EXPECT_EQ(zrvhost::FindChild(property, ObjectKind::Parameter, L"gloss").GetHandle(),
              parameter.GetHandle());
    // The name exists under this shader but belongs to a property, so kind and name must both
    // match.
    EXPECT_FALSE(zrvhost::FindChild(shader, ObjectKind::Parameter, L"Surface").IsValid());
    EXPECT_FALSE(zrvhost::FindChild(shader, ObjectKind::Property, nullptr).IsValid());
    EXPECT_EQ(zrvhost::KindOf(parameter), ObjectKind::Parameter);
    EXPECT_EQ(zrvhost::KindOf(ZRV::CRef()), ObjectKind::None);
}

TEST_F(SceneModelTest, FrameRateAndTrackedMatrices) {
    EXPECT_EQ(ZRV::CTime().GetFrameRate(), 30.0);
    EXPECT_TRUE(zrvhost::SetFrameRate(25.0));
    // A rate must be finite and above zero. A refused one leaves the previous rate in place, which
    // is why 25 is still read below.
    for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(zrvhost::SetFrameRate(bad));
    EXPECT_EQ(ZRV::CTime().GetFrameRate(), 25.0);

    float view[16], world[16];
    // Every element differs and the two matrices share no value, so a transposed copy or a mix-up
    // of view and world would fail the byte comparison. Element [r][c] of the output is element 4
    // * r + c of the input.
    for (int i = 0; i < 16; ++i) {
        view[i] = static_cast<float>(i) + 0.5f;
        world[i] = -static_cast<float>(i);
    }
    zrvhost::SetViewMatrix(view);
    zrvhost::SetWorldMatrix(world);
    float out[4][4];
    ZRV_OGLHelper_MatrixTrackView(out);
    EXPECT_EQ(std::memcmp(out, view, sizeof view), 0);
    ZRV_OGLHelper_MatrixTrackWorld(out);
    EXPECT_EQ(std::memcmp(out, world, sizeof world), 0);
    // A null destination must be tolerated; returning from the call is the whole check.
    ZRV_OGLHelper_MatrixTrackView(nullptr);
    zrvhost::Reset();
    ZRV_OGLHelper_MatrixTrackView(out);
    // The buffer still held the world matrix, with -14 at [3][2], so both values prove that the
    // call wrote the view matrix restored by the reset.
    EXPECT_EQ(out[0][0], 1.0f);
    EXPECT_EQ(out[3][2], 0.0f);
}

TEST_F(SceneModelTest, ApplicationCountsInstances) {
    // Instances are counted relative to the starting number, and the inner scope ends the object's
    // life before the last check.
    int before = zrvhost::ApplicationCount();
    {
        ZRV::Application application;
        EXPECT_EQ(zrvhost::ApplicationCount(), before + 1);
    }
    EXPECT_EQ(zrvhost::ApplicationCount(), before);
}

TEST_F(SceneModelTest, NamesAreCopiedAndWide) {
    std::wstring name = L"Oberfl\u00e4che";
    ZRV::CRef shader = zrvhost::CreateShader(name.c_str());
    // Changing the caller's buffer after creation shows that the object keeps its own copy of the
    // name.
    name[0] = L'X';
    ZRV::CString text = ZRV::KOObject(shader).GetName();
    ZRV::CString copy;
    copy = text;
    EXPECT_STREQ(copy.GetWideString(), L"Oberfl\u00e4che");
    EXPECT_STREQ(ZRV::KOObject(zrvhost::CreateShader(nullptr)).GetName().GetWideString(), L"");
}

}  // namespace
