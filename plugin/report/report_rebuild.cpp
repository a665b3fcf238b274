// The report of a rebuild: the program (profile, entry, a hash of its text) and, for
// every uniform leaf, what the rebuild bound it to (a slot of the semantic block, a host
// property parameter, or nothing), then the likely mistakes among the uniforms: a
// semantic nobody knows, an address that binds nothing, a structure bound whole, and a
// name close to one the library feeds (held back until the chain has run).
#include <strings.h>

#include <cstring>

#include "cgstate/cg_global_state.h"
#include "program/legacy_lights.h"
#include "program/property_links.h"
#include "report/binding_report.h"
#include "report/report_names.h"
#include "report/report_state.h"
#include "semantics/semantic_resolver.h"

namespace cgnodes {
namespace report {
namespace {

// One parameter of the host shader's properties, as the property links see it.
struct HostParameter {
    // FindHostParameter matches a property link to its parameter by this handle. Names are not
    // compared, so two parameters spelt alike stay distinct.
    uint64_t handle;
    std::string property;
    std::string parameter;
    std::string joined;  // the uniform name that would link it
};

// What the rebuild knows of one top-level parameter.
struct TopLevel {
    CGparameter parameter;
    std::string name;
    std::string semantic;
    // It is the semantic when there is one and the name otherwise. The checks pass it to the
    // resolver again, and each semantic source prints it.
    std::string key;  // what the resolver was given
    // Filled by AddBindings. When it stays empty for a uniform without a semantic, Check goes on
    // to look for a misspelt name.
    JsonArray bindings;
};

// The runtime's string queries may give null, and building a std::string from null is undefined,
// so null becomes the empty string here.
std::string Text(const char* text) {
    return text ? text : "";
}

// Walks every parameter of every property and keeps those for which a joined name can be formed.
// The result serves twice: AddBindings looks links up in it by handle, and RebuildWarnings takes
// the joined names as candidates for a suggestion.
std::vector<HostParameter> ReadHostParameters(const ZRV::CRef& shaderRef) {
    std::vector<HostParameter> found;
    ZRV::CRefArray properties = ZRV::Shader(shaderRef).GetProperties();
    for (long i = 0; i < properties.GetCount(); ++i) {
        ZRV::Property property(properties[i]);
        ZRV::CString propertyName = property.GetName();
        ZRV::CParameterRefArray parameters = property.GetParameters();
        for (long j = 0; j < parameters.GetCount(); ++j) {
            ZRV::Parameter parameter(parameters[j]);
            ZRV::CString parameterName = parameter.GetName();
            char joined[kJoinedNameCapacity];
            // A pair without a joined name is left out altogether. If a link still leads to such a
            // parameter, AddBindings reports the feed without names.
            if (!FormJoinedName(propertyName.GetWideString(), parameterName.GetWideString(), joined))
                continue;
            found.push_back(HostParameter{parameters[j].GetHandle(),
                                          Utf8(propertyName.GetWideString()),
                                          Utf8(parameterName.GetWideString()), joined});
        }
    }
    return found;
}

// The pointer returned leads into `host`, so it holds only while that vector is neither changed
// nor destroyed. Null means no parameter has the handle.
const HostParameter* FindHostParameter(const std::vector<HostParameter>& host, uint64_t handle) {
    for (const HostParameter& parameter : host)
        if (parameter.handle == handle) return &parameter;
    return nullptr;
}

// A binding stores only an address inside the shared semantic block. Subtracting the block's start
// turns it back into a byte offset, which DescribeSlot can name. `value` must therefore point into
// the block that Cg_GetSemantics returns.
JsonObject SemanticSource(const std::string& key, const float* value) {
    const char* base = reinterpret_cast<const char*>(Cg_GetSemantics());
    SlotPlace place = DescribeSlot(static_cast<size_t>(reinterpret_cast<const char*>(value) - base));
    JsonObject source;
    source.Text("feed", "semantic").Text("key", key).Text("slot", place.slot);
    if (place.light) source.Text("light", place.light).Int("index", place.index);
    return source;
}

void AddBindings(const CgProgramInstance& instance, const std::vector<HostParameter>& host,
                 TopLevel* top) {
    // The semantic list and the property links are scanned separately, so a uniform fed by both
    // gets an entry for each, the semantic ones first.
    const SemanticBindingList& list = instance.bindings.list;
    for (int32_t k = 0; k < list.count; ++k)
        if (list.items[k].parameter == top->parameter)
            top->bindings.Raw(SemanticSource(top->key, list.items[k].value).Close());
    for (int32_t k = 0; k < instance.propertyLinkCount; ++k) {
        const PropertyParameterLink* link = instance.propertyLinks[k];
        if (link->cgParameter != top->parameter) continue;
        const HostParameter* found = FindHostParameter(host, link->hostParameter.GetRef().GetHandle());
        JsonObject source;
        source.Text("feed", "property");
        // The feed is reported even when the host parameter is not in the list; only its two names
        // are then missing from the entry.
        if (found) source.Text("property", found->property).Text("parameter", found->parameter);
        top->bindings.Raw(source.Close());
    }
}

// The light of a legacy light name, or -1; `ignoreCase` for a text that is not a name.
int LegacyLightOf(const std::string& name, bool ignoreCase) {
    // Every name of every light is tried, and the result is the light's number, not the
    // property's. CheckName compares it with the first empty light.
    for (int p = 0; p < kLegacyPropertyCount; ++p)
        for (int l = 0; l < kLegacyLightCount; ++l) {
            const char* legacy = LegacyLightName(p, l);
            if (ignoreCase ? strcasecmp(name.c_str(), legacy) == 0 : name == legacy) return l;
        }
    return -1;
}

// A legacy prefix with a number the seven lights do not have ("kolightdiffuse_7").
bool IsLegacyPrefixBeyondRange(const std::string& name) {
    for (int p = 0; p < kLegacyPropertyCount; ++p) {
        // Dropping the last character of light 0's name leaves the part that all seven lights
        // share. For "kolightdiffuse_7" the remainder to test is then "7".
        std::string prefix = LegacyLightName(p, 0);
        prefix.pop_back();
        // The name must be longer than the prefix, otherwise the digit loop would have nothing to
        // test and the bare prefix would count as numbered.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        bool digits = true;
        for (size_t i = prefix.size(); i < name.size(); ++i)
            digits = digits && name[i] >= '0' && name[i] <= '9';
        // Only the form is tested, not the range. CheckName has already returned for the names of
        // existing lights by the time it asks.
        if (digits) return true;
    }
    return false;
}

// The first light index for which the program declares none of the nine names: the
// legacy binding stops there each frame.
int FirstEmptyLight(CGprogram program) {
    // A gap ends the count: a program that declares names for lights 0 and 2 but none for light 1
    // gives 1, and CheckName then reports the names of light 2 as skipped.
    for (int light = 0; light < kLegacyLightCount; ++light) {
        bool any = false;
        for (int p = 0; p < kLegacyPropertyCount && !any; ++p)
            any = cgGetNamedParameter(program, LegacyLightName(p, light)) != nullptr;
        if (!any) return light;
    }
    // Every light has at least one declared name, so no legacy light name is reported as skipped.
    return kLegacyLightCount;
}

// Semantics that mean something to the Cg compiler itself: texture units and registers.
bool IsRegisterSemantic(const std::string& semantic) {
    const char* prefixes[] = {"TEXUNIT", "C"};
    for (const char* prefix : prefixes) {
        size_t length = std::strlen(prefix);
        // At least one character must follow the prefix, so a plain "C" or "TEXUNIT" is not taken
        // for a register.
        if (semantic.size() <= length || strncasecmp(semantic.c_str(), prefix, length) != 0)
            continue;
        bool digits = true;
        for (size_t i = length; i < semantic.size(); ++i)
            digits = digits && semantic[i] >= '0' && semantic[i] <= '9';
        // All the rest must be digits: "C12" passes, while "COLOR0" starts with "C" but fails on
        // "OLOR0".
        if (digits) return true;
    }
    return false;
}

// Judges the uniforms of one rebuilt program. Trouble with a semantic is written at once, while
// trouble with a name is stored in the program's record, since a later node may still feed that
// uniform. An instance keeps a pointer to the record and must not outlive it.
class RebuildWarnings {
public:
    // The first empty light depends on the whole program, so it is found once here and not again
    // for each uniform.
    RebuildWarnings(ProgramRecord* record, CGprogram program, const std::vector<HostParameter>& host)
        : record_(record), firstEmptyLight_(FirstEmptyLight(program)) {
        for (const HostParameter& parameter : host) hostNames_.push_back(parameter.joined);
    }
    void Check(const TopLevel& top);

private:
    void CheckSemantic(const TopLevel& top);
    void CheckName(const TopLevel& top);
    JsonObject Warning(const std::string& uniform, const char* kind, const std::string& message) const;
    void Now(const JsonObject& warning) { Write(warning); }
    // The line is closed to plain text now and stored with the uniform's name, by which a later
    // feed can find and drop it.
    void Later(const std::string& uniform, const JsonObject& warning) {
        record_->pending.push_back(PendingWarning{uniform, warning.Close()});
    }

