/*
 * Turns VBScript source into a Module tree by recursive descent over a token list that is complete
 * before parsing starts. One cursor, pos_, moves through the tokens: statement and declaration
 * methods consume what they recognise and return owned nodes, while expressions climb the
 * precedence levels of kBinaryOps down to primary() and postfix(). Blocks share blockUntil(),
 * which stops in front of a terminator so that the statement that opened the block can check and
 * consume it. Nesting counters and the current procedure kind sit beside the cursor so that Exit
 * can be checked during the parse. The first error throws a ScriptError and abandons the parse.
 */
#include "vbscript/Parser.h"

#include <initializer_list>

#include "vbscript/Errors.h"
#include "vbscript/Lexer.h"

namespace kestrune::vbscript {

namespace {

// Binary operators from the loosest to the tightest binding; Not sits between And and the
// comparisons, unary minus binds tighter than ^ (so -2^2 is 4).
struct BinaryLevel {
    // A higher number binds tighter, and operators with the same number group from the left.
    // binary() compares only these numbers, so the order of the table rows does not affect
    // grouping.
    int precedence;
    Tok token;
    Op op;
};
// ^ has no row because power() handles it below these levels, and Plus and Minus here are the
// two-operand forms only. In `10 Mod 3 * 2` the * (12) binds before Mod (10), giving 10 Mod 6 = 4.
// In `"a" & 1 + 2` the + (9) binds before & (8), so the sum is formed before the concatenation.
constexpr BinaryLevel kBinaryOps[] = {
    {1, Tok::KwImp, Op::Imp},
    {2, Tok::KwEqv, Op::Eqv},
    {3, Tok::KwXor, Op::Xor},
    {4, Tok::KwOr, Op::Or},
    {5, Tok::KwAnd, Op::And},
    {7, Tok::Eq, Op::Eq},
    {7, Tok::Ne, Op::Ne},
    {7, Tok::Lt, Op::Lt},
    {7, Tok::Gt, Op::Gt},
    {7, Tok::Le, Op::Le},
    {7, Tok::Ge, Op::Ge},
    {7, Tok::KwIs, Op::Is},
    {8, Tok::Amp, Op::Concat},
    {9, Tok::Plus, Op::Add},
    {9, Tok::Minus, Op::Sub},
    {10, Tok::KwMod, Op::Mod},
    {11, Tok::Backslash, Op::IntDiv},
    {12, Tok::Star, Op::Mul},
    {12, Tok::Slash, Op::Div},
};
// Fills the gap between And (5) and the comparisons (7). unaryNot() parses its operand from one
// level above this, so renumbering the table means moving this value with it.
constexpr int kNotPrecedence = 6;

// Null means the token is not a binary operator, which is how binary() knows that an expression
// has ended. assignOrCall() uses the same lookup to see whether an expression goes on after a
// closing parenthesis. The pointer refers to the static table, so it stays valid after the call.
const BinaryLevel* binaryOp(Tok t) {
    for (const BinaryLevel& b : kBinaryOps) {
        if (b.token == t)
            return &b;
    }
    return nullptr;
}

// One instance parses one text: the cursor and counters are not reset, so call either module() or
// expressionOnly(), once. Only a view of the source is kept, so the text must outlive the parser.
// The token list must not be empty and must finish with Tok::End, because the loops stop at that
// token and the cursor never moves beyond the last element.
class Parser {
public:
    Parser(std::u16string_view source, std::vector<Token> tokens)
        : source_(source), toks_(std::move(tokens)) {}

    // module -> { statement | procedure | class } End
    std::unique_ptr<Module> module() {
        auto m = std::make_unique<Module>();
        // statement() needs this pointer when a Sub, Function or Class turns up inside a nested
        // top-level block. It does not own the module and must be set before any statement is
        // parsed.
        module_ = m.get();
        m->source = std::u16string(source_);
        skipSeparators();
        // Option Explicit is accepted only here, with nothing but separators before it. A later
        // Option reaches statement(), which raises kMustBeFirstStatement.
        if (at(Tok::KwOption)) {
            advance();
            expectWord(u"explicit", errors::kSyntaxError);
            m->optionExplicit = true;
            endOfStatement();
            skipSeparators();
        }
        while (!at(Tok::End)) {
            // Declarations are tried first. A false result leaves the cursor where it was, so
            // statementInto() starts from the same token.
            if (!topLevelDeclaration(m.get())) {
                statementInto(m->body, Context::TopLevel);
            }
            skipSeparators();
        }
        return m;
    }

    // expressionModule -> expr End
    std::unique_ptr<Module> expressionOnly() {
        auto m = std::make_unique<Module>();
        module_ = m.get();
        m->source = std::u16string(source_);
        // Only newlines are skipped around the expression. A colon is not, so `1 : 2` fails at the
        // colon with kExpectedEndOfStatement.
        while (at(Tok::Newline))
            advance();
        m->expression = expression();
        while (at(Tok::Newline))
            advance();
        if (!at(Tok::End))
            fail(errors::kExpectedEndOfStatement);
        return m;
    }

private:
    // Passed down unchanged through nested blocks, so a statement deep inside an If still knows
    // whether it belongs to a procedure. TopLevel is what permits Public, Private and nested
    // declarations in statement().
    enum class Context { TopLevel, Procedure, Class };

    // -- token helpers ---------------------------------------------------------------------
    const Token& cur() const { return toks_[pos_]; }
    // A look beyond the end yields the last token, so callers can test peekTok(1) without a bounds
    // check.
    const Token& peekTok(std::size_t k) const {
        return toks_[std::min(pos_ + k, toks_.size() - 1)];
    }
    bool at(Tok t) const { return cur().kind == t; }
    // Words such as get, default, step and error arrive as identifiers, so they are matched by
    // text here and remain usable as names where the grammar does not look for them. The argument
    // must already be in lower case.
    bool atWord(std::u16string_view lower) const {
        return cur().kind == Tok::Ident && cur().lower == lower;
    }
    // Stays on the last token once it is reached, which keeps cur() valid however often this is
    // called.
    void advance() {
        if (pos_ + 1 < toks_.size())
            ++pos_;
    }
    bool accept(Tok t) {
        if (!at(t))
            return false;
        advance();
        return true;
    }
    void expect(Tok t, std::int32_t error) {
        if (!accept(t))
            fail(error);
    }
    void expectWord(std::u16string_view lower, std::int32_t error) {
        if (!atWord(lower))
            fail(error);
        advance();
    }
    // Reports at the current token. Some callers therefore advance first on purpose, to make the
    // error point at the word after the one they recognised.
    [[noreturn]] void fail(std::int32_t number) { failAt(number, cur()); }
    [[noreturn]] void failAt(std::int32_t number, const Token& t) {
        ScriptError e(number, {}, std::u16string(kCompileErrorSource));
        e.line = t.line;
        e.column = t.column;
        e.sourceLine = sourceLineText(source_, t.line);
        throw e;
    }
    // A statement may run straight into the End that closes its block ("x = 1 End If").
    static bool isStatementEnd(Tok t) {
        // Else counts as an end because a one-line If may continue with it straight after a
        // statement, as in `If c Then x = 1 Else x = 2`.
        return t == Tok::Newline || t == Tok::Colon || t == Tok::End || t == Tok::KwElse ||
               t == Tok::KwEnd;
    }
    bool atEndOfStatement() const { return isStatementEnd(cur().kind); }
    // Consumes one separator, but leaves Tok::End and the keyword End in place for the enclosing
    // block to see. Else is not accepted here although isStatementEnd() includes it: a statement
    // that may stand before a one-line Else first checks atEndOfStatement() and then skips this
    // call when the cursor is on Else.
    void endOfStatement() {
        if (at(Tok::Newline) || at(Tok::Colon)) {
            advance();
            return;
        }
        if (at(Tok::End) || at(Tok::KwEnd))
            return;
        fail(errors::kExpectedEndOfStatement);
    }
    void skipSeparators() {
        while (at(Tok::Newline) || at(Tok::Colon))
            advance();
    }
    // "Property" is a keyword only where a Property Get/Let/Set may start.
    bool atPropertyAsName() const {
        // `property = 5` is an assignment to a variable, while `Property Get`, `Property Let` and
        // `Property Set` start a declaration. One token of lookahead tells them apart, and Get has
        // to be compared by text because it is an identifier.
        if (!at(Tok::KwProperty))
            return false;
        const Token& next = peekTok(1);
        return !(next.kind == Tok::KwLet || next.kind == Tok::KwSet ||
                 (next.kind == Tok::Ident && next.lower == u"get"));
    }
    std::u16string identifier(std::u16string* lower) {
        // Property is let through as a name as well. The caller may pass null for lower when it
        // needs only the spelling used in the source.
        if (!at(Tok::Ident) && !at(Tok::KwProperty))
            fail(errors::kExpectedIdentifier);
        std::u16string name = cur().text;
        if (lower)
            *lower = cur().lower;
        advance();
        return name;
    }

