// The CgProgram node's life and its compile-and-bind half, through the loaded plug-in:
// what it prints, which program is current, its context and recompile count, which
// programs still exist, and when it rebuilds (seen through its property links).
#include <zrv/scene_model.h>

#include <cstring>

#include "plugin_fixture.h"

namespace cgnodes::test {
namespace {

const char* const kEditedSource =
    "uniform float scale;\n"
    "uniform float count;\n"
    "uniform float4 tint;\n"
    "void main(float4 position : POSITION,\n"
    "          out float4 oPosition : POSITION,\n"
    "          out float4 oColor : COLOR0)\n"
    "{\n"
    "    oPosition = position * (scale + 1.0);\n"
    "    oColor = tint * count;\n"
    "}\n";

const char* const kFailingSource =
    "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
    "{\n"
    "    oPosition = position * undeclared;\n"
    "}\n";
// What the reporter prints for it: the compile error with its first message, then the
// refused bind of the null program.
const char* const kFailingSourcePrinted =
    "Cg compile failed: (3) : error C1201: undeclared identifier 'undeclared' (the context's "
    "listing has every message)\n"
    "invalid or destroyed program handle\n";

// One uniform linked to the host shader's property and one bound by semantic: a
// rebuild gives it one link and one binding.
const char* const kLinkedSemanticSource =
    "uniform float Surface_gloss;\n"
    "uniform float4x4 mvp : WORLDVIEWPROJECTION;\n"
    "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
    "{\n    oPosition = mul(mvp, position) * Surface_gloss;\n}\n";

// A uniform the host shader's property parameter feeds: a rebuild links it.
const char* const kLinkedSource =
    "uniform float Surface_gloss;\n"
    "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
    "{\n"
    "    oPosition = position * Surface_gloss;\n"
    "}\n";

std::string ErrorLine(CGerror error) {
    return std::string(cgGetErrorString(error)) + "\n";
}

class ProgramCompileTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        zrvhost::Reset();
    }
    // A host shader whose property "Surface" has a parameter "gloss".
    void UseLinkedShader() {
        ZRV::CRef shader = zrvhost::CreateShader(L"shader");
        ZRV::CRef property = zrvhost::AddProperty(shader, L"Surface");
        zrvhost::AddParameter(property, L"gloss", ZRV::CValue::siDouble, 0.5);
        host_->state.SetShader(shader);
    }
};

TEST_F(ProgramCompileTest, FirstCallCompilesLoadsBindsAndMakesCurrentSilently) {
    void** slot = NewProgramNode();
    ProgramInstanceView* instance = Instance(slot);
    CGcontext context = static_cast<CGcontext>(instance->context);
    ASSERT_TRUE(cgIsContext(context));
    EXPECT_EQ(instance->program, nullptr);

    AttributeBlock block = ProgramBlock(2, 0, 0, kValueSource);
    EXPECT_EQ(Printed([&] { RunProgram(slot, block); }), "");
    CGprogram program = static_cast<CGprogram>(instance->program);
    EXPECT_TRUE(cgIsProgram(program));
    EXPECT_TRUE(cgIsProgramCompiled(program));
    EXPECT_TRUE(cgGLIsProgramLoaded(program));
    EXPECT_EQ(CurrentProgram(), program);
    EXPECT_EQ(instance->context, context);
    EXPECT_EQ(GlobalContext(), context);
    EXPECT_EQ(instance->recompileCount, 0);
    ASSERT_NE(instance->cachedSource, nullptr);
    EXPECT_STREQ(instance->cachedSource, kValueSource);
}

TEST_F(ProgramCompileTest, SteadyFrameKeepsProgramAndContextAndDoesNotRebuild) {
    void** slot = NewProgramNode();
    CGprogram program = CompileCurrent(slot, kLinkedSource);
    ASSERT_TRUE(cgIsProgram(program));
    UseLinkedShader();  // appears after the compile: only a rebuild would link it
    void* context = Instance(slot)->context;

    AttributeBlock block = ProgramBlock(2, 0, 0, kLinkedSource);
    EXPECT_EQ(Printed([&] {
                  RunProgram(slot, block);
                  RunProgram(slot, block);
              }),
              "");
    EXPECT_EQ(Instance(slot)->program, program);
    EXPECT_EQ(Instance(slot)->context, context);
    EXPECT_EQ(Instance(slot)->recompileCount, 0);
    EXPECT_EQ(Instance(slot)->propertyLinkCount, 0);
    EXPECT_EQ(CurrentProgram(), program);
}

