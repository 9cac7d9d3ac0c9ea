// The compiler pass: resolves the names of a parsed module in place. Inside a procedure every
// parameter, Dim'd name and undeclared name gets a slot in the frame; inside a class, fields
// and members get their indexes. Whatever is left (globals, built-ins, named objects) is bound
// on first use and cached in the node.

#include <unordered_map>

#include "vbscript/Errors.h"
#include "vbscript/Interpreter.h"
#include "vbscript/Lexer.h"

namespace kestrune::vbscript {

namespace {

class Resolver {
public:
    Resolver(Procedure* proc, ClassDef* cls, bool snippet)
        : proc_(proc), cls_(cls), snippet_(snippet) {
        if (proc_ && snippet_) {
            // Eval and Execute inside a procedure see its locals by their slots.
            for (std::size_t i = 0; i < proc_->slotNames.size(); ++i) {
                if (static_cast<int>(i) == proc_->resultSlot)
                    continue;
                locals_.emplace(proc_->slotNames[i], static_cast<int>(i));
            }
        }
    }

    void procedure(Procedure& p) {
        for (const Param& param : p.params)
            addSlot(param.lower);
        if (p.kind == ProcKind::Function || p.kind == ProcKind::PropertyGet) {
            p.resultSlot = static_cast<int>(p.slotNames.size());
            p.slotNames.push_back(p.lower);
            p.implicitSlot.push_back(false);
        }
        collectDeclarations(p.body);
        block(p.body);
        p.slotCount = static_cast<int>(p.slotNames.size());
    }

    void block(Block& b) {
        for (auto& s : b)
            statement(*s);
    }

    // A function's own name is its result variable except where it is called with
    // arguments (or as a bare statement): F = F + 1 reads the result, F(n - 1) recurses.
    void expr(Expr* e, bool assignTarget = false) {
        if (!e)
            return;
        switch (e->kind) {
            case ExprKind::Name:
                bind(*e, assignTarget ? Use::Assign : Use::Read);
                break;
            case ExprKind::Member:
                expr(e->left.get());
                break;
            case ExprKind::Call:
                callee(e->left.get(), !e->args.empty() || e->hasParens);
                for (auto& a : e->args)
                    expr(a.get());
                break;
            case ExprKind::Unary:
                expr(e->left.get());
                break;
            case ExprKind::Binary:
                expr(e->left.get());
                expr(e->right.get());
                break;
            default:
                break;
        }
    }

private:
    enum class Use { Read, Assign, Call };

    void callee(Expr* e, bool withArguments) {
        if (e && e->kind == ExprKind::Name && withArguments)
            bind(*e, Use::Call);
        else
            expr(e);
    }

    void addSlot(const std::u16string& lower) {
        if (locals_.count(lower))
            return;
        locals_.emplace(lower, static_cast<int>(proc_->slotNames.size()));
        proc_->slotNames.push_back(lower);
        proc_->implicitSlot.push_back(false);
    }

    void collectDeclarations(Block& b) {
        for (auto& s : b) {
            if (s->kind == StmtKind::Dim || s->kind == StmtKind::Const) {
                for (auto& d : s->dims)
                    addSlot(d.target->lower);
            }
            for (auto& inner : s->blocks)
                collectDeclarations(inner);
            for (auto& c : s->cases)
                collectDeclarations(c.body);
            collectDeclarations(s->elseBlock);
        }
    }

    void statement(Stmt& s) {
        switch (s.kind) {
            case StmtKind::Assign:
                expr(s.target.get(), true);
                break;
            case StmtKind::For:
            case StmtKind::ForEach:
                expr(s.target.get(), true);
                break;
            case StmtKind::Call:
                if (s.target && s.target->kind == ExprKind::Call) {
                    callee(s.target->left.get(), true);
                    for (auto& a : s.target->args)
                        expr(a.get());
                } else {
                    expr(s.target.get());
                }
                break;
            default:
                expr(s.target.get());
                break;
        }
        expr(s.value.get());
        expr(s.limit.get());
        expr(s.step.get());
        for (auto& c : s.conds)
            expr(c.get());
        for (auto& d : s.dims) {
            expr(d.target.get(), true);
            // ReDim declares an undeclared name: Option Explicit accepts it afterwards.
            if (s.kind == StmtKind::ReDim && proc_ && d.target->bind == BindKind::Unbound &&
                d.target->slot >= 0) {
                proc_->reDimSlots.push_back(d.target->slot);
            }
            for (auto& b : d.bounds)
                expr(b.get());
        }
        for (auto& b : s.blocks)
            block(b);
        for (auto& c : s.cases) {
            for (auto& v : c.values)
                expr(v.get());
            block(c.body);
        }
        block(s.elseBlock);
    }

