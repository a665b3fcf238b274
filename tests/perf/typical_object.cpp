// The typical object and its floor. The floor's values are read back from the GL
// program after a frame through the plug-in, so both loops upload the same numbers;
// its calls follow the frame's order: bind, projection query, the semantic uploads,
// viewport query, per legacy light the enabled-light search and light queries with
// their uploads, the property parameters, then the three parameter nodes.
#include "typical_object.h"

#include <Cg/cg.h>
#include <Cg/cgGL.h>
#include <GL/glext.h>
#include <zrv/scene_model.h>

#include <cstdio>

#include "runtime/runtime.h"

namespace cgnodes::perf {
namespace {

// One row of the typical shape's uniform list: the Cg type, the uniform's name and the semantic
// that follows the colon in its declaration.
struct SemanticUniform {
    const char* type;
    const char* name;
    const char* semantic;
};

// Matrices, camera, time and two SAS lights of different kinds (so the host light
// walk keeps each host light's kind).
static const SemanticUniform kTypicalSemantics[] = {
    {"float4x4", "wvp", "WORLDVIEWPROJECTION"},
    {"float4x4", "world", "WORLD"},
    {"float4x4", "worldIT", "WORLDINVERSETRANSPOSE"},
    {"float4x4", "view", "VIEW"},
    {"float4", "eye", "CAMERAPOSITION"},
    {"float2", "clip", "Sas.Camera.NearFarClipping"},
    {"float", "now", "Sas.Time.Now"},
    {"float", "frame", "Sas.Time.FrameNumber"},
    {"float3", "lampPosition", "Sas.PointLight[0].Position"},
    {"float3", "sunDirection", "Sas.DirectionalLight[0].Direction"},
};

constexpr int kMatrixShape4x4 = 15;
constexpr int kTypedMatrixSource = 5;

// Every uniform feeds the output, so the driver keeps each one.
std::string UseOf(const std::string& type, const std::string& name) {
    // A matrix is multiplied by the position to make a float4; narrower types are added to just
    // the components they have.
    if (type == "float4x4") return "    sum = sum + mul(" + name + ", position);\n";
    if (type == "float4") return "    sum = sum + " + name + ";\n";
    if (type == "float3") return "    sum.xyz = sum.xyz + " + name + ";\n";
    if (type == "float2") return "    sum.xy = sum.xy + " + name + ";\n";
    // Any type not named above is treated as a scalar, so a new type needs a branch of its own.
    return "    sum.x = sum.x + " + name + ";\n";
}

// Adds one uniform to both halves of the source, so nothing is declared without being used. For
// example, "float" and "Surface_p0" append "uniform float Surface_p0;" to the declarations and
// "sum.x = sum.x + Surface_p0;" to the body. A null semantic leaves the annotation out.
void Declare(std::string* declarations, std::string* body, const std::string& type,
             const std::string& name, const char* semantic = nullptr) {
    *declarations += "uniform " + type + " " + name;
    if (semantic) *declarations += std::string(" : ") + semantic;
    *declarations += ";\n";
    *body += UseOf(type, name);
}

// Widens byte by byte, which is right only for ASCII text such as the parameter names made here.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Lights differ only in kind and in x: index 3 stands at x = 4.
HostLight MakeLight(int32_t type, int index) {
    const float color[3] = {0.8f, 0.7f, 0.6f};
    const float position[3] = {1.0f + static_cast<float>(index), 2.0f, 3.0f};
    const float direction[3] = {0.0f, -1.0f, 0.0f};
    return cgnodes::test::MakeHostLight(type, color, position, direction, 30.0f);
}

}  // namespace

// Builds the vertex program for a shape and returns, in declaration order, the names of the
// uniforms that have a semantic; CaptureFloor looks them up later. A negative semanticBindings
// selects the typical list, while zero or more asks for exactly that many world-view-projection
// matrices, so zero means none.
std::string ObjectSource(const ObjectShape& shape, std::vector<std::string>* semanticNames) {
    std::string declarations;
    std::string body;
    semanticNames->clear();
    if (shape.semanticBindings < 0) {
        for (const SemanticUniform& u : kTypicalSemantics) {
            Declare(&declarations, &body, u.type, u.name, u.semantic);
            semanticNames->push_back(u.name);
        }
    }
    for (int k = 0; k < shape.semanticBindings; ++k) {
        std::string name = "m" + std::to_string(k);
        Declare(&declarations, &body, "float4x4", name, "WORLDVIEWPROJECTION");
        semanticNames->push_back(name);
    }
    for (int i = 0; i < shape.legacyLights; ++i) {
        Declare(&declarations, &body, "float4", "kolightdiffuse_" + std::to_string(i));
        Declare(&declarations, &body, "float4", "kolightposition_" + std::to_string(i));
    }
    // The name joins the property "Surface" and the parameter "p" plus k, which SetUpScene creates
    // under the same names; change both together.
    for (int k = 0; k < shape.propertyLinks; ++k)
        Declare(&declarations, &body, "float", "Surface_p" + std::to_string(k));
    // These three uniforms are in every shape, since MakeBlocks names them in the parameter nodes.
    Declare(&declarations, &body, "float", "scale");
    Declare(&declarations, &body, "float4", "tint");
    Declare(&declarations, &body, "float4x4", "extra");
    return declarations +
           "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n{\n"
           "    float4 sum = float4(0.0, 0.0, 0.0, 0.0);\n" +
           body + "    oPosition = sum;\n}\n";
}

// The checks let an object that was never built, or whose Build failed part-way, be destroyed too.
// The instance is ended while its scene still exists, and the scene is reset last. The GL context
// must still be current if a pipeline was made.
TypicalObject::~TypicalObject() {
    if (host_ && slot_) host_->programTerm(&host_->state, nullptr, &slot_);
    if (pipeline_) glDeleteProgramPipelines(1, &pipeline_);
    zrvhost::Reset();
}

void TypicalObject::SetUpScene() {
    // The scene belongs to the process, not to this object, so whatever an earlier object left is
    // cleared first.
    zrvhost::Reset();
    ZRV::CRef shader = zrvhost::CreateShader(L"typical");
    ZRV::CRef surface = zrvhost::AddProperty(shader, L"Surface");
    for (int k = 0; k < shape_.propertyLinks; ++k) {
        // Links alternate between float (even k) and double (odd k), so both value types are
        // exercised; p3 is a double holding 1.5.
        auto type = k % 2 ? ZRV::CValue::siDouble : ZRV::CValue::siFloat;
        zrvhost::AddParameter(surface, Wide("p" + std::to_string(k)).c_str(), type, 0.5 * k);
    }
    host_->state.SetShader(shader);
    std::vector<HostLight> lights;
    // Adds one light of each of the three kinds per step, so the kinds are interleaved and 256 per
    // kind makes 768 lights.
    for (int i = 0; i < shape_.hostLightsPerKind; ++i)
        for (int32_t type = 0; type < 3; ++type) lights.push_back(MakeLight(type, i));
    host_->state.SetLights(lights);
    host_->state.SetTime(2.5);
    host_->state.SetClipping(0.1f, 100.0f);
    const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 10, 1};
    host_->state.SetCameraMatrix(camera);
    host_->state.SetChangeFlags(0);
    worldMatrices_.clear();
    for (int i = 0; i < shape_.objects; ++i) {
        // Objects stand on a grid 100 wide: object 250 is at x = 50, y = 2.
        float x = static_cast<float>(i % 100), y = static_cast<float>(i / 100);
        worldMatrices_.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, -5, 1});
    }
    // Needs at least one object, which Build makes sure of. With a single object this is the only
    // time the world matrix is set, as Frame then leaves it alone.
    host_->state.SetWorldMatrix(worldMatrices_[0].data());
}

