#pragma once
// The syntax tree the parser builds and the interpreter runs. The compiler pass (Compiler.h)
// resolves names in place: a procedure's locals become slot numbers, class members become
// member indexes, so nothing is looked up by name while a loop runs.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vbscript/Builtins.h"
#include "vbscript/Variant.h"

namespace kestrune::vbscript {

struct Global;
struct ClassDef;
struct Procedure;

enum class Op : std::uint8_t {
    None,
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    Pow,
    Concat,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Is,
    And,
    Or,
    Xor,
    Eqv,
    Imp,
    Neg,
    Plus,
    Not,
};

enum class ExprKind : std::uint8_t {
    Literal,  // value
    Name,     // name; bound by the compiler or on first use
    Member,   // object.name (object = left)
    WithDot,  // .name inside With
    Call,     // left(args): array index, call, default member
    Me,
    New,     // New name
    Unary,   // op left
    Binary,  // left op right
};

// How a Name resolved. Local and Field are fixed by the compiler; the others are found on
// first use and cached.
enum class BindKind : std::uint8_t {
    Unbound,
    Local,         // slot in the frame
    Field,         // index into Me's fields
    ClassMember,   // a procedure of Me's class (index into its member table)
    Global,        // a global variable, constant, procedure or named object
    Builtin,       // a library function
    Constant,      // a library constant
    Special,       // Eval, Execute, ExecuteGlobal, GetRef
    ObjectMember,  // member of a named object added with its members merged
};

struct Expr {
    ExprKind kind = ExprKind::Literal;
    Op op = Op::None;
    bool parenthesized = false;  // written in parentheses: passed by value
    bool hasParens = false;      // Call: argument list in parentheses
    int line = 0;
    int column = 0;
    Variant value;
    std::u16string name;   // as written
    std::u16string lower;  // lower-cased
    std::unique_ptr<Expr> left;
    std::unique_ptr<Expr> right;
    std::vector<std::unique_ptr<Expr>> args;  // nullptr entries are omitted arguments

    // Resolution.
    BindKind bind = BindKind::Unbound;
    std::int32_t slot = -1;  // Local slot, Field/ClassMember index, Special id
    Global* global = nullptr;
    const BuiltinFunction* builtin = nullptr;
    // Whether this is arithmetic or a comparison over literals, locals and one-dimensional
    // elements of local arrays, which the evaluator computes without Variants: -1 not yet
    // known (a name is still unbound), 0 no, 1 yes, 2 yes and both operands are leaves.
    std::int8_t plain = -1;
    // Call: whether every argument is plain and passed by value (-1 not yet known).
    std::int8_t plainArgs = -1;
    // Member call sites remember the id they found for the last object they saw.
    Dispatch* cachedObject = nullptr;
    std::int32_t cachedId = -1;
};
using ExprPtr = std::unique_ptr<Expr>;

enum class StmtKind : std::uint8_t {
    Assign,   // target = value (isSet for Set)
    Call,     // target is the call expression
    If,       // conds[i] -> blocks[i]; blocks.back() is Else when blocks > conds
    Select,   // value; cases; elseBlock
    For,      // target = value To limit [Step step]
    ForEach,  // target In value
    Do,       // cond (may be null), testAtEnd, until
    While,
    Exit,
    Dim,  // dims: one declaration per item
    ReDim,
    Erase,
    Const,
    OnErrorResumeNext,
    OnErrorGoto0,
    With,
    Randomize,
    Nop,
};

enum class ExitKind : std::uint8_t { None, Do, For, Sub, Function, Property };

struct Stmt;
using Block = std::vector<std::unique_ptr<Stmt>>;

struct DimItem {
    ExprPtr target;               // the variable (a Name)
    std::vector<ExprPtr> bounds;  // upper bounds; empty with hasBounds: "a()"
    bool hasBounds = false;
};

struct CaseClause {
    std::vector<ExprPtr> values;
    Block body;
};

struct Stmt {
    StmtKind kind = StmtKind::Nop;
    int line = 0;
    int column = 0;
    bool isSet = false;
    bool testAtEnd = false;
    bool until = false;
    bool preserve = false;
    ExitKind exit = ExitKind::None;
    ExprPtr target;
    ExprPtr value;
    ExprPtr limit;
    ExprPtr step;
    std::vector<ExprPtr> conds;
    std::vector<Block> blocks;
    std::vector<CaseClause> cases;
    Block elseBlock;
    bool hasElse = false;
    std::vector<DimItem> dims;
};

enum class ProcKind : std::uint8_t { Sub, Function, PropertyGet, PropertyLet, PropertySet };

struct Param {
    std::u16string name;
    std::u16string lower;
    bool byVal = false;
};

struct Procedure {
    ProcKind kind = ProcKind::Sub;
    std::u16string name;
    std::u16string lower;
    std::vector<Param> params;
    Block body;
    bool isPublic = true;
    bool isDefault = false;
    int line = 0;
    ClassDef* owner = nullptr;
    bool optionExplicit = false;  // of the module that declared it
    // Compiler results: slots 0..params-1 are the parameters; resultSlot holds the return
    // value of a Function or Property Get; the rest are Dim'd and implicit locals.
    int slotCount = 0;
    int resultSlot = -1;
    std::vector<std::u16string> slotNames;  // lower-cased, for Execute/Eval in this scope
    std::vector<bool> implicitSlot;         // undeclared names: a global of that name wins
    std::vector<int> reDimSlots;            // undeclared names a ReDim declares
};

struct Field {
    std::u16string name;
    std::u16string lower;
    bool isPublic = true;
    std::vector<ExprPtr> bounds;
    bool hasBounds = false;
};

// A class member as scripts reach it by name: a field, or up to four procedures.
struct ClassMember {
    std::u16string name;
    std::u16string lower;
    int field = -1;
    Procedure* method = nullptr;  // Sub or Function
    Procedure* get = nullptr;
    Procedure* let = nullptr;
    Procedure* set = nullptr;
    bool isPublic = true;
};

struct ClassDef {
    std::u16string name;
    std::u16string lower;
    std::vector<Field> fields;
    std::vector<std::unique_ptr<Procedure>> procedures;
    std::vector<ClassMember> members;
    int defaultMember = -1;
    Procedure* initialize = nullptr;
    Procedure* terminate = nullptr;

    int findMember(std::u16string_view lowerName) const {
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (members[i].lower == lowerName)
                return static_cast<int>(i);
        }
        return -1;
    }
};

// One piece of compiled code: a module added with addCode, a statement, an expression.
struct Module {
    std::u16string source;
    Block body;
    std::vector<std::unique_ptr<Procedure>> procedures;
    std::vector<std::unique_ptr<ClassDef>> classes;
    bool optionExplicit = false;
    ExprPtr expression;  // for Eval
};

}  // namespace kestrune::vbscript