TEST_F(ProgramCompileTest, EditedTextWithBit0ReplacesContextAndRebuilds) {
    void** slot = NewProgramNode();
    CGprogram old = CompileCurrent(slot, kValueSource);
    CGcontext oldContext = static_cast<CGcontext>(Instance(slot)->context);

    AttributeBlock block = ProgramBlock(2, 0, 0, kEditedSource);
    RunProgram(slot, block);  // no bit: the edit is not looked at
    EXPECT_EQ(Instance(slot)->program, old);

    RunProgram(slot, block, 1);
    CGprogram fresh = static_cast<CGprogram>(Instance(slot)->program);
    EXPECT_FALSE(cgIsProgram(old));
    EXPECT_FALSE(cgIsContext(oldContext));
    EXPECT_TRUE(cgIsProgram(fresh));
    EXPECT_NE(Instance(slot)->context, oldContext);
    EXPECT_EQ(GlobalContext(), Instance(slot)->context);
    EXPECT_EQ(Instance(slot)->recompileCount, 1);
    EXPECT_EQ(CurrentProgram(), fresh);
    EXPECT_STREQ(Instance(slot)->cachedSource, kEditedSource);
}

TEST_F(ProgramCompileTest, Bit0WithSameTextReloadsAndRebuildsWithoutCompiling) {
    void** slot = NewProgramNode();
    CGprogram program = CompileCurrent(slot, kLinkedSource);
    UseLinkedShader();
    void* context = Instance(slot)->context;

    AttributeBlock block = ProgramBlock(2, 1, 0, kLinkedSource);  // Debug on: no compile text
    EXPECT_EQ(Printed([&] { RunProgram(slot, block, 1); }), "");
    EXPECT_EQ(Instance(slot)->program, program);
    EXPECT_EQ(Instance(slot)->context, context);
    EXPECT_EQ(Instance(slot)->recompileCount, 0);
    EXPECT_EQ(Instance(slot)->propertyLinkCount, 1);
    EXPECT_EQ(GLUniform(program, "Surface_gloss", 1), std::vector<float>{0.5f});
}

TEST_F(ProgramCompileTest, Bit3RecompilesSameTextInAFreshContext) {
    void** slot = NewProgramNode();
    CGprogram old = CompileCurrent(slot, kValueSource);
    AttributeBlock block = ProgramBlock(2, 0, 0, kValueSource);
    RunProgram(slot, block, 8);
    EXPECT_FALSE(cgIsProgram(old));
    EXPECT_TRUE(cgIsProgram(static_cast<CGprogram>(Instance(slot)->program)));
    EXPECT_EQ(Instance(slot)->recompileCount, 1);
    EXPECT_EQ(CurrentProgram(), Instance(slot)->program);
}

TEST_F(ProgramCompileTest, Bit3WithNullTextRebuildsWithoutCompiling) {
    void** slot = NewProgramNode();
    CGprogram program = CompileCurrent(slot, kLinkedSource);
    UseLinkedShader();
    AttributeBlock block = ProgramBlock(2, 0, 0, nullptr);
    RunProgram(slot, block);
    EXPECT_EQ(Instance(slot)->propertyLinkCount, 0);
    EXPECT_EQ(CurrentProgram(), program);

    RunProgram(slot, block, 8);
    EXPECT_EQ(Instance(slot)->program, program);
    EXPECT_EQ(Instance(slot)->recompileCount, 0);
    EXPECT_EQ(Instance(slot)->propertyLinkCount, 1);
    EXPECT_STREQ(Instance(slot)->cachedSource, kLinkedSource);
}