    // Counts the recursion of blocks and expressions, so that deeply nested source ends in a
    // script error instead of exhausting the native stack. Any new recursive path that bypasses
    // the guarded methods needs its own guard. If the constructor throws, the destructor does not
    // run and depth_ stays raised, which does not matter because the error ends the parse.
    struct DepthGuard {
        explicit DepthGuard(Parser& p) : parser(p) {
            if (++parser.depth_ > kMaxParseDepth)
                parser.fail(errors::kOutOfStack);
        }
        ~DepthGuard() { --parser.depth_; }
        Parser& parser;
    };

    // The parameter hides the member function at() inside this body; it is the token whose
    // position the node reports.
    ExprPtr node(ExprKind kind, const Token& at) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->line = at.line;
        e->column = at.column;
        return e;
    }

    // -- declarations ----------------------------------------------------------------------
    // topLevelDeclaration -> [Public|Private] (Sub|Function|Class|Const|name list) ...
    bool topLevelDeclaration(Module* m) {
        if (at(Tok::KwClass)) {
            m->classes.push_back(classDeclaration());
            return true;
        }
        if (at(Tok::KwSub) || at(Tok::KwFunction)) {
            m->procedures.push_back(procedure(nullptr, true, false));
            return true;
        }
        if (at(Tok::KwPublic) || at(Tok::KwPrivate)) {
            const bool isPublic = at(Tok::KwPublic);
            // Looks beyond Public or Private before consuming it. For `Public x` or `Public Const
            // c = 1` nothing is consumed and the result is false, so statement() still sees the
            // access word and handles the rest.
            const Tok next = peekTok(1).kind;
            if (next == Tok::KwSub || next == Tok::KwFunction) {
                advance();
                m->procedures.push_back(procedure(nullptr, isPublic, false));
                return true;
            }
            if (next == Tok::Ident && peekTok(1).lower == u"default") {
                // Moves onto the offending word so that the error is reported there and not at the
                // access keyword.
                advance();
                fail(errors::kMustBeDefinedInsideClass);
            }
            if (next == Tok::KwProperty) {
                advance();
                fail(errors::kMustBeDefinedInsideClass);
            }
        }
        // A real Property header is an error outside a class, while Property used as a plain name
        // returns false and is parsed as a statement.
        if (at(Tok::KwProperty) && !atPropertyAsName())
            fail(errors::kMustBeDefinedInsideClass);
        return false;
    }

    // classDeclaration -> "Class" name NEWLINE { member } "End" "Class"
    std::unique_ptr<ClassDef> classDeclaration() {
        const Token start = cur();
        advance();
        auto c = std::make_unique<ClassDef>();
        c->name = identifier(&c->lower);
        endOfStatement();
        // Separators are skipped before the End test, so blank lines and an empty class body are
        // accepted. Tok::End is tested explicitly to report the missing End instead of letting
        // classMember() raise a less specific error.
        for (;;) {
            skipSeparators();
            if (at(Tok::KwEnd)) {
                advance();
                expect(Tok::KwClass, errors::kExpectedClass);
                endOfStatement();
                break;
            }
            if (at(Tok::End))
                failAt(errors::kExpectedEnd, cur());
            classMember(*c);
        }
        return c;
    }

    // classMember -> [Public [Default] | Private] (Sub | Function | Property | field list)
    //              | Dim field list
    void classMember(ClassDef& c) {
        // Members are public unless Private is written, so a field declared with Dim is public
        // too.
        bool isPublic = true;
        bool isDefault = false;
        bool hasAccess = false;
        if (at(Tok::KwPublic) || at(Tok::KwPrivate)) {
            isPublic = at(Tok::KwPublic);
            hasAccess = true;
            advance();
            if (atWord(u"default")) {
                if (!isPublic)
                    fail(errors::kDefaultNeedsPublic);
                isDefault = true;
                advance();
            }
        } else if (atWord(u"default")) {
            fail(errors::kDefaultNeedsPublic);
        }
        // Property always starts a declaration here, without the check for its use as a name that
        // statements make. The procedure is handed the class as its owner.
        if (at(Tok::KwSub) || at(Tok::KwFunction) || at(Tok::KwProperty)) {
            auto p = procedure(&c, isPublic, isDefault);
            c.procedures.push_back(std::move(p));
            return;
        }
        // Default has been consumed by now, and only a procedure may carry it, so a field list
        // after it is refused.
        if (isDefault)
            fail(errors::kDefaultNotAllowedHere);
        if (at(Tok::KwDim)) {
            // An access word alone is enough to start a field list; without one, Dim is required.
            // `x` on its own line in a class body is therefore an error.
            advance();
        } else if (!hasAccess) {
            fail(errors::kExpectedStatement);
        }
        if (at(Tok::KwConst))
            fail(errors::kExpectedIdentifier);
        for (;;) {
            Field f;
            f.name = identifier(&f.lower);
            f.isPublic = isPublic;
            if (accept(Tok::LParen)) {
                // `a()` sets hasBounds and leaves bounds empty, while `a(2, 3)` stores two
                // expressions. A plain `a` has hasBounds unset, so the flag is what separates an
                // array without bounds from a scalar.
                f.hasBounds = true;
                if (!at(Tok::RParen)) {
                    do {
                        f.bounds.push_back(expression());
                    } while (accept(Tok::Comma));
                }
                expect(Tok::RParen, errors::kExpectedRParen);
            }
            c.fields.push_back(std::move(f));
            if (!accept(Tok::Comma))
                break;
        }
        endOfStatement();
    }