// Sets the fixed-function state that the frame and the floor both query. The modelview must be the
// identity before the lights are set, because GL transforms a light's position by it at the time
// of the call.
void TypicalObject::SetUpGLState() const {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The near and far planes match the clipping range given to the host in SetUpScene.
    glFrustum(-0.1, 0.1, -0.1, 0.1, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, 64, 64);
    for (int n = 0; n < 8; ++n) {
        GLenum light = GL_LIGHT0 + static_cast<GLenum>(n);
        // GL state outlives an object, so lights that an earlier shape enabled must be turned off,
        // not just left unset.
        if (n >= shape_.legacyLights) {
            glDisable(light);
            continue;
        }
        const float diffuse[4] = {0.5f + 0.05f * static_cast<float>(n), 0.4f, 0.3f, 1.0f};
        const float position[4] = {static_cast<float>(n), 4.0f, 2.0f, 1.0f};
        glLightfv(light, GL_DIFFUSE, diffuse);
        glLightfv(light, GL_POSITION, position);
        // A cutoff of 180 degrees means the light is not a spotlight.
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
        glEnable(light);
    }
}

// Fills the settings of the four nodes that Frame runs. source_ must be ready by now, and the
// Variable texts must match the uniforms declared by ObjectSource.
void TypicalObject::MakeBlocks() {
    programBlock_ = host_->MakeBlock("CgProgram");
    programBlock_.SetInt("Enable_Cg_Program", 2);
    programBlock_.SetInt("Profile", 0);
    programBlock_.SetText("Cg_Program", source_.c_str());
    scalarBlock_ = host_->MakeBlock("CgScalar");
    scalarBlock_.SetText("Variable", "scale");
    scalarBlock_.SetFloat("Scalar", 1.5f);
    vectorBlock_ = host_->MakeBlock("CgVector");
    vectorBlock_.SetText("Variable", "tint");
    const char* components[] = {"Vector_X", "Vector_Y", "Vector_Z", "Vector_W"};
    for (int i = 0; i < 4; ++i)
        vectorBlock_.SetFloat(components[i], 0.25f * static_cast<float>(i + 1));
    // The typed matrix has 2 on its diagonal and 0.1 * (r + c) elsewhere, so mat12 is 0.3.
    matrixBlock_ = host_->MakeBlock("CgMatrix");
    matrixBlock_.SetText("Variable", "extra");
    matrixBlock_.SetInt("Matrix", kTypedMatrixSource);
    matrixBlock_.SetInt("CGType", kMatrixShape4x4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrixBlock_.SetFloat(("mat" + std::to_string(r) + std::to_string(c)).c_str(),
                                  r == c ? 2.0f : 0.1f * static_cast<float>(r + c));
}

// The order matters: the source is needed by the blocks, and the scene, GL state and blocks by the
// first frame. Returns false with *error filled if there is no program after that frame or a
// uniform cannot be found for the floor.
bool TypicalObject::Build(TestHost* host, const ObjectShape& shape, std::string* error) {
    host_ = host;
    shape_ = shape;
    // SetUpScene reads the first world matrix, so a count of zero or less is raised to one.
    if (shape_.objects < 1) shape_.objects = 1;
    source_ = ObjectSource(shape_, &semanticNames_);
    SetUpScene();
    SetUpGLState();
    MakeBlocks();
    host_->programInit(&host_->state, nullptr, &slot_);
    Frame();
    if (!Program()) {
        CGcontext context = static_cast<CGcontext>(host_->Global()->context);
        *error = std::string("the program did not compile:\n") + cgGetLastListing(context);
        return false;
    }
    // A second whole frame runs before CaptureFloor reads the uniforms, so the values taken are
    // those of a frame that began with the program already made.
    Frame();
    return CaptureFloor(error);
}

// Null while there is no instance or the instance has no program; callers cast the result to
// CGprogram.
void* TypicalObject::Program() const {
    return slot_ ? TestHost::Instance(slot_)->program : nullptr;
}

// Runs the whole chain once per object, the program node first and then the three nodes that set
// its parameters. With several objects each gets its own world matrix, and the last one's stays in
// the host state when the frame ends.
void TypicalObject::Frame() {
    for (int i = 0; i < shape_.objects; ++i) {
        if (shape_.objects > 1) host_->state.SetWorldMatrix(worldMatrices_[i].data());
        host_->Execute(host_->programExecute, programBlock_, &slot_);
        host_->Execute(host_->scalarExecute, scalarBlock_);
        host_->Execute(host_->vectorExecute, vectorBlock_);
        host_->Execute(host_->matrixExecute, matrixBlock_);
    }
}

// Turns a Cg parameter name into the GL upload that Floor repeats: the name leads to the runtime's
// record, the record to the GLSL name, and that to the location, type and current value.
bool TypicalObject::AddUpload(std::vector<Upload>* uploads, const std::string& name,
                              std::string* error) {
    CGparameter parameter = cgGetNamedParameter(static_cast<CGprogram>(Program()), name.c_str());
    const cgrt::Parameter* record = cgrt::FindParameter(parameter);
    // A parameter without a record and a uniform the linked program doesn't have both end as
    // GL_INVALID_INDEX, so the one test below covers both and record is not null after it.
    GLuint index = record
                       ? glGetProgramResourceIndex(glProgram_, GL_UNIFORM, record->glslName.c_str())
                       : GL_INVALID_INDEX;
    if (index == GL_INVALID_INDEX) {
        *error = "the GL program has no uniform for " + name;
        return false;
    }
    Upload upload = {};
    // The resource index only serves to query the type; uploads need the location, which is a
    // different number.
    upload.location = glGetUniformLocation(glProgram_, record->glslName.c_str());
    const GLenum property = GL_TYPE;
    GLint type = 0;
    glGetProgramResourceiv(glProgram_, GL_UNIFORM, index, 1, &property, 1, nullptr, &type);
    upload.type = static_cast<GLenum>(type);
    // Reads what the last frame left in the program. With several objects that is the last
    // object's world matrix.
    glGetUniformfv(glProgram_, upload.location, upload.values);
    uploads->push_back(upload);
    return true;
}

// Prepares what Floor replays, from a program that has compiled and run. The floor has a pipeline
// of its own for the same GL program, so it need not know about the runtime's.
bool TypicalObject::CaptureFloor(std::string* error) {
    glProgram_ = cgGLGetProgramID(static_cast<CGprogram>(Program()));
    glGenProgramPipelines(1, &pipeline_);
    glUseProgramStages(pipeline_, GL_VERTEX_SHADER_BIT, glProgram_);
    bool ok = true;
    // Once a look-up fails, ok stops the later ones, so *error keeps the first failure.
    for (const std::string& name : semanticNames_)
        ok = ok && AddUpload(&semanticUploads_, name, error);
    // Each light adds its diffuse colour and then its position, so light i owns entries 2 * i and
    // 2 * i + 1; Floor indexes them that way.
    for (int i = 0; i < shape_.legacyLights; ++i) {
        ok = ok && AddUpload(&lightUploads_, "kolightdiffuse_" + std::to_string(i), error);
        ok = ok && AddUpload(&lightUploads_, "kolightposition_" + std::to_string(i), error);
    }
    for (int k = 0; k < shape_.propertyLinks; ++k)
        ok = ok && AddUpload(&linkUploads_, "Surface_p" + std::to_string(k), error);
    for (const char* name : {"scale", "tint", "extra"})
        ok = ok && AddUpload(&nodeUploads_, name, error);
    return ok;
}

namespace {

// The value goes straight to the named program, so it does not matter which pipeline is bound.
void Send(GLuint program, const TypicalObject::Upload& u) {
    switch (u.type) {
        case GL_FLOAT:
            glProgramUniform1fv(program, u.location, 1, u.values);
            return;
        case GL_FLOAT_VEC2:
            glProgramUniform2fv(program, u.location, 1, u.values);
            return;
        case GL_FLOAT_VEC3:
            glProgramUniform3fv(program, u.location, 1, u.values);
            return;
        case GL_FLOAT_VEC4:
            glProgramUniform4fv(program, u.location, 1, u.values);
            return;
        default:
            // The only other type ObjectSource declares is float4x4. glGetUniformfv returned the
            // matrix in column order, so it goes back without a transpose.
            glProgramUniformMatrix4fv(program, u.location, 1, GL_FALSE, u.values);
            return;
    }
}

}  // namespace

// Makes the GL calls of one object, whatever shape_.objects says, with no plug-in or runtime in
// between. Build must have succeeded first.
void TypicalObject::Floor() {
    glUseProgramStages(pipeline_, GL_VERTEX_SHADER_BIT, glProgram_);
    glBindProgramPipeline(pipeline_);
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (const Upload& u : semanticUploads_) Send(glProgram_, u);
    float viewport[4];
    glGetFloatv(GL_VIEWPORT, viewport);
    GLboolean enabled = GL_FALSE;
    for (int i = 0; i < shape_.legacyLights; ++i) {
        GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
        // Stands for the search for the enabled light number i, which tests every light from 0 up
        // to it: light 2 costs three queries, and seven lights cost 28.
        for (int n = 0; n <= i; ++n) enabled = glIsEnabled(GL_LIGHT0 + static_cast<GLenum>(n));
        float value[4];
        // The queried light values are dropped; only the cost of asking counts, and the upload
        // sends the captured numbers.
        glGetLightfv(light, GL_DIFFUSE, value);
        Send(glProgram_, lightUploads_[2 * i]);
        glGetLightfv(light, GL_POSITION, value);
        Send(glProgram_, lightUploads_[2 * i + 1]);
        glGetLightfv(light, GL_SPOT_CUTOFF, value);
    }
    for (const Upload& u : linkUploads_) Send(glProgram_, u);
    for (const Upload& u : nodeUploads_) Send(glProgram_, u);
    // Storing something from the queries in a member gives their results a use.
    sink_ = projection[0] + viewport[2] + static_cast<float>(enabled);
}

}  // namespace cgnodes::perf
