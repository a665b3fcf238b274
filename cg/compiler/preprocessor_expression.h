// The arithmetic of #if and #elif: C's integer constant expressions over 64-bit signed
// and unsigned values, after macro expansion. Names left over are 0, as in C; `defined`
// asks the caller. Pure: no state, any tokens in, a value or one error out.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "token.h"

namespace cgc {

struct IfExpressionResult {
    bool ok = false;
    bool value = false;
    int code = 0;         // when !ok: the diagnostic code
    std::string message;  // when !ok
    Token at;             // when !ok: where the error is
};

// `directive` is the #if or #elif name token, for errors with nothing better to point at.
IfExpressionResult EvaluateIfExpression(const std::vector<Token>& tokens, const Token& directive,
                                        const std::function<bool(std::string_view)>& isDefined);

}  // namespace cgc