    void bind(Expr& e, Use use) {
        if (proc_) {
            if (auto it = locals_.find(e.lower); it != locals_.end()) {
                e.bind = BindKind::Local;
                e.slot = it->second;
                return;
            }
            if (use != Use::Call && e.lower == proc_->lower && proc_->resultSlot >= 0) {
                e.bind = BindKind::Local;
                e.slot = proc_->resultSlot;
                return;
            }
        }
        if (cls_) {
            for (std::size_t i = 0; i < cls_->fields.size(); ++i) {
                if (cls_->fields[i].lower == e.lower) {
                    e.bind = BindKind::Field;
                    e.slot = static_cast<int>(i);
                    return;
                }
            }
            const int m = cls_->findMember(e.lower);
            if (m >= 0) {
                e.bind = BindKind::ClassMember;
                e.slot = m;
                return;
            }
        }
        if (proc_ && !snippet_) {
            // Undeclared in a procedure: a global of that name if one exists when the code
            // runs, otherwise an implicit local.
            auto it = implicit_.find(e.lower);
            if (it == implicit_.end()) {
                const int slot = static_cast<int>(proc_->slotNames.size());
                proc_->slotNames.push_back(e.lower);
                proc_->implicitSlot.push_back(true);
                it = implicit_.emplace(e.lower, slot).first;
            }
            e.slot = it->second;
        }
    }

    Procedure* proc_;
    ClassDef* cls_;
    bool snippet_;
    std::unordered_map<std::u16string, int> locals_;
    std::unordered_map<std::u16string, int> implicit_;
};

[[noreturn]] void compileError(const Module& m, std::int32_t number, int line) {
    ScriptError e(number, {}, std::u16string(kCompileErrorSource));
    e.line = line;
    e.column = 1;
    e.sourceLine = sourceLineText(m.source, line);
    throw e;
}

void buildMembers(Module& m, ClassDef& c) {
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
        ClassMember member;
        member.name = c.fields[i].name;
        member.lower = c.fields[i].lower;
        member.field = static_cast<int>(i);
        member.isPublic = c.fields[i].isPublic;
        if (c.findMember(member.lower) >= 0)
            compileError(m, errors::kNameRedefined, 0);
        c.members.push_back(std::move(member));
    }
    for (auto& p : c.procedures) {
        int idx = c.findMember(p->lower);
        if (idx < 0) {
            ClassMember member;
            member.name = p->name;
            member.lower = p->lower;
            member.isPublic = p->isPublic;
            c.members.push_back(std::move(member));
            idx = static_cast<int>(c.members.size()) - 1;
        }
        ClassMember& member = c.members[static_cast<std::size_t>(idx)];
        Procedure** slot = nullptr;
        switch (p->kind) {
            case ProcKind::Sub:
            case ProcKind::Function:
                slot = &member.method;
                break;
            case ProcKind::PropertyGet:
                slot = &member.get;
                break;
            case ProcKind::PropertyLet:
                slot = &member.let;
                break;
            case ProcKind::PropertySet:
                slot = &member.set;
                break;
        }
        if (member.field >= 0 || *slot ||
            (member.method && p->kind != ProcKind::Sub && p->kind != ProcKind::Function) ||
            ((p->kind == ProcKind::Sub || p->kind == ProcKind::Function) &&
             (member.get || member.let || member.set))) {
            compileError(m, errors::kNameRedefined, p->line);
        }
        *slot = p.get();
        if (p->isDefault) {
            if (c.defaultMember >= 0 && c.defaultMember != idx) {
                compileError(m, errors::kMultipleDefaults, p->line);
            }
            c.defaultMember = idx;
        }
        if (p->lower == u"class_initialize")
            c.initialize = p.get();
        if (p->lower == u"class_terminate")
            c.terminate = p.get();
    }
}

}  // namespace

void Interpreter::compile(Module& m, Procedure* scope, ScriptObject* me) {
    ClassDef* scopeClass = me ? &me->classDef() : (scope ? scope->owner : nullptr);
    for (auto& c : m.classes)
        buildMembers(m, *c);
    for (auto& p : m.procedures) {
        p->optionExplicit = m.optionExplicit;
        Resolver(p.get(), nullptr, false).procedure(*p);
    }
    for (auto& c : m.classes) {
        for (auto& f : c->fields) {
            Resolver r(nullptr, c.get(), false);
            for (auto& b : f.bounds)
                r.expr(b.get());
        }
        for (auto& p : c->procedures) {
            p->optionExplicit = m.optionExplicit;
            Resolver(p.get(), c.get(), false).procedure(*p);
        }
    }
    Resolver body(scope, scopeClass, true);
    body.block(m.body);
    body.expr(m.expression.get());
}

}  // namespace kestrune::vbscript