    // procedure -> ("Sub" | "Function" | "Property" ("Get"|"Let"|"Set")) name [params]
    //              body "End" kind
    std::unique_ptr<Procedure> procedure(ClassDef* owner, bool isPublic, bool isDefault) {
        auto p = std::make_unique<Procedure>();
        p->line = cur().line;
        p->owner = owner;
        p->isPublic = isPublic;
        p->isDefault = isDefault;
        // Taken before the cursor moves, since it is also the keyword that must follow End. For
        // the three Property forms it is KwProperty, so they all close with `End Property`.
        Tok endTok = cur().kind;
        if (at(Tok::KwSub)) {
            p->kind = ProcKind::Sub;
        } else if (at(Tok::KwFunction)) {
            p->kind = ProcKind::Function;
        } else {
            advance();
            if (atWord(u"get")) {
                p->kind = ProcKind::PropertyGet;
            } else if (at(Tok::KwLet)) {
                p->kind = ProcKind::PropertyLet;
            } else if (at(Tok::KwSet)) {
                p->kind = ProcKind::PropertySet;
            } else {
                fail(errors::kExpectedLetSetGet);
            }
            if (isDefault && p->kind != ProcKind::PropertyGet) {
                fail(errors::kDefaultOnPropertyGetOnly);
            }
        }
        // Steps over Sub or Function, or over Get, Let or Set, because the Property branch has
        // already consumed Property itself.
        advance();
        p->name = identifier(&p->lower);
        if (accept(Tok::LParen)) {
            if (!at(Tok::RParen)) {
                do {
                    Param param;
                    if (accept(Tok::KwByVal)) {
                        param.byVal = true;
                    } else {
                        // ByRef is optional and leaves byVal unset, so `Sub S(a)` and `Sub S(ByRef
                        // a)` produce the same parameter.
                        accept(Tok::KwByRef);
                    }
                    param.name = identifier(&param.lower);
                    // `a()` is accepted as a parameter, but the parentheses are not recorded in
                    // the tree.
                    if (accept(Tok::LParen))
                        expect(Tok::RParen, errors::kExpectedRParen);
                    p->params.push_back(std::move(param));
                } while (accept(Tok::Comma));
            }
            expect(Tok::RParen, errors::kExpectedRParen);
        }
        // Let and Set receive the assigned value as a parameter, so an empty list is rejected. A
        // Get may have none.
        if ((p->kind == ProcKind::PropertyLet || p->kind == ProcKind::PropertySet) &&
            p->params.empty()) {
            fail(errors::kPropertyLetSetNeedsArg);
        }
        // The rule applies only to procedures with an owner; a module-level Sub with one of these
        // names may take parameters.
        if (owner && (p->lower == u"class_initialize" || p->lower == u"class_terminate") &&
            !p->params.empty()) {
            fail(errors::kClassInitNoArgs);
        }
        // The body may start on the header's line: "Sub S() x = 2 End Sub".
        accept(Tok::Newline) || accept(Tok::Colon);
        // One flag and one kind are enough, without a stack, because statement() refuses Sub,
        // Function and Class inside a procedure body. exitStatement() reads both.
        inProcedure_ = true;
        procKind_ = p->kind;
        const std::int32_t missingEnd = endTok == Tok::KwSub        ? errors::kExpectedSub
                                        : endTok == Tok::KwFunction ? errors::kExpectedFunction
                                                                    : errors::kExpectedProperty;
        blockUntil(p->body, Context::Procedure, [&] {
            // The matching pair is tested first. An End followed by another procedure keyword then
            // means this procedure was not closed: in a Sub that runs into `End Function`, the
            // error is kExpectedSub, reported at Function. Other uses of End fall through to the
            // statement parser.
            if (at(Tok::KwEnd) && peekTok(1).kind == endTok)
                return true;
            if (at(Tok::KwEnd) &&
                (peekTok(1).kind == Tok::KwSub || peekTok(1).kind == Tok::KwFunction ||
                 peekTok(1).kind == Tok::KwProperty)) {
                advance();
                fail(missingEnd);
            }
            if (at(Tok::End))
                failAt(errors::kExpectedEnd, cur());
            return false;
        });
        // The block stopped in front of its terminator, so both words are still to be consumed.
        advance();  // End
        advance();  // Sub/Function/Property
        inProcedure_ = false;
        endOfStatement();
        return p;
    }

    // -- statements ------------------------------------------------------------------------
    template <class Stop>
    void blockUntil(Block& block, Context ctx, Stop stop) {
        // Parses statements until stop() returns true and leaves the terminator unconsumed. stop()
        // runs after separators are skipped and before the end-of-input test, so it can raise a
        // more specific error itself. A true result does not prove that the right terminator was
        // found: callers whose stop includes endsEnclosing() must check it afterwards.
        DepthGuard guard(*this);
        for (;;) {
            skipSeparators();
            if (stop())
                return;
            if (at(Tok::End))
                failAt(errors::kExpectedEnd, cur());
            statementInto(block, ctx);
        }
    }

    bool atKeywordPair(Tok first, Tok second) const {
        return at(first) && peekTok(1).kind == second;
    }

    // A null statement means that a declaration was stored in the module, so nothing is added to
    // the block.
    void statementInto(Block& block, Context ctx) {
        auto s = statement(ctx);
        if (s)
            block.push_back(std::move(s));
    }

    std::unique_ptr<Stmt> make(StmtKind kind, const Token& at) {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->line = at.line;
        s->column = at.column;
        return s;
    }

    // statement -> one of the statement forms; ends at a separator (consumed) or Else
    std::unique_ptr<Stmt> statement(Context ctx) {
        const Token start = cur();
        switch (cur().kind) {
            case Tok::KwDim:
                advance();
                return dimStatement(start, StmtKind::Dim);
            case Tok::KwReDim:
                return redimStatement();
            case Tok::KwPublic:
            case Tok::KwPrivate:
                // Access words are valid only at module level. Class fields do not come through
                // here, because classMember() parses them.
                if (ctx != Context::TopLevel)
                    fail(errors::kExpectedStatement);
                advance();
                if (at(Tok::KwConst))
                    return constStatement();
                return dimStatement(start, StmtKind::Dim);
            case Tok::KwConst:
                return constStatement();
            case Tok::KwIf:
                return ifStatement(ctx);
            case Tok::KwSelect:
                return selectStatement(ctx);
            case Tok::KwFor:
                return forStatement(ctx);
            case Tok::KwDo:
                return doStatement(ctx);
            case Tok::KwWhile:
                return whileStatement(ctx);
            case Tok::KwWith:
                return withStatement(ctx);
            case Tok::KwExit:
                return exitStatement();
            case Tok::KwErase:
                return eraseStatement();
            case Tok::KwOn:
                return onErrorStatement();
            case Tok::KwSet:
                advance();
                return assignment(start, true);
            case Tok::KwLet:
                advance();
                return assignment(start, false);
            case Tok::KwCall:
                return callStatement();
            case Tok::KwProperty:
                // Used as a name, Property starts an assignment or a call. Otherwise it falls
                // through to the declaration keywords, where topLevelDeclaration() reports that it
                // belongs in a class.
                if (atPropertyAsName())
                    return assignOrCall(start);
                [[fallthrough]];
            case Tok::KwClass:
            case Tok::KwSub:
            case Tok::KwFunction:
                // module() has already tried declarations, so this is reached from a block nested
                // in top-level code, such as a Sub written inside an If. The declaration joins the
                // module's own lists and the block receives no statement for it.
                if (ctx == Context::TopLevel) {
                    topLevelDeclaration(module_);
                    return nullptr;
                }
                fail(errors::kSyntaxError);
            case Tok::KwOption:
                fail(errors::kMustBeFirstStatement);
            case Tok::KwLoop:
                fail(errors::kLoopWithoutDo);
            case Tok::KwNext:
                fail(errors::kUnexpectedNext);
            case Tok::KwWend:
            case Tok::KwEnd:
            case Tok::KwElse:
            case Tok::KwElseIf:
            case Tok::KwCase:
                fail(errors::kExpectedStatement);
            case Tok::Ident:
                if (cur().lower == u"randomize")
                    return randomizeStatement();
                // The lookahead keeps stop usable as a name: `stop = 1` does not match and goes on
                // to assignOrCall().
                if (cur().lower == u"stop" && isStatementEnd(peekTok(1).kind)) {
                    // Stop breaks into a debugger; without one it does nothing.
                    advance();
                    endOfStatement();
                    return make(StmtKind::Nop, start);
                }
                [[fallthrough]];
            case Tok::KwMe:
            case Tok::Dot:
                return assignOrCall(start);
            default:
                fail(errors::kExpectedStatement);
        }
    }

