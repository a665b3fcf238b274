// Pure rules of the program node, linked from the plug-in's objects: the profile map,
// the joined property names and their limits, the legacy light name table, and the
// record layout the test host reads through the user-data slot.
#include <gtest/gtest.h>

#include <clocale>
#include <cstddef>
#include <string>

#include "program/legacy_lights.h"
#include "program/program_compile.h"
#include "program/program_instance.h"
#include "program/property_links.h"
#include "test_host.h"

namespace cgnodes {
namespace {

using test::ProgramInstanceView;

static_assert(sizeof(ProgramInstanceView) <= sizeof(CgProgramInstance));
static_assert(offsetof(ProgramInstanceView, context) == offsetof(CgProgramInstance, context));
static_assert(offsetof(ProgramInstanceView, program) == offsetof(CgProgramInstance, program));
static_assert(offsetof(ProgramInstanceView, recompileCount) ==
              offsetof(CgProgramInstance, recompileCount));
static_assert(offsetof(ProgramInstanceView, cachedSource) ==
              offsetof(CgProgramInstance, cachedSource));
static_assert(offsetof(ProgramInstanceView, used) == offsetof(CgProgramInstance, bindings));
static_assert(offsetof(ProgramInstanceView, bindingCount) ==
              offsetof(CgProgramInstance, bindings) + offsetof(SemanticBindings, list));
static_assert(offsetof(ProgramInstanceView, bindingItems) ==
              offsetof(CgProgramInstance, bindings) + offsetof(SemanticBindings, list) +
                  offsetof(SemanticBindingList, items));
static_assert(offsetof(ProgramInstanceView, viewportSizeParameter) ==
              offsetof(CgProgramInstance, viewportSizeParameter));
static_assert(offsetof(ProgramInstanceView, lightSlots) == offsetof(CgProgramInstance, lightSlots));
static_assert(offsetof(ProgramInstanceView, propertyLinks) ==
              offsetof(CgProgramInstance, propertyLinks));
static_assert(offsetof(ProgramInstanceView, propertyLinkCount) ==
              offsetof(CgProgramInstance, propertyLinkCount));

TEST(ProfileMap, CodesAndOutOfRange) {
    struct Case {
        int32_t code;
        CGprofile profile;
    };
    const Case cases[] = {
        {0, CG_PROFILE_ARBVP1},
        {1, CG_PROFILE_ARBFP1},
        {2, CG_PROFILE_VP30},
        {3, CG_PROFILE_FP30},
        {4, CG_PROFILE_VP20},
        {5, CG_PROFILE_FP20},
        {6, CG_PROFILE_VP40},
        {7, CG_PROFILE_FP40},
        {8, CG_PROFILE_UNKNOWN},
        {-1, CG_PROFILE_UNKNOWN},
        {INT32_MIN, CG_PROFILE_UNKNOWN},
        {INT32_MAX, CG_PROFILE_UNKNOWN},
    };
    for (const Case& c : cases) EXPECT_EQ(MapProfile(c.code), c.profile) << c.code;
}

// Restores the C locale a test changed.
class LocaleGuard {
public:
    explicit LocaleGuard(const char* locale) : saved_(std::setlocale(LC_ALL, nullptr)) {
        ok_ = std::setlocale(LC_ALL, locale) != nullptr;
    }
    ~LocaleGuard() { std::setlocale(LC_ALL, saved_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

TEST(JoinedName, PropertyUnderscoreParameter) {
    char name[kJoinedNameCapacity];
    ASSERT_TRUE(FormJoinedName(L"Surface", L"gloss", name));
    EXPECT_STREQ(name, "Surface_gloss");
    ASSERT_TRUE(FormJoinedName(L"", L"", name));
    EXPECT_STREQ(name, "_");
    ASSERT_TRUE(FormJoinedName(L"%ls", L"%d", name));  // names are data, not formats
    EXPECT_STREQ(name, "%ls_%d");
}

// A name that does not fit with its terminator, in wide characters or in bytes, or that
// the locale cannot convert, is not formed at all, never cut.
TEST(JoinedName, LimitsAndConversion) {
    struct Case {
        const char* label;
        const char* locale;
        std::wstring property;
        std::wstring parameter;
        bool formed;
    };
    const Case cases[] = {
        {"2047 characters", "C", std::wstring(2045, L'a'), L"b", true},
        {"2048 characters", "C", std::wstring(2046, L'a'), L"b", false},
        {"far too long", "C", std::wstring(5000, L'a'), L"b", false},
        {"2047 bytes", "C.UTF-8", std::wstring(1023, L'\u00e9'), L"", true},
        {"2048 bytes", "C.UTF-8", std::wstring(1023, L'\u00e9'), L"x", false},
        // 2047 bytes converted, and the next character needs three more: the
        // conversion stops short of the end without a terminator.
        {"character across the end", "C.UTF-8", std::wstring(682, L'\u20ac'), L"\u20ac", false},
        {"not convertible", "C", L"Surf\u00e9ce", L"gloss", false},
    };
    for (const Case& c : cases) {
        LocaleGuard locale(c.locale);
        ASSERT_TRUE(locale.ok()) << c.locale;
        char name[kJoinedNameCapacity];
        name[0] = 'x';
        bool formed = FormJoinedName(c.property.c_str(), c.parameter.c_str(), name);
        EXPECT_EQ(formed, c.formed) << c.label;
        if (formed) {
            EXPECT_LT(std::char_traits<char>::length(name), sizeof name) << c.label;
        }
    }
}

TEST(LegacyLightNames, RowsAndIndices) {
    struct Case {
        int property;
        int light;
        const char* name;
    };
    const Case cases[] = {
        {0, 0, "kolighttype_0"},     {1, 1, "kolightambient_1"},     {2, 2, "kolightdiffuse_2"},
        {3, 3, "kolightspecular_3"}, {4, 4, "kolightdirection_4"},   {5, 5, "kolightposition_5"},
        {6, 6, "kolightfalloff_6"},  {7, 0, "kolightattenuation_0"}, {8, 6, "kolightcone_6"},
    };
    for (const Case& c : cases) EXPECT_STREQ(LegacyLightName(c.property, c.light), c.name);
    EXPECT_EQ(LegacyLightName(9, 0), nullptr);
    EXPECT_EQ(LegacyLightName(0, 7), nullptr);
    EXPECT_EQ(LegacyLightName(-1, 0), nullptr);
}

}  // namespace
}  // namespace cgnodes