TEST_F(ProgramCompileTest, ProfileChangeAloneCompilesNothing) {
    void** slot = NewProgramNode();
    CGprogram program = CompileCurrent(slot, kValueSource, 0);
    AttributeBlock block = ProgramBlock(2, 0, 6, kValueSource);  // vp40 now
    RunProgram(slot, block);
    EXPECT_EQ(Instance(slot)->program, program);
    EXPECT_EQ(Instance(slot)->recompileCount, 0);
    EXPECT_EQ(cgGetProgramProfile(program), CG_PROFILE_ARBVP1);
    EXPECT_EQ(CurrentProgram(), program);
}

TEST_F(ProgramCompileTest, Enable1CompilesAndLoadsButLeavesTheCurrentProgram) {
    void** other = NewProgramNode();
    CGprogram current = CompileCurrent(other, kMatrixSource);
    void** slot = NewProgramNode();
    AttributeBlock block = ProgramBlock(1, 0, 0, kValueSource);
    RunProgram(slot, block);
    CGprogram program = static_cast<CGprogram>(Instance(slot)->program);
    EXPECT_TRUE(cgIsProgram(program));
    EXPECT_TRUE(cgGLIsProgramLoaded(program));
    EXPECT_EQ(CurrentProgram(), current);
    // Enable 1 never rebuilds: the node binds nothing by semantic.
    EXPECT_EQ(Instance(slot)->bindingCount, 0);

    host_->initialize();
    RunProgram(slot, block);
    EXPECT_EQ(CurrentProgram(), nullptr);
    EXPECT_EQ(Instance(slot)->program, program);
}

// Enable 1 compiles, and recompiles on bit 3, but never binds nor rebuilds: no property
// link and no semantic binding ever exists for it.
TEST_F(ProgramCompileTest, Enable1NeverRebuildsEvenOnBit3) {
    UseLinkedShader();
    void** slot = NewProgramNode();
    AttributeBlock block = ProgramBlock(1, 0, 0, kLinkedSemanticSource);
    RunProgram(slot, block);
    ASSERT_TRUE(cgIsProgram(static_cast<CGprogram>(Instance(slot)->program)));
    RunProgram(slot, block, 8);
    EXPECT_EQ(Instance(slot)->recompileCount, 1);
    EXPECT_EQ(Instance(slot)->propertyLinkCount, 0);
    EXPECT_EQ(Instance(slot)->bindingCount, 0);
    EXPECT_EQ(CurrentProgram(), nullptr);
}

// A recompile under Enable 1 destroys the node's old program with its context; had
// that program stayed current, the node would look up the viewport and light names in
// a destroyed program on every call after. Another node's current program stays.
TEST_F(ProgramCompileTest, Enable1RecompileStopsItsOwnDestroyedProgramBeingCurrent) {
    void** slot = NewProgramNode();
    CGprogram old = CompileCurrent(slot, kValueSource);
    AttributeBlock block = ProgramBlock(1, 0, 0, kEditedSource);
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(Printed([&] { RunProgram(slot, block, 1); }), "") << "call " << call;
        EXPECT_EQ(CurrentProgram(), nullptr) << "call " << call;
    }
    EXPECT_FALSE(cgIsProgram(old));
    EXPECT_EQ(Instance(slot)->recompileCount, 1);

    void** other = NewProgramNode();
    CGprogram current = CompileCurrent(other, kMatrixSource);
    AttributeBlock edited = ProgramBlock(1, 0, 0, kValueSource);
    EXPECT_EQ(Printed([&] { RunProgram(slot, edited, 1); }), "");
    EXPECT_EQ(Instance(slot)->recompileCount, 2);
    EXPECT_EQ(CurrentProgram(), current);
}