    // dimStatement -> name ["(" [bounds] ")"] { "," ... }
    std::unique_ptr<Stmt> dimStatement(const Token& start, StmtKind kind) {
        auto s = make(kind, start);
        // Dim and ReDim share this loop. `Dim a()` yields hasBounds with an empty bounds list,
        // while ReDim needs at least one bound, so both `ReDim a` and `ReDim a()` are rejected.
        for (;;) {
            DimItem item;
            const Token nameTok = cur();
            item.target = node(ExprKind::Name, nameTok);
            item.target->name = identifier(&item.target->lower);
            if (accept(Tok::LParen)) {
                item.hasBounds = true;
                if (!at(Tok::RParen)) {
                    do {
                        item.bounds.push_back(expression());
                    } while (accept(Tok::Comma));
                }
                expect(Tok::RParen, errors::kExpectedRParen);
            }
            if (kind == StmtKind::ReDim && item.bounds.empty())
                fail(errors::kExpectedLParen);
            s->dims.push_back(std::move(item));
            if (!accept(Tok::Comma))
                break;
        }
        endOfStatement();
        return s;
    }

    // redimStatement -> "ReDim" ["Preserve"] name "(" bounds ")" { "," ... }
    std::unique_ptr<Stmt> redimStatement() {
        const Token start = cur();
        advance();
        bool preserve = false;
        // Preserve applies to the whole statement, so in `ReDim Preserve a(1), b(2)` the single
        // flag covers both arrays.
        if (atWord(u"preserve")) {
            preserve = true;
            advance();
        }
        auto s = dimStatement(start, StmtKind::ReDim);
        s->preserve = preserve;
        return s;
    }

    // constStatement -> "Const" name "=" expr { "," name "=" expr }
    std::unique_ptr<Stmt> constStatement() {
        const Token start = cur();
        expect(Tok::KwConst, errors::kSyntaxError);
        auto s = make(StmtKind::Const, start);
        for (;;) {
            DimItem item;
            item.target = node(ExprKind::Name, cur());
            item.target->name = identifier(&item.target->lower);
            expect(Tok::Eq, errors::kExpectedEqual);
            // The constant's value is stored as the one entry of bounds, and hasBounds is not set.
            // Code that walks dims has to look at the statement kind to know whether bounds holds
            // sizes or a value.
            item.bounds.push_back(constantExpression());
            s->dims.push_back(std::move(item));
            if (!accept(Tok::Comma))
                break;
        }
        endOfStatement();
        return s;
    }

    // constantExpression -> ["-"|"+"] literal | "(" constantExpression ")"
    ExprPtr constantExpression() {
        const Token start = cur();
        // Parses a full expression and then checks its shape, so the error points at the start of
        // the value instead of somewhere inside it. `1 + 2` parses but is refused because its root
        // is a Binary node.
        ExprPtr e = expression();
        if (!isConstant(*e))
            failAt(errors::kExpectedLiteralConstant, start);
        return e;
    }
    static bool isConstant(const Expr& e) {
        // Parentheses add a flag and not a node, so `(5)` is still a Literal here. `-(5)` passes
        // through the Unary case, and signs may be repeated because the check recurses.
        if (e.kind == ExprKind::Literal)
            return true;
        if (e.kind == ExprKind::Unary && (e.op == Op::Neg || e.op == Op::Plus)) {
            return isConstant(*e.left);
        }
        return false;
    }

    // ifStatement -> "If" expr "Then" (NEWLINE block {ElseIf} [Else] "End" "If" | singleLine)
    std::unique_ptr<Stmt> ifStatement(Context ctx) {
        const Token start = cur();
        advance();
        auto s = make(StmtKind::If, start);
        s->conds.push_back(expression());
        expect(Tok::KwThen, errors::kExpectedThen);
        // What follows Then picks the form: a newline starts the block form, and anything else, a
        // colon included, starts the one-line form. End of input takes the block path so that the
        // missing End is reported.
        if (!at(Tok::Newline) && !at(Tok::End))
            return singleLineIf(std::move(s), ctx);
        // blocks runs parallel to conds: entry i is the body of condition i. An Else adds one more
        // block without a condition, so If, ElseIf and Else give two conds and three blocks.
        s->blocks.emplace_back();
        for (;;) {
            blockUntil(s->blocks.back(), ctx, [&] {
                return at(Tok::KwElseIf) || at(Tok::KwElse) ||
                       atKeywordPair(Tok::KwEnd, Tok::KwIf) || endsEnclosing();
            });
            if (accept(Tok::KwElseIf)) {
                s->conds.push_back(expression());
                expect(Tok::KwThen, errors::kExpectedThen);
                s->blocks.emplace_back();
                continue;
            }
            if (accept(Tok::KwElse)) {
                s->blocks.emplace_back();
                // ElseIf and Else do not stop this block, so either of them after Else reaches
                // statement() and is an error.
                blockUntil(s->blocks.back(), ctx,
                           [&] { return atKeywordPair(Tok::KwEnd, Tok::KwIf) || endsEnclosing(); });
            }
            break;
        }
        // The block may have stopped at the End of an enclosing construct, so the terminator is
        // checked before two tokens are consumed.
        if (!atKeywordPair(Tok::KwEnd, Tok::KwIf))
            fail(errors::kExpectedEnd);
        advance();
        advance();
        endOfStatement();
        return s;
    }

