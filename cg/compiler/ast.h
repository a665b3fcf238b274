// The translation unit as the parser builds it and the checker completes it. After a
// successful check every expression carries its resolved type, every name its
// declaration, every call its function or intrinsic overload, and every implicit
// conversion is an explicit Cast node, so the generator walks it without re-checking.
// Nodes are plain structs with a kind tag, owned by the Program's arena.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arena.h"
#include "compiler.h"
#include "intrinsics.h"
#include "profile_words.h"
#include "types.h"

namespace cgc {

struct Expr;
struct Stmt;
struct VarDecl;
struct FunctionDecl;
struct StructDecl;

struct SourcePos {
    int32_t file = 0;  // index into Program::fileNames; 0 is the main text
    int32_t line = 0;
    int32_t column = 0;
};

// One entry of an annotation block `< string UIName = "Color"; float UIMin = 0; >`,
// kept as written; annotations are not reflected.
struct Annotation {
    std::string typeName;
    std::string name;
    std::string valueText;  // the initialiser's tokens joined by single spaces
    SourcePos pos;
};

enum class ExprKind : uint8_t {
    IntLiteral,    // intValue; type int
    FloatLiteral,  // floatValue; type float, or half/fixed for a 'h'/'x' suffix
    BoolLiteral,   // boolValue
    Name,          // variable
    Member,        // base.name of a struct: fieldIndex into the struct's fields
    Swizzle,       // base.xyzw / base._m00_m11: count, components or matrix cells
    Index,         // base[index]: array element, vector component or matrix row
    Call,          // a user function: function, args
    Intrinsic,     // an intrinsic: intrinsic (the overload), args
    Construct,     // float4(...), float3x3(...): constructType, args (a one-argument
                   // form that widens a scalar or cuts a value down is a Cast instead)
    Cast,          // (type)operand, explicit or inserted by the checker (`implicit`)
    Unary,         // unaryOp operand
    Binary,        // left binaryOp right, both already converted to a common type
    Assign,        // left (an lvalue) = or op= right (right converted to left's type)
    Ternary,       // condition ? left : right
    Comma,         // left, right
    InitList,      // { args } for arrays, structs, vectors and matrices
    Error,         // an expression that already produced a diagnostic
};

enum class UnaryOp : uint8_t {
    Plus, Negate, LogicalNot, BitNot, PreIncrement, PreDecrement, PostIncrement, PostDecrement
};

enum class BinaryOp : uint8_t {
    Add, Subtract, Multiply, Divide, Modulo,  // componentwise, also on matrices
    Less, Greater, LessEqual, GreaterEqual, Equal, NotEqual,  // componentwise -> bool shape
    LogicalAnd, LogicalOr,  // componentwise on bool vectors, as Cg does
    BitAnd, BitOr, BitXor, ShiftLeft, ShiftRight,
    None,  // plain assignment
};

// What kind of access an Index expression is.
enum class IndexKind : uint8_t { Array, VectorComponent, MatrixRow };

// The fields every walk reads (kind, the operands, the arguments, the name) come first,
// so that walking a tree touches the first cache lines of each node only.
struct Expr {
    ExprKind kind = ExprKind::Error;
    bool isLValue = false;   // assignable (a variable, member, element or mask)
    bool isConstant = false; // a compile-time constant (literals and their arithmetic)

    // Operands: Member/Swizzle/Index/Cast/Unary use `base`/`operand` as named below.
    Expr* base = nullptr;       // Member, Swizzle, Index
    Expr* index = nullptr;      // Index
    Expr* operand = nullptr;    // Cast, Unary
    Expr* left = nullptr;       // Binary, Assign, Comma, Ternary (true branch)
    Expr* right = nullptr;      // Binary, Assign, Comma, Ternary (false branch)
    Expr* condition = nullptr;  // Ternary
    // Call, Intrinsic, Construct, InitList. Call and Intrinsic arguments are converted to
    // the parameter types (out arguments are lvalues of exactly the parameter type);
    // Construct arguments keep their shape with the constructor's scalar kind.
    std::vector<Expr*> args;