// A program compiled under Enable 1 has no bindings; switched to Enable 2 with no
// change flag, it is rebuilt once when it is first bound, and then kept.
TEST_F(ProgramCompileTest, SwitchFromEnable1To2RebuildsTheProgramOnce) {
    UseLinkedShader();
    void** slot = NewProgramNode();
    AttributeBlock off = ProgramBlock(1, 0, 0, kLinkedSemanticSource);
    RunProgram(slot, off);
    ASSERT_EQ(Instance(slot)->bindingCount, 0);
    AttributeBlock on = ProgramBlock(2, 0, 0, kLinkedSemanticSource);
    EXPECT_EQ(Printed([&] { RunProgram(slot, on); }), "");
    EXPECT_EQ(CurrentProgram(), Instance(slot)->program);
    EXPECT_EQ(Instance(slot)->bindingCount, 1);
    ASSERT_EQ(Instance(slot)->propertyLinkCount, 1);
    void** links = Instance(slot)->propertyLinks;
    RunProgram(slot, on);
    EXPECT_EQ(Instance(slot)->propertyLinks, links) << "rebuilt again with nothing changed";
    EXPECT_EQ(Instance(slot)->recompileCount, 0);
}

TEST_F(ProgramCompileTest, Enable0WithAProgramHeldCompilesNothingAndLeavesTheCurrentProgram) {
    void** slot = NewProgramNode();
    CGprogram program = CompileCurrent(slot, kValueSource);
    host_->initialize();
    AttributeBlock block = ProgramBlock(0, 1, 0, kEditedSource);
    EXPECT_EQ(Printed([&] { RunProgram(slot, block, 1 | 8); }), "");
    EXPECT_EQ(Instance(slot)->program, program);
    EXPECT_TRUE(cgIsProgram(program));
    EXPECT_EQ(Instance(slot)->recompileCount, 0);
    EXPECT_EQ(CurrentProgram(), nullptr);
}

TEST_F(ProgramCompileTest, FailingSourcePrintsTheRuntimeErrorsOnEveryCall) {
    void** slot = NewProgramNode();
    AttributeBlock block = ProgramBlock(2, 0, 0, kFailingSource);
    const std::string expected = kFailingSourcePrinted;
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(Printed([&] { RunProgram(slot, block); }), expected) << "call " << call;
        EXPECT_EQ(Instance(slot)->program, nullptr);
        EXPECT_EQ(CurrentProgram(), nullptr);
        EXPECT_STREQ(Instance(slot)->cachedSource, kFailingSource);
    }
    EXPECT_EQ(Instance(slot)->recompileCount, 0);
}

TEST_F(ProgramCompileTest, DebugPrintsTheThreeDiagnosticsOfACompile) {
    void** slot = NewProgramNode();
    AttributeBlock block = ProgramBlock(2, 1, 0, kValueSource);
    std::string printed = Printed([&] { RunProgram(slot, block); });
    CGprogram program = static_cast<CGprogram>(Instance(slot)->program);
    const char* listing = cgGetLastListing(static_cast<CGcontext>(Instance(slot)->context));
    const char* compiled = cgGetProgramString(program, CG_COMPILED_PROGRAM);
    ASSERT_NE(compiled, nullptr);
    EXPECT_EQ(printed, std::string("Compiling Cg Program\n") + "Program is compiled\n" +
                           "LAST LISTING----" + (listing ? listing : "") + "----\n" +
                           "---- PROGRAM BEGIN ----\n" + compiled + "---- PROGRAM END ----\n");
}

// Where the runtime gives no program text the diagnostics print an empty one.
TEST_F(ProgramCompileTest, DebugOfAFailedCompilePrintsEmptyProgramText) {
    void** slot = NewProgramNode();
    AttributeBlock block = ProgramBlock(2, 1, 0, kFailingSource);
    std::string printed = Printed([&] { RunProgram(slot, block); });
    const char* listing = cgGetLastListing(static_cast<CGcontext>(Instance(slot)->context));
    EXPECT_EQ(printed, "Compiling Cg Program\n" + ErrorLine(CG_COMPILER_ERROR) +
                           "Program is not compiled\n" + "LAST LISTING----" +
                           (listing ? listing : "") + "----\n" +
                           ErrorLine(CG_INVALID_PROGRAM_HANDLE_ERROR) +
                           "---- PROGRAM BEGIN ----\n---- PROGRAM END ----\n" +
                           ErrorLine(CG_INVALID_PROGRAM_HANDLE_ERROR));
}

