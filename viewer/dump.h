// The uniform dump (--dump): after each object's chain, every uniform leaf of the
// programs its CgProgram nodes made current, read back through the Cg runtime, with
// what fed it from the plug-in's binding report, written frame by frame as JSON. Floats
// are printed with nine significant digits, so each reads back to the same bits.
#pragma once

#include <Cg/cg.h>

#include <cstdio>
#include <string>
#include <vector>

namespace viewer {

struct DumpParameter {
    std::string name;  // full name: "lights[1].color"
    std::string semantic;
    std::string type;
    std::string parameterClass;
    bool hasValue = false;  // samplers and objects have none
    std::vector<float> value;
    int textureUnit = -1;       // a sampler's unit, where the host binds its texture
    std::string source = "[]";  // JSON: what fed it, from the binding report
};

struct DumpProgram {
    int node = 0;
    std::string profile;
    std::vector<DumpParameter> parameters;
    CGprogram handle = nullptr;  // for finding the program in the binding report
};

struct DumpObject {
    std::string name;
    std::string output;
    std::vector<DumpProgram> programs;
};

// The uniform leaves of a program in declaration order, structs and arrays expanded.
std::vector<DumpParameter> ReadProgramParameters(CGprogram program);

class DumpWriter {
public:
    DumpWriter() = default;
    ~DumpWriter();
    DumpWriter(const DumpWriter&) = delete;
    DumpWriter& operator=(const DumpWriter&) = delete;

    bool Open(const std::string& path, std::string* error);
    bool IsOpen() const { return file_ != nullptr; }
    void BeginFrame(int frame, double time);
    void WriteObject(const DumpObject& object);
    void EndFrame();
    // Finishes the document; false when anything failed to write.
    bool Close(std::string* error);

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    int framesWritten_ = 0;
    int objectsInFrame_ = 0;
};

// JSON text for a string (quoted; invalid UTF-8 becomes U+FFFD) and for a float.
std::string JsonString(const std::string& text);
std::string JsonFloat(float value);

}  // namespace viewer