    // A block that runs into the end of its procedure or class is missing its own End.
    bool endsEnclosing() const {
        // Select and With count as enclosing constructs too. Stopping here lets the inner
        // statement name what it lacks: a For that runs into `End Sub` reports kExpectedNext
        // instead of a general statement error.
        if (!at(Tok::KwEnd))
            return false;
        const Tok k = peekTok(1).kind;
        return k == Tok::KwSub || k == Tok::KwFunction || k == Tok::KwProperty ||
               k == Tok::KwClass || k == Tok::KwSelect || k == Tok::KwWith;
    }

    // singleLineIf -> statements [Else statements] to the end of the line
    std::unique_ptr<Stmt> singleLineIf(std::unique_ptr<Stmt> s, Context ctx) {
        s->blocks.emplace_back();
        singleLineBlock(s->blocks.back(), ctx);
        // The innermost If takes the Else: in `If a Then If b Then x = 1 Else x = 2`, the nested
        // call reaches this test first.
        if (accept(Tok::KwElse)) {
            s->blocks.emplace_back();
            singleLineBlock(s->blocks.back(), ctx);
        }
        // "If c Then x = 1 End If": an End If on the same line closes the one-line form.
        if (atKeywordPair(Tok::KwEnd, Tok::KwIf)) {
            advance();
            advance();
            endOfStatement();
            return s;
        }
        // Consumes the newline that singleLineBlock() left or put back. With nested one-line Ifs,
        // each outer block steps back over it again, so each level sees the same end of line.
        if (at(Tok::Newline))
            advance();
        return s;
    }

    void singleLineBlock(Block& block, Context ctx) {
        DepthGuard guard(*this);
        for (;;) {
            if (at(Tok::Newline) || at(Tok::End) || at(Tok::KwElse))
                return;
            if (at(Tok::Colon)) {
                advance();
                continue;
            }
            // Only `End If` closes the one-line form, and at least one statement must precede it
            // in this block. The two words are left for singleLineIf() to consume.
            if (at(Tok::KwEnd) && peekTok(1).kind == Tok::KwIf) {
                if (block.empty())
                    fail(errors::kExpectedStatement);
                return;
            }
            statementInto(block, ctx);
            // statement() consumed the separator after it; a newline ends the line's If.
            if (pos_ > 0 && toks_[pos_ - 1].kind == Tok::Newline) {
                // Steps back onto the newline. Without this, the loop would carry on into the next
                // line and make its statements part of this If.
                --pos_;
                return;
            }
        }
    }

    // selectStatement -> "Select" "Case" expr NEWLINE { "Case" exprs block } ["Case" "Else"
    //                    block] "End" "Select"
    std::unique_ptr<Stmt> selectStatement(Context ctx) {
        const Token start = cur();
        advance();
        expect(Tok::KwCase, errors::kExpectedCase);
        auto s = make(StmtKind::Select, start);
        s->value = expression();
        endOfStatement();
        skipSeparators();
        // A Select without Case clauses is accepted and yields an empty list. Text between the
        // header and the first Case fails the End Select test below.
        while (at(Tok::KwCase)) {
            advance();
            if (accept(Tok::KwElse)) {
                s->hasElse = true;
                if (at(Tok::Colon) || at(Tok::Newline))
                    advance();
                blockUntil(s->elseBlock, ctx, [&] {
                    return atKeywordPair(Tok::KwEnd, Tok::KwSelect) || at(Tok::KwCase);
                });
                // Case Else must come last: a Case after it stops the block only to be reported
                // here.
                if (at(Tok::KwCase))
                    fail(errors::kExpectedEnd);
                break;
            }
            CaseClause clause;
            // `Case 1, 2, 3` becomes one clause with three values, kept in source order.
            do {
                clause.values.push_back(expression());
            } while (accept(Tok::Comma));
            // The first statement may follow the values on the same line: "Case 1  x = 2".
            accept(Tok::Colon) || accept(Tok::Newline);
            blockUntil(clause.body, ctx, [&] {
                return at(Tok::KwCase) || atKeywordPair(Tok::KwEnd, Tok::KwSelect) ||
                       endsEnclosing();
            });
            s->cases.push_back(std::move(clause));
        }
        if (!atKeywordPair(Tok::KwEnd, Tok::KwSelect))
            fail(errors::kExpectedEnd);
        advance();
        advance();
        endOfStatement();
        return s;
    }

    // forStatement -> "For" name "=" expr "To" expr ["Step" expr] block "Next" [name]
    //               | "For" "Each" name "In" expr block "Next" [name]
    std::unique_ptr<Stmt> forStatement(Context ctx) {
        const Token start = cur();
        advance();
        std::unique_ptr<Stmt> s;
        if (accept(Tok::KwEach)) {
            s = make(StmtKind::ForEach, start);
            // The loop variable is a bare name; an element or member such as `a(0)` or `o.p` does
            // not parse as one. The position is taken before identifier() moves the cursor.
            s->target = node(ExprKind::Name, cur());
            if (!at(Tok::Ident) && !at(Tok::KwProperty))
                fail(errors::kInvalidForControl);
            s->target->name = identifier(&s->target->lower);
            expect(Tok::KwIn, errors::kExpectedIn);
            s->value = expression();
        } else {
            s = make(StmtKind::For, start);
            s->target = node(ExprKind::Name, cur());
            if (!at(Tok::Ident) && !at(Tok::KwProperty))
                fail(errors::kInvalidForControl);
            s->target->name = identifier(&s->target->lower);
            expect(Tok::Eq, errors::kExpectedEqual);
            s->value = expression();
            expect(Tok::KwTo, errors::kExpectedTo);
            s->limit = expression();
            // Step is matched as an ordinary word. When it is absent, step stays null, and whoever
            // runs the tree has to supply the increment.
            if (atWord(u"step")) {
                advance();
                s->step = expression();
            }
        }
        endOfStatement();
        s->blocks.emplace_back();
        // Raised only around the body, so that Exit For is accepted there. Nested loops add up,
        // and a value above zero means at least one For encloses the statement. For Each counts as
        // well.
        ++forDepth_;
        blockUntil(s->blocks.back(), ctx, [&] { return at(Tok::KwNext) || endsEnclosing(); });
        --forDepth_;
        if (!at(Tok::KwNext))
            fail(errors::kExpectedNext);
        advance();
        // The name after Next is optional and is skipped without being compared with the loop
        // variable.
        if (at(Tok::Ident))
            advance();
        if (!atEndOfStatement())
            fail(errors::kExpectedEndOfStatement);
        if (!at(Tok::KwElse))
            endOfStatement();
        return s;
    }

    // doStatement -> "Do" [("While"|"Until") expr] block "Loop" [("While"|"Until") expr]
    std::unique_ptr<Stmt> doStatement(Context ctx) {
        const Token start = cur();
        advance();
        auto s = make(StmtKind::Do, start);
        // The condition may stand after Do or after Loop. With neither, value stays null and the
        // tree holds a loop without a condition.
        if (at(Tok::KwWhile) || at(Tok::KwUntil)) {
            s->until = at(Tok::KwUntil);
            advance();
            s->value = expression();
        } else if (!atEndOfStatement()) {
            fail(errors::kExpectedWhileUntilOrEnd);
        }
        endOfStatement();
        s->blocks.emplace_back();
        ++doDepth_;
        blockUntil(s->blocks.back(), ctx, [&] { return at(Tok::KwLoop) || endsEnclosing(); });
        --doDepth_;
        if (!at(Tok::KwLoop))
            fail(errors::kExpectedLoop);
        advance();
        if (at(Tok::KwWhile) || at(Tok::KwUntil)) {
            // A condition after Do has already filled value, so a second one after Loop is
            // refused. testAtEnd records the later position, which means the body comes before the
            // first test.
            if (s->value)
                fail(errors::kExpectedEndOfStatement);
            s->until = at(Tok::KwUntil);
            s->testAtEnd = true;
            advance();
            s->value = expression();
        }
        if (!atEndOfStatement())
            fail(errors::kExpectedEndOfStatement);
        if (!at(Tok::KwElse))
            endOfStatement();
        return s;
    }