// A profile code outside 0..7 is no profile: the runtime refuses it with its own report
// and the node ends up without a program.
TEST_F(ProgramCompileTest, ProfileCodeOutsideTheTableIsRefusedByTheRuntime) {
    for (int32_t code : {8, -1, 1000}) {
        void** slot = NewProgramNode();
        AttributeBlock block = ProgramBlock(2, 0, code, kValueSource);
        EXPECT_EQ(Printed([&] { RunProgram(slot, block); }),
                  ErrorLine(CG_UNKNOWN_PROFILE_ERROR) + ErrorLine(CG_INVALID_PROGRAM_HANDLE_ERROR))
            << code;
        EXPECT_EQ(Instance(slot)->program, nullptr) << code;
        EXPECT_EQ(CurrentProgram(), nullptr) << code;
        TermProgramNode(slot);
    }
}

// A program the silent test bind refuses is destroyed, and the source is compiled
// again in the same call and context; the test bind's own error is not printed.
TEST_F(ProgramCompileTest, AProgramRefusedByTheTestBindIsDroppedAndRecompiled) {
    void** slot = NewProgramNode();
    CGprogram old = CompileCurrent(slot, kValueSource);
    void* context = Instance(slot)->context;
    AttributeBlock block = ProgramBlock(2, 0, 99, kValueSource);
    std::string printed = Printed([&] { RunProgram(slot, block); });
    EXPECT_FALSE(cgIsProgram(old));
    EXPECT_EQ(Instance(slot)->program, nullptr);
    EXPECT_EQ(Instance(slot)->context, context);
    EXPECT_EQ(Instance(slot)->recompileCount, 0);
    EXPECT_EQ(CurrentProgram(), nullptr);
    EXPECT_EQ(printed,
              ErrorLine(CG_UNKNOWN_PROFILE_ERROR) + ErrorLine(CG_INVALID_PROGRAM_HANDLE_ERROR));
}

// A program that compiles but that the driver will not load is refused by every
// call's test bind and compiled again: each refused copy is destroyed, so the context
// does not gain a program a frame.
TEST_F(ProgramCompileTest, AProgramTheDriverRefusesIsNotKeptOnceAFrame) {
    const char* tooManyUniforms =
        "uniform float4 big[6000];\n"
        "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
        "{\n    oPosition = position + big[int(position.x)];\n}\n";
    void** slot = NewProgramNode();
    AttributeBlock block = ProgramBlock(2, 0, 0, tooManyUniforms);
    Printed([&] { RunProgram(slot, block); });
    CGprogram previous = static_cast<CGprogram>(Instance(slot)->program);
    ASSERT_TRUE(cgIsProgram(previous));
    ASSERT_FALSE(cgGLIsProgramLoaded(previous));
    for (int call = 0; call < 3; ++call) {
        Printed([&] { RunProgram(slot, block); });
        EXPECT_FALSE(cgIsProgram(previous)) << "call " << call;
        previous = static_cast<CGprogram>(Instance(slot)->program);
    }
}

// Bindings of a replaced context are dropped with it: a recompile that fails leaves no
// stale handle to upload, so the following frames print only the compile errors.
TEST_F(ProgramCompileTest, FailedRecompileDropsTheOldBindings) {
    const char* semanticSource =
        "uniform float4x4 mvp : WORLDVIEWPROJECTION;\n"
        "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
        "{\n"
        "    oPosition = mul(mvp, position);\n"
        "}\n";
    void** slot = NewProgramNode();
    CompileCurrent(slot, semanticSource);
    ASSERT_EQ(Instance(slot)->bindingCount, 1);

    AttributeBlock block = ProgramBlock(2, 0, 0, kFailingSource);
    const std::string expected = kFailingSourcePrinted;
    EXPECT_EQ(Printed([&] { RunProgram(slot, block, 1); }), expected);
    EXPECT_EQ(Instance(slot)->recompileCount, 1);
    EXPECT_EQ(Instance(slot)->bindingCount, 0);
    EXPECT_EQ(Printed([&] { RunProgram(slot, block); }), expected);
}