    ProgramRecord* record_;
    int firstEmptyLight_;
    std::vector<std::string> hostNames_;
};

JsonObject RebuildWarnings::Warning(const std::string& uniform, const char* kind,
                                    const std::string& message) const {
    JsonObject warning = Line("warning", *record_);
    warning.Text("uniform", uniform).Text("kind", kind).Text("message", message);
    return warning;
}

// A uniform with a semantic is judged by that alone, even if its name resembles a known one.
// Without a semantic, any binding at all is enough to keep quiet.
void RebuildWarnings::Check(const TopLevel& top) {
    if (!top.semantic.empty())
        CheckSemantic(top);
    else if (top.bindings.Empty())
        CheckName(top);
}

void RebuildWarnings::CheckSemantic(const TopLevel& top) {
    // The resolver is run again on a throwaway list, because the node's own bindings do not tell
    // whether an unbound semantic was recognised. The instance's bindings stay untouched.
    SemanticBindings scratch = {};
    int32_t recognised = ResolveSemantic(Cg_GetSemantics(), &scratch, top.key.c_str(), top.parameter);
    // Read before ResetBindings, which sets the count to 0 and frees the items the resolver
    // allocated.
    bool bound = scratch.list.count > 0;
    ResetBindings(&scratch);
    CGparameterclass parameterClass = cgGetParameterClass(top.parameter);
    const std::string& semantic = top.semantic;
    std::string quoted = "\"" + semantic + "\"";
    if (bound && (parameterClass == CG_PARAMETERCLASS_STRUCT || parameterClass == CG_PARAMETERCLASS_ARRAY)) {
        Now(Warning(top.name, "structure bound whole",
                    "\"" + top.name + "\" is bound whole to " + quoted +
                        ": the values are computed but nothing is uploaded to a structure or an "
                        "array; give each member its own uniform and semantic"));
        return;
    }
    // A text starting with "sasglobal", nine characters long, is recognised without ever binding a
    // slot, so the lack of a binding is no mistake there.
    if (bound || (recognised && strncasecmp(semantic.c_str(), "sasglobal", 9) == 0)) return;
    // What is left here is a light address that was understood but led to no slot, such as
    // "SAS.PointLight[300].Position" or one with an unknown member.
    if (recognised) {
        JsonObject warning = Warning(top.name, "binds nothing",
                                     quoted + " has the form of a SAS light address but binds "
                                              "nothing (no such member, no index, or an index past 255)");
        std::string suggestion = SuggestSemantic(semantic);
        if (!suggestion.empty()) warning.Text("didYouMean", suggestion);
        Now(warning);
        return;
    }
    // A sampler's semantic and a register name are not addressed to the resolver, so its not
    // knowing them is no sign of a misspelling.
    if (parameterClass == CG_PARAMETERCLASS_SAMPLER || IsRegisterSemantic(semantic)) return;
    // Case is ignored because this text is a semantic. Tested before the general warning so that
    // the message can explain that such names work only as uniform names.
    if (LegacyLightOf(semantic, true) >= 0 || strcasecmp(semantic.c_str(), "koviewportsize") == 0) {
        Now(Warning(top.name, "unknown semantic",
                    quoted + " is a legacy name: the plug-in matches those as uniform names, not as "
                             "semantics, so nothing binds \"" + top.name + "\""));
        return;
    }
    JsonObject warning = Warning(top.name, "unknown semantic",
                                 "the semantic " + quoted + " of \"" + top.name +
                                     "\" is not one the plug-in knows, so nothing binds it");
    std::string suggestion = SuggestSemantic(semantic);
    if (!suggestion.empty()) warning.Text("didYouMean", suggestion);
    Now(warning);
}

void RebuildWarnings::CheckName(const TopLevel& top) {
    const std::string& name = top.name;
    if (name == "koviewportsize") return;
    int light = LegacyLightOf(name, false);
    if (light >= 0) {
        // Lights below the first empty one are reached each frame. With the first empty light at
        // 2, a name of light 1 is fine and a name of light 4 gets the warning.
        if (light < firstEmptyLight_) return;
        Later(name, Warning(name, "legacy light skipped",
                            "\"" + name + "\" is never set: the legacy lights are bound in order and "
                            "stop at light " + std::to_string(firstEmptyLight_) +
                            ", for which the program declares none of the nine names"));
        return;
    }
    // The name was the resolver's key for this uniform. If it is recognised, even without binding
    // anything, it is no near miss, so no suggestion is made.
    SemanticBindings scratch = {};
    int32_t recognised = ResolveSemantic(Cg_GetSemantics(), &scratch, name.c_str(), top.parameter);
    ResetBindings(&scratch);
    if (recognised) return;
    // Comes before the search for a similar name, so that the message states the valid range
    // instead of proposing some other light.
    if (IsLegacyPrefixBeyondRange(name)) {
        Later(name, Warning(name, "near miss",
                            "nothing feeds \"" + name + "\": the legacy lights are numbered 0 to 6"));
        return;
    }
    std::string kind;
    std::string suggestion = SuggestFeedName(name, hostNames_, &kind);
    if (suggestion.empty()) return;
    JsonObject warning = Warning(name, "near miss",
                                 "nothing feeds \"" + name + "\"; did you mean the " + kind + " \"" +
                                     suggestion + "\"?");
    Later(name, warning.Text("didYouMean", suggestion));
}

// The program's top-level uniforms, each with the bindings the node made for it.
std::vector<TopLevel> TopLevelUniforms(const CgProgramInstance& instance,
                                       const std::vector<HostParameter>& host) {
    std::vector<TopLevel> tops;
    for (CGparameter parameter = cgGetFirstParameter(instance.program, CG_PROGRAM); parameter;
         parameter = cgGetNextParameter(parameter)) {
        // Varying parameters and constants are not fed by the nodes, so they appear neither in the
        // bindings nor in the checks.
        if (cgGetParameterVariability(parameter) != CG_UNIFORM) continue;
        TopLevel top{parameter, Text(cgGetParameterName(parameter)),
                     Text(cgGetParameterSemantic(parameter)), "", JsonArray()};
        // The semantic takes precedence and the name only stands in when there is none.
        top.key = top.semantic.empty() ? top.name : top.semantic;
        AddBindings(instance, host, &top);
        tops.push_back(std::move(top));
    }
    return tops;
}

// The line's "uniforms": every leaf with its type, semantic and the bindings of its
// top-level uniform.
JsonArray UniformEntries(CGprogram program, const std::vector<TopLevel>& tops) {
    JsonArray uniforms;
    for (const Leaf& leaf : UniformLeaves(program)) {
        JsonObject entry;
        entry.Text("name", leaf.name)
            .Text("type", Text(cgGetTypeString(cgGetParameterType(leaf.parameter))))
            .Text("semantic", Text(cgGetParameterSemantic(leaf.parameter)));
        const TopLevel* top = nullptr;
        // Leaves are matched to their uniform by parameter handle, not by name. If none matches,
        // `top` stays null and the leaf gets an empty list.
        for (const TopLevel& candidate : tops)
            if (candidate.parameter == leaf.top) top = &candidate;
        // A leaf inside a structure or array receives nothing of a binding of the whole.
        bool whole = leaf.parameter == leaf.top;
        // For a struct uniform "lamp", the leaf "lamp.color" is a different parameter from its
        // top, so its list is empty even when "lamp" itself has a binding.
        entry.Raw("bindings", whole && top ? top->bindings.Close() : "[]");
        uniforms.Raw(entry.Close());
    }
    return uniforms;
}

}  // namespace
}  // namespace report

// Writes the rebuild line first and the warnings after it, all under the same record.
void ReportRebuild(const ProgramCall& call) {
    using namespace report;
    const CgProgramInstance& instance = *call.instance;
    CGprogram program = instance.program;
    if (!program) return;
    // Stays in force to the end of the function, so it covers every runtime query below, including
    // those made by the warnings.
    QuietRuntime quiet;
    // Comes before the record is fetched: it supplies the object's name for the record, and it
    // writes the warnings held back by the previous chain if this call starts a new one.
    CallPlace place = Place(call.shaderRef, call.instance);
    ProgramRecord& record = RecordOfRebuilt(call.instance, program, place.object);
    std::vector<HostParameter> host = ReadHostParameters(call.shaderRef);
    std::vector<TopLevel> tops = TopLevelUniforms(instance, host);
    // "0x", at most 16 digits for a 64-bit value and the terminator make 19 characters, so 32 are
    // enough.
    char handle[32];
    std::snprintf(handle, sizeof handle, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(program)));
    JsonObject line = Line("rebuild", record);
    line.Int("node", place.node)
        .Text("handle", handle)
        .Text("profile", cgGetProfileString(cgGetProgramProfile(program)))
        .Text("entry", "main")
        .Text("source", SourceHash(instance.cachedSource))
        .Raw("uniforms", UniformEntries(program, tops).Close());
    Write(line);
    RebuildWarnings warnings(&record, program, host);
    for (const TopLevel& top : tops) warnings.Check(top);
}

}  // namespace cgnodes