    // whileStatement -> "While" expr block "Wend"
    std::unique_ptr<Stmt> whileStatement(Context ctx) {
        const Token start = cur();
        advance();
        auto s = make(StmtKind::While, start);
        s->value = expression();
        endOfStatement();
        s->blocks.emplace_back();
        // No depth counter is kept, unlike in For and Do, because exitStatement() has no form that
        // leaves a While loop.
        blockUntil(s->blocks.back(), ctx, [&] { return at(Tok::KwWend) || endsEnclosing(); });
        if (!at(Tok::KwWend))
            fail(errors::kExpectedWend);
        advance();
        if (!atEndOfStatement())
            fail(errors::kExpectedEndOfStatement);
        if (!at(Tok::KwElse))
            endOfStatement();
        return s;
    }

    // withStatement -> "With" expr block "End" "With"
    std::unique_ptr<Stmt> withStatement(Context ctx) {
        const Token start = cur();
        advance();
        auto s = make(StmtKind::With, start);
        s->value = expression();
        endOfStatement();
        s->blocks.emplace_back();
        // Reaching the End of another construct ends the block as well, and the test below turns
        // that into an error about this With.
        blockUntil(s->blocks.back(), ctx, [&] {
            return atKeywordPair(Tok::KwEnd, Tok::KwWith) ||
                   (endsEnclosing() && peekTok(1).kind != Tok::KwWith);
        });
        if (!atKeywordPair(Tok::KwEnd, Tok::KwWith))
            fail(errors::kExpectedEnd);
        advance();
        advance();
        endOfStatement();
        return s;
    }

    // exitStatement -> "Exit" ("Do"|"For"|"Sub"|"Function"|"Property")
    std::unique_ptr<Stmt> exitStatement() {
        const Token start = cur();
        advance();
        auto s = make(StmtKind::Exit, start);
        // Exit names the construct it leaves, which must enclose it.
        switch (cur().kind) {
            case Tok::KwDo:
                s->exit = ExitKind::Do;
                break;
            case Tok::KwFor:
                s->exit = ExitKind::For;
                break;
            case Tok::KwSub:
                s->exit = ExitKind::Sub;
                break;
            case Tok::KwFunction:
                s->exit = ExitKind::Function;
                break;
            case Tok::KwProperty:
                s->exit = ExitKind::Property;
                break;
            default:
                fail(errors::kInvalidExit);
        }
        // inProcedure_ is needed in addition to the kind because procKind_ starts as Sub and keeps
        // its last value after a procedure ends. Without it, Exit Sub in top-level code would
        // pass. Exit Property covers Get, Let and Set, which is why it is tested as neither Sub
        // nor Function.
        const bool enclosed =
            (s->exit == ExitKind::Do && doDepth_ > 0) ||
            (s->exit == ExitKind::For && forDepth_ > 0) ||
            (s->exit == ExitKind::Sub && procKind_ == ProcKind::Sub && inProcedure_) ||
            (s->exit == ExitKind::Function && procKind_ == ProcKind::Function && inProcedure_) ||
            (s->exit == ExitKind::Property && inProcedure_ && procKind_ != ProcKind::Sub &&
             procKind_ != ProcKind::Function);
        // Checked before the cursor moves on, so the error points at the word after Exit.
        if (!enclosed)
            fail(errors::kInvalidExit);
        advance();
        if (!atEndOfStatement())
            fail(errors::kExpectedEndOfStatement);
        if (!at(Tok::KwElse))
            endOfStatement();
        return s;
    }

    // eraseStatement -> "Erase" name { "," name }
    std::unique_ptr<Stmt> eraseStatement() {
        const Token start = cur();
        advance();
        auto s = make(StmtKind::Erase, start);
        do {
            // Reuses DimItem for the name alone. Bounds are not parsed, so `Erase a(1)` fails the
            // end-of-statement test.
            DimItem item;
            item.target = node(ExprKind::Name, cur());
            item.target->name = identifier(&item.target->lower);
            s->dims.push_back(std::move(item));
        } while (accept(Tok::Comma));
        if (!atEndOfStatement())
            fail(errors::kExpectedEndOfStatement);
        if (!at(Tok::KwElse))
            endOfStatement();
        return s;
    }

    // onErrorStatement -> "On" "Error" ("Resume" "Next" | "GoTo" "0")
    std::unique_ptr<Stmt> onErrorStatement() {
        const Token start = cur();
        advance();
        expectWord(u"error", errors::kSyntaxError);
        std::unique_ptr<Stmt> s;
        if (atWord(u"resume")) {
            advance();
            expect(Tok::KwNext, errors::kSyntaxError);
            s = make(StmtKind::OnErrorResumeNext, start);
        } else if (atWord(u"goto")) {
            advance();
            // The target must be an Integer zero: line labels, other numbers and a zero of another
            // type are refused.
            if (!(at(Tok::Number) && cur().value.type() == VarType::Integer &&
                  cur().value.asInteger() == 0)) {
                fail(errors::kSyntaxError);
            }
            advance();
            s = make(StmtKind::OnErrorGoto0, start);
        } else {
            fail(errors::kSyntaxError);
        }
        if (!atEndOfStatement())
            fail(errors::kExpectedEndOfStatement);
        if (!at(Tok::KwElse))
            endOfStatement();
        return s;
    }

    // randomizeStatement -> "Randomize" [expr]
    std::unique_ptr<Stmt> randomizeStatement() {
        const Token start = cur();
        advance();
        auto s = make(StmtKind::Randomize, start);
        // The seed is optional; value stays null when the statement ends right after the word.
        if (!atEndOfStatement())
            s->value = expression();
        if (!atEndOfStatement())
            fail(errors::kExpectedEndOfStatement);
        if (!at(Tok::KwElse))
            endOfStatement();
        return s;
    }

    // callStatement -> "Call" callee ["(" args ")"]
    std::unique_ptr<Stmt> callStatement() {
        const Token start = cur();
        advance();
        auto s = make(StmtKind::Call, start);
        ExprPtr callee;
        if (at(Tok::LParen)) {
            // "Call (((f))) (x)": the parentheses around the name only group it.
            advance();
            callee = expression();
            expect(Tok::RParen, errors::kExpectedRParen);
            callee = postfixTail(std::move(callee), true);
        } else {
            // Spaced parentheses belong to the callee here, so `Call f (x)` and `Call f(x)` give
            // the same tree. assignOrCall() treats them differently.
            callee = postfix(true);
        }
        // `Call f` has no argument list, so the name is wrapped in a Call node without arguments.
        // The target of a Call statement is thus always of kind Call.
        if (callee->kind != ExprKind::Call) {
            ExprPtr call = node(ExprKind::Call, start);
            call->left = std::move(callee);
            callee = std::move(call);
        }
        s->target = std::move(callee);
        if (!atEndOfStatement())
            fail(errors::kExpectedEndOfStatement);
        if (!at(Tok::KwElse))
            endOfStatement();
        return s;
    }