TEST_F(ProgramCompileTest, TwoNodesHaveTwoContexts) {
    void** first = NewProgramNode();
    void** second = NewProgramNode();
    EXPECT_NE(*first, *second);
    EXPECT_NE(Instance(first)->context, Instance(second)->context);
    EXPECT_TRUE(cgIsContext(static_cast<CGcontext>(Instance(second)->context)));
}

TEST_F(ProgramCompileTest, InitDoesNotTouchTheSharedState) {
    void** first = NewProgramNode();
    CGprogram program = CompileCurrent(first, kValueSource);
    void* context = GlobalContext();
    NewProgramNode();
    EXPECT_EQ(CurrentProgram(), program);
    EXPECT_EQ(GlobalContext(), context);
}

// Term empties the slot and, when the shared state names the destroyed context, forgets
// it too; the current program is cleared whichever node made it.
TEST_F(ProgramCompileTest, TermDestroysTheContextAndClearsTheSharedState) {
    void** slot = NewProgramNode();
    CGprogram program = CompileCurrent(slot, kValueSource);
    CGcontext context = static_cast<CGcontext>(Instance(slot)->context);
    EXPECT_TRUE(host_->programTerm(&host_->state, nullptr, slot));
    EXPECT_EQ(*slot, nullptr);
    EXPECT_FALSE(cgIsContext(context));
    EXPECT_FALSE(cgIsProgram(program));
    EXPECT_EQ(CurrentProgram(), nullptr);
    EXPECT_EQ(GlobalContext(), nullptr);
    // Term again on the now empty slot does nothing.
    EXPECT_TRUE(host_->programTerm(&host_->state, nullptr, slot));
    std::erase(nodes_, slot);
    delete slot;
}

TEST_F(ProgramCompileTest, TermOfAnotherNodeStillClearsTheCurrentProgram) {
    void** current = NewProgramNode();
    CGprogram program = CompileCurrent(current, kValueSource);
    void** idle = NewProgramNode();
    CGcontext idleContext = static_cast<CGcontext>(Instance(idle)->context);
    void* globalContext = GlobalContext();
    TermProgramNode(idle);
    EXPECT_FALSE(cgIsContext(idleContext));
    EXPECT_TRUE(cgIsProgram(program));
    EXPECT_EQ(CurrentProgram(), nullptr);
    EXPECT_EQ(GlobalContext(), globalContext);  // not the destroyed one: kept
}

TEST_F(ProgramCompileTest, InitThenTermLeavesNothingBehind) {
    void** slot = NewProgramNode();
    CGcontext context = static_cast<CGcontext>(Instance(slot)->context);
    TermProgramNode(slot);
    EXPECT_FALSE(cgIsContext(context));
    EXPECT_EQ(CurrentProgram(), nullptr);
}

// A node whose context could not be made: its compiles fail with the runtime's report,
// and Term destroys nothing (so raises nothing) and still releases the record.
TEST_F(ProgramCompileTest, ANodeWithoutAContextCompilesNothingAndTermsQuietly) {
    void** slot = NewProgramNode();
    CGcontext context = static_cast<CGcontext>(Instance(slot)->context);
    Instance(slot)->context = nullptr;
    AttributeBlock block = ProgramBlock(2, 0, 0, kValueSource);
    EXPECT_NE(Printed([&] { RunProgram(slot, block); }), "");
    EXPECT_EQ(Instance(slot)->program, nullptr);
    std::string printed = Printed([&] { TermProgramNode(slot); });
    EXPECT_EQ(printed, "");
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    EXPECT_EQ(CurrentProgram(), nullptr);
    cgDestroyContext(context);
}

TEST_F(ProgramCompileTest, ExecuteAndTermOfAnEmptySlotDoNothing) {
    void* empty = nullptr;
    AttributeBlock block = ProgramBlock(2, 1, 0, kValueSource);
    bool executed = false;
    bool terminated = false;
    EXPECT_EQ(Printed([&] {
                  executed = host_->Execute(host_->programExecute, block, &empty);
                  terminated = host_->programTerm(&host_->state, nullptr, &empty);
              }),
              "");
    EXPECT_TRUE(executed);
    EXPECT_TRUE(terminated);
    EXPECT_EQ(empty, nullptr);
}

}  // namespace
}  // namespace cgnodes::test
