// Stable codes of the compiler's diagnostics: the NNNN of "error CNNNN:" in a listing.
// One code per kind of diagnostic, never reused or renumbered once released; the
// message text may improve, the code stays. Blocks by stage, each stage below the last.
#pragma once

namespace cgc {

// Lexer and preprocessor: 1000-1099.
inline constexpr int kCodeUnterminatedComment = 1001;
inline constexpr int kCodeUnterminatedString = 1002;
inline constexpr int kCodeBadNumber = 1003;
inline constexpr int kCodeInvalidCharacter = 1004;
inline constexpr int kCodeTooManyErrors = 1005;
inline constexpr int kCodeTooManyWarnings = 1006;
inline constexpr int kCodeDirectiveSyntax = 1010;
inline constexpr int kCodeUnknownDirective = 1011;
inline constexpr int kCodeMacroDefinition = 1012;
inline constexpr int kCodeMacroRedefined = 1013;
inline constexpr int kCodeMacroArguments = 1014;
inline constexpr int kCodeMacroPaste = 1015;
inline constexpr int kCodeMacroLimit = 1016;
inline constexpr int kCodeConditional = 1020;
inline constexpr int kCodeConditionalDepth = 1021;
inline constexpr int kCodeIfExpression = 1022;
inline constexpr int kCodeDivisionByZero = 1023;
inline constexpr int kCodeIncludeNotFound = 1030;
inline constexpr int kCodeIncludeDepth = 1031;
inline constexpr int kCodeIncludeSyntax = 1032;
inline constexpr int kCodeIncludeUnreadable = 1033;
inline constexpr int kCodeIncludeCase = 1034;  // a warning
inline constexpr int kCodeUserError = 1040;
inline constexpr int kCodeUserWarning = 1041;
inline constexpr int kCodeLineDirective = 1042;
inline constexpr int kCodePragma = 1043;
inline constexpr int kCodeUnknownArgument = 1050;
inline constexpr int kCodeTokenTooLong = 1060;
inline constexpr int kCodeTooManyTokens = 1061;

// Parser: 1100-1199.
inline constexpr int kCodeSyntaxError = 1101;
inline constexpr int kCodeExpectedClosing = 1102;
inline constexpr int kCodeNestingTooDeep = 1103;
inline constexpr int kCodeBadArraySize = 1104;
inline constexpr int kCodeStructRedefined = 1105;
inline constexpr int kCodeBadLiteral = 1106;
inline constexpr int kCodeStructRepeated = 1107;  // a warning
inline constexpr int kCodeGlslTypeName = 1140;  // a warning
inline constexpr int kCodeRecursiveStruct = 1150;
inline constexpr int kCodeTooManyNodes = 1160;

// Type checker: 1200-1399.
inline constexpr int kCodeUndeclaredName = 1201;
inline constexpr int kCodeRedefinition = 1202;
inline constexpr int kCodeCannotConvert = 1203;
inline constexpr int kCodeImplicitTruncation = 1204;  // a warning
inline constexpr int kCodeNoMatchingOverload = 1205;
inline constexpr int kCodeAmbiguousCall = 1206;
inline constexpr int kCodeUnknownFunction = 1207;
inline constexpr int kCodeNotAssignable = 1208;
inline constexpr int kCodeBadSwizzle = 1209;
inline constexpr int kCodeNoSuchMember = 1210;
inline constexpr int kCodeBadIndex = 1211;
inline constexpr int kCodeBadOperands = 1212;
inline constexpr int kCodeBadCondition = 1213;
inline constexpr int kCodeBadReturn = 1214;
inline constexpr int kCodeJumpOutsideLoop = 1215;
inline constexpr int kCodeBadConstructor = 1216;
inline constexpr int kCodeEntryNotFound = 1217;
inline constexpr int kCodeBadCast = 1218;
inline constexpr int kCodeRecursion = 1219;
inline constexpr int kCodeOutArgument = 1220;
inline constexpr int kCodeBadInitializer = 1221;
inline constexpr int kCodeFunctionNotDefined = 1222;
inline constexpr int kCodeStageMismatch = 1223;
inline constexpr int kCodeMissingReturn = 1224;  // a warning
inline constexpr int kCodeTooManyParameters = 1225;
inline constexpr int kCodeTooManyOverloads = 1226;
inline constexpr int kCodeEntryNeedsProfile = 1227;
inline constexpr int kCodeImplicitReshape = 1228;  // a warning
inline constexpr int kCodeGlslSpelling = 1240;  // a warning
inline constexpr int kCodeConstantArithmetic = 1260;  // a warning
inline constexpr int kCodeLoopIterations = 1261;
inline constexpr int kCodeLoopCounterRange = 1262;
inline constexpr int kCodeProgramTooLarge = 1263;

// Compile driver: 1400-1499.
inline constexpr int kCodeUnknownProfile = 1401;
inline constexpr int kCodeOutOfMemory = 1402;

// Code generation: 1500-1599, listed with the generator (glsl_context.h).

}  // namespace cgc