    // assignment -> target "=" expr   (after Set / Let)
    std::unique_ptr<Stmt> assignment(const Token& start, bool isSet) {
        auto s = make(StmtKind::Assign, start);
        s->isSet = isSet;
        // The target is read with postfix() and not expression(), which would take the = as a
        // comparison and swallow the assignment.
        s->target = postfix(true);
        checkAssignable(*s->target);
        expect(Tok::Eq, errors::kExpectedEqual);
        s->value = expression();
        if (!atEndOfStatement())
            fail(errors::kExpectedEndOfStatement);
        if (!at(Tok::KwElse))
            endOfStatement();
        return s;
    }

    // Names, members, With members and indexed forms can be assigned to. Me cannot, and neither
    // can `Me(1)`, though `Me.x(1)` can, because the left side of that Call is a Member.
    void checkAssignable(const Expr& e) {
        if (e.kind == ExprKind::Name || e.kind == ExprKind::Member || e.kind == ExprKind::WithDot ||
            (e.kind == ExprKind::Call && e.left->kind != ExprKind::Me)) {
            return;
        }
        fail(errors::kExpectedStatement);
    }

    // assignOrCall -> target "=" expr | callee [args]
    // A call statement takes its arguments without parentheses; "foo (a)" passes a by value,
    // "foo(a, b)" is error 1044. A spaced "(" after the name may still start an index of an
    // assignment target ("a (1) = 2"), so that case is tried first and undone if no "=" follows.
    std::unique_ptr<Stmt> assignOrCall(const Token& start) {
        const std::size_t headStart = pos_;
        // Spaced parentheses are left alone, so after `foo (a)` the head is just foo and the
        // cursor is on the parenthesis.
        ExprPtr head = postfix(false);
        if (head->kind == ExprKind::Call && head->hasParens && head->left->kind == ExprKind::Name &&
            binaryOp(cur().kind) && !at(Tok::Eq)) {
            // "S(10)+5": the parentheses open the first argument's expression, S (10)+5.
            pos_ = headStart;
            // Parses only the name again. The parenthesis after it has no space before it, so the
            // trial below is skipped and argumentList() reads `(10)+5` as one argument. = is
            // excluded above because `a(1) = 2` has to stay an assignment.
            head = node(ExprKind::Name, cur());
            head->name = identifier(&head->lower);
        }
        if (at(Tok::LParen) && cur().spaceBefore) {
            const std::size_t save = pos_;
            // The trial moves head into the new node, so undoing it takes two steps: reset the
            // cursor and move the callee back out of left. For `foo (a), b` the trial ends at the
            // comma, and both tokens groups are then parsed again as arguments.
            ExprPtr indexed = callSuffix(std::move(head));
            if (at(Tok::Eq)) {
                head = std::move(indexed);
            } else {
                pos_ = save;
                head = std::move(indexed->left);
            }
        }
        if (at(Tok::Eq)) {
            auto s = make(StmtKind::Assign, start);
            checkAssignable(*head);
            advance();
            s->target = std::move(head);
            s->value = expression();
            if (!atEndOfStatement())
                fail(errors::kExpectedEndOfStatement);
            if (!at(Tok::KwElse))
                endOfStatement();
            return s;
        }
        auto s = make(StmtKind::Call, start);
        ExprPtr call;
        // Only a call that ends the statement qualifies. An empty list, as in `foo()`, is used as
        // it stands.
        if (head->kind == ExprKind::Call && head->hasParens && atEndOfStatement()) {
            // "foo(a)" as a statement: the parentheses belong to the one argument.
            if (head->args.size() > 1)
                failAt(errors::kCannotUseParensCallingSub, start);
            call = std::move(head);
            if (call->args.size() == 1 && call->args[0])
                call->args[0]->parenthesized = true;
        } else {
            call = node(ExprKind::Call, start);
            call->left = std::move(head);
            // The list is parsed only when something follows the name. At the end of a statement
            // argumentList() would add a null entry, turning `foo` into a call with one omitted
            // argument.
            if (!atEndOfStatement())
                argumentList(call->args, false);
        }
        s->target = std::move(call);
        if (!atEndOfStatement())
            fail(errors::kExpectedEndOfStatement);
        if (!at(Tok::KwElse))
            endOfStatement();
        return s;
    }

    // arguments -> [expr] { "," [expr] }   (omitted arguments are nullptr)
    void argumentList(std::vector<ExprPtr>& args, bool inParens) {
        // Callers handle the empty list, so a terminator met here follows a comma and stands for
        // one more omitted argument. `(a,,b)` gives a, null, b; `(a,)` gives a, null; `(,)` gives
        // null, null. Code that reads args must expect null entries.
        for (;;) {
            if (at(Tok::Comma)) {
                args.push_back(nullptr);
                advance();
                continue;
            }
            if (inParens && at(Tok::RParen)) {
                if (!args.empty())
                    args.push_back(nullptr);
                return;
            }
            if (!inParens && atEndOfStatement()) {
                args.push_back(nullptr);
                return;
            }
            args.push_back(expression());
            if (!accept(Tok::Comma))
                return;
        }
    }

    // -- expressions -----------------------------------------------------------------------
    // expr -> binary(1)
    ExprPtr expression() {
        DepthGuard guard(*this);
        return binary(1);
    }

    // binary(p) -> unary { op(>= p) binary(op + 1) }   (left associative)
    ExprPtr binary(int minPrec) {
        // In `10 - 4 - 3` the right side is parsed at level 10, so it takes just the 4 and stops
        // at the second minus (9). The loop then builds (10 - 4) - 3 = 3. In `2 + 3 * 4` the right
        // side does take the *, because 12 is at least 10.
        ExprPtr left = unaryNot(minPrec);
        for (;;) {
            const BinaryLevel* b = binaryOp(cur().kind);
            if (!b || b->precedence < minPrec)
                return left;
            const Token opTok = cur();
            advance();
            ExprPtr right = binary(b->precedence + 1);
            ExprPtr e = node(ExprKind::Binary, opTok);
            e->op = b->op;
            e->left = std::move(left);
            e->right = std::move(right);
            left = std::move(e);
        }
    }

    // unaryNot -> "Not" binary(comparison) | signed
    // Not takes a whole comparison as its operand: "Not a = b" is "Not (a = b)".
    ExprPtr unaryNot(int /*minPrec*/) {
        if (at(Tok::KwNot)) {
            // A chain such as `Not Not a` recurses through binary() without passing expression(),
            // so it needs its own guard. The operand starts at level 7, which leaves And and the
            // looser operators outside the Not.
            DepthGuard guard(*this);
            const Token t = cur();
            advance();
            ExprPtr e = node(ExprKind::Unary, t);
            e->op = Op::Not;
            e->left = binary(kNotPrecedence + 1);
            return e;
        }
        return signed_();
    }