    // Name, Member, Call, Intrinsic: the name as written
    std::string name;
    VarDecl* variable = nullptr;     // Name
    FunctionDecl* function = nullptr;            // Call (the definition when one exists)
    const IntrinsicOverload* intrinsic = nullptr;  // Intrinsic
    int fieldIndex = -1;             // Member

    SourcePos pos;
    Type type;               // resolved by the checker

    // Literals
    int64_t intValue = 0;
    double floatValue = 0.0;
    bool boolValue = false;

    // Swizzle: `count` components. Vector and scalar bases use `components` (0-3; all 0
    // for a scalar base); matrix swizzles set `matrixSwizzle` and use `cellRow`/`cellColumn`
    // (0-based, so `_m12` and `_23` both give row 1, column 2).
    uint8_t count = 0;
    uint8_t components[4] = {0, 0, 0, 0};
    bool matrixSwizzle = false;
    uint8_t cellRow[4] = {0, 0, 0, 0};
    uint8_t cellColumn[4] = {0, 0, 0, 0};

    IndexKind indexKind = IndexKind::Array;  // Index

    UnaryOp unaryOp = UnaryOp::Plus;
    BinaryOp binaryOp = BinaryOp::None;  // Binary; Assign (None for plain '=')

    Type constructType;   // Construct, Cast: the type written
    bool implicit = false;  // Cast inserted by the checker
    ShapeChange shapeChange = ShapeChange::None;  // Cast: how operand's shape becomes type's
};

enum class StmtKind : uint8_t {
    Block,     // statements
    Expr,      // expr
    Decl,      // decls (local variables, in order)
    If,        // condition, thenBranch, elseBranch (may be null)
    For,       // init (may be null), condition (may be null), step (may be null), body
    While,     // condition, body
    DoWhile,   // body, condition
    Break,
    Continue,
    Return,    // expr (null for `return;`), converted to the function's return type
    Discard,
    Empty,
};

struct Stmt {
    StmtKind kind = StmtKind::Empty;
    SourcePos pos;
    std::vector<Stmt*> statements;  // Block
    std::vector<VarDecl*> decls;    // Decl
    Expr* expr = nullptr;           // Expr, Return
    Expr* condition = nullptr;      // If, For, While, DoWhile (bool scalar after checking)
    Stmt* init = nullptr;           // For
    Expr* step = nullptr;           // For
    Stmt* thenBranch = nullptr;     // If
    Stmt* elseBranch = nullptr;     // If
    Stmt* body = nullptr;           // For, While, DoWhile
};

enum class StorageKind : uint8_t { Global, Local, Parameter };
enum class ParamDirection : uint8_t { In, Out, InOut };

// A global, local or parameter. Globals without `static`/`const` are uniforms, as Cg
// treats them (samplers too); `isUniform` is set for them by the checker, and for entry
// parameters written `uniform` or of sampler type. A variable declared with the generic
// `sampler` type has the kind of the lookup or parameter that first reads it.
struct VarDecl {
    SourcePos pos;
    std::string name;
    Type type;
    StorageKind storage = StorageKind::Local;
    bool isUniform = false;   // written `uniform`, or a global that is not static/const
    bool writtenUniform = false;  // the keyword was written
    bool isStatic = false;
    bool isConst = false;
    bool isAttribArray = false;  // a parameter written AttribArray<T> (an unsized T[])
    bool isOpenGlState = false;  // the predefined `glstate` (opengl_state.h)
    ParamDirection direction = ParamDirection::In;
    std::string semantic;     // exactly as written, "" when none
    SourcePos semanticPos;
    std::vector<Annotation> annotations;
    Expr* init = nullptr;     // converted to `type` by the checker
    bool referenced = false;  // reachable from the entry function
    // The parts that reachable code names, relative to the variable: "" for the whole,
    // ".video_size", "[2].color". A non-constant index names the whole array.
    std::vector<std::string> referencedPaths;
    int id = 0;               // unique per program, in declaration order
    // The checker's collection of uses that last recorded this variable named whole, so
    // that repeated uses in one function are recorded once.
    const void* wholeUseSet = nullptr;
    // A const variable's value, found once (EvaluateConstant): a constant that names
    // earlier ones twice (`f1 = f0 * f0`, `f2 = f1 * f1`, ...) costs one evaluation each,
    // not one per path to it. Known: 1; not a constant: -1; not yet asked: 0.
    std::vector<double> constantValue;
    int8_t constantState = 0;
};

// A member written `uniform` (and any sampler member) is a uniform of the program even
// when its struct is an entry's varying parameter: `ORIG.texture_size` beside the
// varying `ORIG.tex_coord`.
struct StructField {
    std::string name;
    Type type;
    std::string semantic;  // exactly as written, "" when none
    SourcePos pos;
    bool isUniform = false;  // written `uniform`
};

struct StructDecl {
    SourcePos pos;
    std::string name;
    std::vector<StructField> fields;
    int id = 0;
    // What the members hold, nested structs and arrays included; set by the parser once
    // the body is complete (SummarizeStruct), so that no walk repeats per use.
    bool holdsSampler = false;
    bool holdsValue = false;          // something other than samplers
    bool holdsUniformMember = false;  // a sampler or a member written `uniform`
    bool holdsVarying = false;        // a value outside the members written `uniform`
};

struct FunctionDecl {
    SourcePos pos;
    std::string name;
    Type returnType;
    std::string returnSemantic;  // exactly as written, "" when none
    std::vector<VarDecl*> params;
    Stmt* body = nullptr;  // null for a prototype without definition
    // For a prototype: the definition with the same signature, once seen.
    FunctionDecl* definition = nullptr;
    bool isEntry = false;
    bool reachable = false;  // the entry or called (transitively) from it
    bool isInline = false;
    int id = 0;  // unique per program, in declaration order
    // How well the profile written before it fits the compile's (0 when none is written;
    // see ProfileMatchRank). Of two bodies of one signature the better fit is used, and
    // calls of the other go to it (`overriddenBy`).
    int profileRank = 0;
    FunctionDecl* overriddenBy = nullptr;
    // Types of other profiles written in its result, parameters or body (as Error types):
    // errors only where the entry reaches the function.
    std::vector<std::pair<SourcePos, std::string>> unsupportedTypes;
};

// A function written for other programs: qualified with a profile that is not the
// compile's, or a geometry or tessellation program. Its text is skipped unread; the
// program keeps its name, to say why an entry or a call of that name is not there.
struct SetAsideFunction {
    std::string name;
    SourcePos pos;
    std::string word;  // the profile or primitive modifier that sets it aside
    ProgramKind kind = ProgramKind::Vertex;
    bool isProfile = false;  // `word` is a profile name (else a primitive modifier)
};

struct TypedefDecl {
    SourcePos pos;
    std::string name;
    Type type;
};

enum class TopLevelKind : uint8_t { Variable, Function, Struct, Typedef };

struct TopLevel {
    TopLevelKind kind = TopLevelKind::Variable;
    VarDecl* variable = nullptr;
    FunctionDecl* function = nullptr;
    StructDecl* structDecl = nullptr;
    TypedefDecl* typedefDecl = nullptr;
};

// The checked translation unit. Owns every node through its arena.
struct Program {
    Arena arena;
    std::vector<std::string> fileNames;  // [0] is the main text's name ("" for text)
    std::vector<TopLevel> declarations;  // in source order
    std::vector<VarDecl*> globals;       // in source order
    std::vector<FunctionDecl*> functions;  // definitions and prototypes, in source order
    std::vector<StructDecl*> structs;    // in source order
    FunctionDecl* entry = nullptr;
    Stage stage = Stage::Vertex;
    std::string profileName;  // the profile compiled for; "" matches no profile word
    std::vector<SetAsideFunction> setAside;  // in source order
    VarDecl* openGlState = nullptr;          // `glstate`, once the program reads it
    bool comparesDepth = false;  // a lookup with a depth reference is checked (glsl_shadows)
};

}  // namespace cgc
