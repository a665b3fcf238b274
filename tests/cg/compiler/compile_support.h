// Helpers of the compiler's unit tests: run the front end on a small program and look at
// its listing or at the checked form of one expression.
#pragma once

#include <string>

#include "compiler/ast.h"
#include "compiler/ast_dump.h"
#include "compiler/ast_frontend.h"

namespace cgtest {

inline cgc::FrontEndResult Front(const std::string& source, const std::string& entry = "main",
                                 cgc::Stage stage = cgc::Stage::Fragment) {
    cgc::CompileOptions options;
    options.stage = stage;
    options.entry = entry;
    return cgc::RunFrontEnd(source, options);
}

inline std::string Listing(const std::string& source, const std::string& entry = "main") {
    return cgc::RenderListing(Front(source, entry).diagnostics);
}

// The last statement of the entry's body: an expression statement or a declaration.
inline const cgc::Expr* LastExpression(const cgc::Program& program) {
    if (!program.entry || !program.entry->body || program.entry->body->statements.empty()) return nullptr;
    const cgc::Stmt* last = program.entry->body->statements.back();
    if (last->kind == cgc::StmtKind::Expr) return last->expr;
    if (last->kind == cgc::StmtKind::Decl && !last->decls.empty()) return last->decls.back()->init;
    return nullptr;
}

// Compiles "DECLS void main() { STATEMENT; }" and returns the checked statement as a dump
// followed by the listing (empty when clean), so one string shows type and diagnostics.
inline std::string Checked(const std::string& decls, const std::string& statement) {
    cgc::FrontEndResult result = Front(decls + "\nvoid main() {\n" + statement + ";\n}\n");
    std::string text = result.ok ? cgc::DumpExpr(LastExpression(*result.program)) : "";
    std::string listing = cgc::RenderListing(result.diagnostics);
    if (!listing.empty()) text += (text.empty() ? "" : " ") + listing.substr(0, listing.size() - 1);
    return text;
}

}  // namespace cgtest