    // signed -> power over a signed operand
    ExprPtr signed_() { return power(signedOperand()); }

    // signedOperand -> ("-"|"+") signedOperand | primary
    ExprPtr signedOperand() {
        if (at(Tok::Minus) || at(Tok::Plus)) {
            // Guarded because a run of signs such as `- - -x` recurses directly into this method.
            DepthGuard guard(*this);
            const Token t = cur();
            advance();
            ExprPtr e = node(ExprKind::Unary, t);
            e->op = t.kind == Tok::Minus ? Op::Neg : Op::Plus;
            e->left = signedOperand();
            return e;
        }
        return primary();
    }

    // power -> operand { "^" ["-"] primary }. The sign binds tighter than "^": -3^2 is 9, and
    // -32768 is the negated Long 32768.
    ExprPtr power(ExprPtr left) {
        // The loop groups from the left: `2^3^2` is (2^3)^2 = 64. An exponent may carry one sign,
        // which applies to its primary only, so `2^-1^2` is (2^-1)^2 = 0.25.
        while (at(Tok::Caret)) {
            const Token t = cur();
            advance();
            ExprPtr right;
            if (at(Tok::Minus) || at(Tok::Plus)) {
                DepthGuard guard(*this);
                const Token s = cur();
                advance();
                right = node(ExprKind::Unary, s);
                right->op = s.kind == Tok::Minus ? Op::Neg : Op::Plus;
                right->left = primary();
            } else {
                right = primary();
            }
            ExprPtr e = node(ExprKind::Binary, t);
            e->op = Op::Pow;
            e->left = std::move(left);
            e->right = std::move(right);
            left = std::move(e);
        }
        return left;
    }

    // primary -> literal | "(" expr ")" | "New" name | postfix
    ExprPtr primary() {
        const Token t = cur();
        switch (t.kind) {
            case Tok::Number:
            case Tok::Date: {
                advance();
                ExprPtr e = node(ExprKind::Literal, t);
                e->value = t.value;
                return e;
            }
            case Tok::String: {
                advance();
                ExprPtr e = node(ExprKind::Literal, t);
                e->value = Variant(t.text);
                return e;
            }
            case Tok::KwTrue:
            case Tok::KwFalse: {
                advance();
                ExprPtr e = node(ExprKind::Literal, t);
                e->value = Variant(t.kind == Tok::KwTrue);
                return e;
            }
            case Tok::KwEmpty: {
                advance();
                return node(ExprKind::Literal, t);
            }
            case Tok::KwNull: {
                advance();
                ExprPtr e = node(ExprKind::Literal, t);
                e->value = Variant::null();
                return e;
            }
            case Tok::KwNothing: {
                advance();
                ExprPtr e = node(ExprKind::Literal, t);
                e->value = Variant::nothing();
                return e;
            }
            case Tok::LParen: {
                // A parenthesized value may be indexed or have a member: ((x))(0), (New C).p.
                advance();
                ExprPtr e = expression();
                expect(Tok::RParen, errors::kExpectedRParen);
                // The flag is set before the tail is parsed, so in `(x)(0)` it marks x and not the
                // Call built around it.
                e->parenthesized = true;
                DepthGuard guard(*this);
                return postfixTail(std::move(e), false);
            }
            case Tok::KwNew: {
                advance();
                ExprPtr e = node(ExprKind::New, t);
                // Takes a bare class name and no tail, so a member of a new object needs the
                // parentheses shown above: `(New C).p`.
                e->name = identifier(&e->lower);
                return e;
            }
            case Tok::KwProperty:
            case Tok::Ident:
            case Tok::KwMe:
            case Tok::Dot:
                return postfix(true);
            default:
                fail(errors::kExpectedExpression);
        }
    }

    // postfix -> (name | "Me" | "." name) { "." name | "(" args ")" }
    // With allowSpacedParens false, a "(" after whitespace is left for the caller (statement
    // calls take unparenthesized arguments).
    ExprPtr postfix(bool allowSpacedParens) {
        // A leading dot builds a WithDot node, which records only the member name; the object
        // comes from the enclosing With when the tree is used. No check is made here that there is
        // one.
        DepthGuard guard(*this);
        const Token t = cur();
        ExprPtr e;
        if (at(Tok::KwMe)) {
            advance();
            e = node(ExprKind::Me, t);
        } else if (at(Tok::Dot)) {
            advance();
            e = node(ExprKind::WithDot, t);
            e->name = memberName(&e->lower);
        } else {
            e = node(ExprKind::Name, t);
            e->name = identifier(&e->lower);
        }
        return postfixTail(std::move(e), allowSpacedParens);
    }

    ExprPtr postfixTail(ExprPtr e, bool allowSpacedParens) {
        for (;;) {
            // The space decides what a dot means. `a.b` is a member of a, while in `foo .b` the
            // dot starts a new operand, so foo is called with the With member b as its argument.
            if (at(Tok::Dot) && !cur().spaceBefore) {
                const Token d = cur();
                advance();
                ExprPtr m = node(ExprKind::Member, d);
                m->name = memberName(&m->lower);
                m->left = std::move(e);
                e = std::move(m);
            } else if (at(Tok::LParen) && (allowSpacedParens || !cur().spaceBefore)) {
                e = callSuffix(std::move(e));
            } else {
                return e;
            }
        }
    }

    ExprPtr callSuffix(ExprPtr callee) {
        const Token p = cur();
        expect(Tok::LParen, errors::kExpectedLParen);
        ExprPtr c = node(ExprKind::Call, p);
        // The call takes the position of its callee and not of the parenthesis, so errors in
        // `foo(1)` point at foo.
        c->line = callee->line;
        c->column = callee->column;
        c->hasParens = true;
        c->left = std::move(callee);
        if (!at(Tok::RParen))
            argumentList(c->args, true);
        expect(Tok::RParen, errors::kExpectedRParen);
        return c;
    }

    std::u16string memberName(std::u16string* lower) {
        // Narrower than identifier(), which would also take the Property keyword token.
        if (!at(Tok::Ident))
            fail(errors::kExpectedIdentifier);
        return identifier(lower);
    }

    // A view into the caller's text, used for the module's copy and for the source line in errors.
    std::u16string_view source_;
    std::vector<Token> toks_;
    std::size_t pos_ = 0;
    // depth_ limits recursion through DepthGuard, while the two loop counters only answer whether
    // Exit Do or Exit For has a loop to leave.
    int depth_ = 0;
    int doDepth_ = 0;
    int forDepth_ = 0;
    bool inProcedure_ = false;
    ProcKind procKind_ = ProcKind::Sub;
    Module* module_ = nullptr;
};

}  // namespace

// The whole text is tokenized before parsing begins. The parser is a temporary that ends with this
// statement, and the returned module holds its own copy of the source.
std::unique_ptr<Module> parseModule(std::u16string_view source) {
    return Parser(source, tokenize(source)).module();
}

// The result is a Module as well, with only source and expression filled in and no statements in
// its body.
std::unique_ptr<Module> parseExpression(std::u16string_view source) {
    return Parser(source, tokenize(source)).expressionOnly();
}

}  // namespace kestrune::vbscript
