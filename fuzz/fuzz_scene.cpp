// libFuzzer target: any bytes as a scene file through the viewer's scene loader. The
// file sits in a private folder beside one Cg program and one mesh, so that names the
// scene gives resolve to something. A load either fails with a message or succeeds;
// a crash, sanitizer report, hang or runaway allocation is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scene_loader.h"

namespace {

void WriteFile(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

const std::string& Folder() {
    static const std::string folder = [] {
        // In memory where the system has it: the file is written once per input.
        char shared[] = "/dev/shm/fuzz_scene.XXXXXX";
        char temporary[] = "/tmp/fuzz_scene.XXXXXX";
        char* name = mkdtemp(shared);
        if (!name) name = mkdtemp(temporary);
        if (!name) std::abort();
        const char program[] = "float4 main(float4 c : COLOR0) : COLOR { return c; }\n";
        WriteFile(std::string(name) + "/a.cg", program, sizeof program - 1);
        const char mesh[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        WriteFile(std::string(name) + "/a.obj", mesh, sizeof mesh - 1);
        return std::string(name);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = Folder() + "/scene.json";
    WriteFile(path, data, size);
    viewer::Scene scene;
    std::string error;
    if (!viewer::LoadScene(path, &scene, &error) && error.empty()) __builtin_trap();
    return 0;
}
