// A typical object as the host draws it, for the frame benchmarks and the allocation
// test: a CgProgram node whose program binds semantics, legacy lights and host
// property parameters, then a CgScalar, a CgVector and a CgMatrix node, all through
// the loaded plug-in on the GL context current at Build. Beside it the floor: the same
// GL queries and uploads, with the same values, made straight to GL. Measures nothing.
#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

#include "test_host.h"

namespace cgnodes::perf {

// How much work one object carries. The defaults are the typical object.
struct ObjectShape {
    // -1: the typical ten (matrices, camera, time, a point and a directional SAS
    // light). Otherwise that many float4x4 uniforms bound to WORLDVIEWPROJECTION.
    int semanticBindings = -1;
    int hostLightsPerKind = 1;  // host point, directional and spot lights, each
    int legacyLights = 2;       // kolightdiffuse_i and kolightposition_i, GL lights on
    int propertyLinks = 2;      // host parameters Surface.p<k> and uniforms Surface_p<k>
    int objects = 1;            // objects drawn per frame, each with its own world matrix
};

using test::AttributeBlock;
using test::TestHost;

class TypicalObject {
public:
    // One upload of the floor: the uniform, its GL type and the values the frame sent.
    struct Upload {
        GLint location;
        GLenum type;
        float values[16];
    };

    TypicalObject() = default;
    TypicalObject(const TypicalObject&) = delete;
    TypicalObject& operator=(const TypicalObject&) = delete;
    ~TypicalObject();

    // Sets up the host scene, the GL state and the nodes, compiles the program and runs
    // one frame. Needs a GL context current; false with a message on any failure.
    bool Build(TestHost* host, const ObjectShape& shape, std::string* error);

    // One frame: every object's node chain, as the host calls it.
    void Frame();
    // The GL calls of one object's frame, made straight to GL (one object only).
    void Floor();

    // The generated Cg source, for messages.
    const std::string& Source() const { return source_; }
    void* Program() const;

private:
    bool CaptureFloor(std::string* error);
    bool AddUpload(std::vector<Upload>* uploads, const std::string& name, std::string* error);
    void SetUpScene();
    void SetUpGLState() const;
    void MakeBlocks();

    TestHost* host_ = nullptr;
    ObjectShape shape_;
    std::string source_;
    void* slot_ = nullptr;
    AttributeBlock programBlock_;
    AttributeBlock scalarBlock_;
    AttributeBlock vectorBlock_;
    AttributeBlock matrixBlock_;
    std::vector<std::vector<float>> worldMatrices_;
    std::vector<std::string> semanticNames_;
    // The floor's GL program, pipeline and uploads in the frame's order.
    GLuint glProgram_ = 0;
    GLuint pipeline_ = 0;
    std::vector<Upload> semanticUploads_;
    std::vector<Upload> lightUploads_;  // per legacy light: diffuse, position
    std::vector<Upload> linkUploads_;
    std::vector<Upload> nodeUploads_;  // scalar, vector, matrix
    volatile float sink_ = 0.0f;       // keeps the floor's query results alive
};

// The Cg source of an object of that shape (a vertex program for arbvp1).
std::string ObjectSource(const ObjectShape& shape, std::vector<std::string>* semanticNames);

}  // namespace cgnodes::perf
