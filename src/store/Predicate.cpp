/*
 * Turns predicate text into an expression tree, then evaluates that tree in one of two ways. The
 * Parser splits the text into tokens and builds shared, constant nodes, and the Predicate
 * functions wrap, combine or copy those trees and carry any error text along. For model objects,
 * BoundPredicate::bind first resolves key paths and normalises constants against an entity, and
 * evaluation then works on the bound tree. For plain key-value objects, evaluatePredicate walks
 * the unbound tree and finds the types from the values it meets. Both ways share the comparison
 * rules in valuerules, whose named collations come from a registry under a mutex.
 */
#include "store/Predicate.h"
#include "store/KeyValuePredicate.h"

#include "store/Context.h"
#include "store/Object.h"

#include <QCollator>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace store {

// ---------------------------------------------------------------- parsed form

struct ExprNode {
    // The default kind with an invalid value stands for nil, so an ExprNode nobody has filled in
    // is a nil constant.
    enum Kind { Constant, KeyPath, Variable, Aggregate } kind = Constant;
    QVariant value;
    QString path; // KeyPath: dotted; Variable: the name
    // Aggregate only: the members of a list, which may themselves be lists, variables or key
    // paths.
    std::vector<ExprNode> items;
};

// One step of the logic tree. And and Or hold exactly two children, Not holds one, and only
// Compare uses op, options, lhs and rhs. Nodes are shared between predicates through pointers to
// const, so a change means building a new node, as substituteNode does.
struct PredicateNode {
    enum Kind { True, False, And, Or, Not, Compare } kind = True;
    std::vector<std::shared_ptr<const PredicateNode>> children;
    CmpOp op = CmpOp::Eq;
    int options = 0;
    ExprNode lhs, rhs;
};

namespace {

using NodePtr = std::shared_ptr<const PredicateNode>;

// Arg carries a format argument in value, and KeyArg carries a key path from an argument in text.
// Keeping these apart from Ident matters, because only an Ident is ever read as a keyword.
struct Token {
    enum Kind { End, Ident, Number, String, Punct, Arg, KeyArg, Var } kind = End;
    QString text;
    QVariant value;
};

// A recursive-descent parser meant for one run: the positions in the arguments and tokens only
// move forward and are not reset. Tokenising is finished before parsing starts, so the format
// arguments are already inside the tokens when the tree is built.
class Parser {
public:
    Parser(const QString& f, const QVariantList& args) : m_f(f), m_args(args) {}

    // Returns the tree, or null with *error set. The whole text must be used up: "a == 1 b" parses
    // as a comparison, but the leftover b makes it fail.
    NodePtr run(QString* error) {
        if (!tokenize()) {
            *error = m_error;
            return nullptr;
        }
        NodePtr n = parseOr();
        if (n && peek().kind != Token::End)
            fail(QStringLiteral("unexpected '%1'").arg(peek().text));
        // An error counts even if a node came back, since the check for leftover tokens fails
        // after a complete tree was built.
        if (!m_error.isEmpty()) {
            *error = m_error;
            return nullptr;
        }
        return n;
    }

private:
    // Returns false so that a caller can report and leave in one statement. Only the first reason
    // is kept, as later ones tend to follow from it: %K without an argument fails in nextArg and
    // again as an empty key, and the message stays "too few arguments".
    bool fail(const QString& why) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("Bad predicate \"%1\": %2").arg(m_f, why);
        return false;
    }

    // Arguments are used up in the order of their specifiers. Running out records an error but
    // does not stop the loop in tokenize, whose last line turns the recorded error into a failure.
    QVariant nextArg() {
        if (m_argi >= m_args.size()) {
            fail(QStringLiteral("too few arguments"));
            return {};
        }
        return m_args[m_argi++];
    }

    // Fills m_toks from the whole text and takes the arguments on the way. A percent sign inside
    // quotes is plain text, because the quoted branch swallows it and no argument is taken for it.
    bool tokenize() {
        const QString& s = m_f;
        qsizetype i = 0;
        while (i < s.size()) {
            QChar c = s[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            if (c == u'%') {
                qsizetype j = i + 1;
                // Length modifiers have no meaning for a QVariant and are skipped: in %lld, j
                // moves over both letters l and stops at d.
                while (j < s.size() && (s[j] == u'l' || s[j] == u'h' || s[j] == u'q'))
                    ++j;
                if (j >= s.size())
                    return fail(QStringLiteral("format ends after %"));
                QChar k = s[j];
                if (k == u'@') {
                    t.kind = Token::Arg;
                    t.value = nextArg();
                } else if (k == u'K') {
                    t.kind = Token::KeyArg;
                    // The argument is taken as one key path, dots included, and is never compared
                    // with keywords. A property named IN or NULL can therefore be reached through
                    // %K but not by writing it out.
                    t.text = nextArg().toString();
                    if (t.text.isEmpty())
                        return fail(QStringLiteral("empty key for %K"));
                } else if (k == u'd' || k == u'i' || k == u'u') {
                    t.kind = Token::Arg;
                    QVariant a = nextArg();
                    // An invalid argument stays invalid, so it compares as nil and not as the
                    // number 0.
                    t.value = a.isValid() ? QVariant(a.toLongLong()) : QVariant();
                } else if (k == u'f' || k == u'g' || k == u'e') {
                    t.kind = Token::Arg;
                    t.value = nextArg().toDouble();
                } else if (k == u's') {
                    t.kind = Token::Arg;
                    t.value = nextArg().toString();
                } else {
                    return fail(QStringLiteral("unknown format %%%1").arg(k));
                }
                // The specifier as written, such as %@, serves as the token's text in error
                // messages.
                if (t.kind == Token::Arg)
                    t.text = s.mid(i, j - i + 1);
                i = j + 1;
            } else if (c == u'\'' || c == u'"') {
                QString v;
                qsizetype j = i + 1;
                bool closed = false;
                for (; j < s.size(); ++j) {
                    QChar d = s[j];
                    // The backslash is removed here, so a LIKE pattern written in the format text
                    // needs it twice: 'a\\*' becomes a\*, which likeMatch reads as a literal star.
                    // A string passed as an argument does not go through this step.
                    if (d == u'\\' && j + 1 < s.size()) {
                        QChar e = s[++j];
                        v += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e;
                    } else if (d == c) {
                        closed = true;
                        break;
                    } else {
                        v += d;
                    }
                }
                if (!closed)
                    return fail(QStringLiteral("unclosed quote"));
                t.kind = Token::String;
                t.value = v;
                t.text = v;
                i = j + 1;
            } else if (c.isDigit() || (c == u'-' && i + 1 < s.size() && s[i + 1].isDigit())) {
                qsizetype j = i + 1;
                bool real = false;
                // A sign belongs to the number only right after an exponent letter, so 1.5e-3 is
                // one token. The loop accepts more than is valid, and the conversion below
                // decides: 1.2.3 and an integer beyond 64 bits both end as a bad number.
                while (j < s.size() &&
                       (s[j].isDigit() || s[j] == u'.' || s[j] == u'e' || s[j] == u'E' ||
                        ((s[j] == u'-' || s[j] == u'+') && (s[j - 1] == u'e' || s[j - 1] == u'E')))) {
                    if (!s[j].isDigit())
                        real = true;
                    ++j;
                }
                t.kind = Token::Number;
                t.text = s.mid(i, j - i);
                bool ok = false;
                if (real)
                    t.value = t.text.toDouble(&ok);
                else
                    t.value = t.text.toLongLong(&ok);
                if (!ok)
                    return fail(QStringLiteral("bad number %1").arg(t.text));
                i = j;
            } else if (c.isLetter() || c == u'_' || c == u'@' || c == u'$') {
                // A dot is not part of a word, so customer.name gives three tokens that parseExpr
                // joins again. The leading @ is let in for segments such as @count.
                qsizetype j = i + 1;
                while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_'))
                    ++j;
                t.text = s.mid(i, j - i);
                if (c == u'$') {
                    t.kind = Token::Var;
                    t.text = t.text.mid(1);
                    if (t.text.isEmpty())
                        return fail(QStringLiteral("empty variable name"));
                } else {
                    t.kind = Token::Ident;
                }
                i = j;
            } else {
                // Two-character operators are tried before single characters, otherwise <= would
                // be split into < and = and the comparison would not parse.
                static const char* const two[] = {"==", "!=", "<>", "<=", "=<", ">=", "=>", "&&", "||"};
                t.kind = Token::Punct;
                for (const char* p : two) {
                    if (s.mid(i, 2) == QLatin1String(p)) {
                        t.text = QString::fromLatin1(p);
                        break;
                    }
                }
                if (t.text.isEmpty()) {
                    if (QStringLiteral("()[]{},.=<>!").contains(c))
                        t.text = c;
                    else
                        return fail(QStringLiteral("unexpected character '%1'").arg(c));
                }
                i += t.text.size();
            }
            m_toks.push_back(t);
        }
        // Catches surplus arguments, which nextArg cannot notice. Too few arguments pass this
        // test, because the counter has then reached the size of the list, and are caught by the
        // error text below.
        if (m_argi != m_args.size())
            return fail(QStringLiteral("%1 arguments for %2 specifiers").arg(m_args.size()).arg(m_argi));
        return m_error.isEmpty();
    }

    // Past the last token this gives an End token, so the parse functions can look ahead without
    // checking bounds.
    const Token& peek(int ahead = 0) const {
        static const Token end;
        size_t k = m_pos + size_t(ahead);
        return k < m_toks.size() ? m_toks[k] : end;
    }
    // Returns a copy and stays put at the end of the tokens, so taking too often yields End again
    // and again.
    Token take() { return m_pos < m_toks.size() ? m_toks[m_pos++] : Token(); }
    // Keywords match in any case, but only as bare words: the quoted text 'and' is a String token
    // and never an operator.
    bool isWord(const Token& t, const char* w) const {
        return t.kind == Token::Ident && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isPunct(const Token& t, const char* p) const {
        return t.kind == Token::Punct && t.text == QLatin1String(p);
    }

    // Chains lean to the left: a AND b AND c becomes ((a AND b) AND c). The depth of the tree thus
    // grows with the number of terms, which is why chains need a limit as well as nesting.
    NodePtr combine(PredicateNode::Kind k, NodePtr a, NodePtr b) {
        auto n = std::make_shared<PredicateNode>();
        n->kind = k;
        n->children = {std::move(a), std::move(b)};
        return n;
    }

    // Text from outside can nest without end: deeper than this, or longer chains, are refused before the
    // recursion (of the parse, the evaluation or the release of the tree) could run out of stack.
    static constexpr int kMaxNesting = 100;
    static constexpr int kMaxChain = 1000;
    // The count starts at 1 for the first term and is raised before each further one, so 1000
    // terms pass and the operator before the 1001st is refused.
    bool chainTooLong(int& terms) {
        if (++terms <= kMaxChain)
            return false;
        fail(QStringLiteral("more than %1 terms in one AND or OR").arg(kMaxChain));
        return true;
    }

    // The weakest binding level. Since each operand is a full AND chain, a OR b AND c is read as a
    // OR (b AND c).
    NodePtr parseOr() {
        NodePtr l = parseAnd();
        int terms = 1;
        while (l && (isWord(peek(), "OR") || isPunct(peek(), "||"))) {
            if (chainTooLong(terms))
                return nullptr;
            take();
            NodePtr r = parseAnd();
            if (!r)
                return nullptr;
            l = combine(PredicateNode::Or, l, r);
        }
        return l;
    }
    // Binds tighter than OR and looser than NOT. Each chain has its own count of terms, so an OR
    // of several long AND chains is measured chain by chain.
    NodePtr parseAnd() {
        NodePtr l = parseNot();
        int terms = 1;
        while (l && (isWord(peek(), "AND") || isPunct(peek(), "&&"))) {
            if (chainTooLong(terms))
                return nullptr;
            take();
            NodePtr r = parseNot();
            if (!r)
                return nullptr;
            l = combine(PredicateNode::And, l, r);
        }
        return l;
    }
    // Both NOT and parentheses lead back here, so this one counter bounds the recursion for the
    // two of them. A plain comparison uses a level too: 99 parentheses around it pass and 100
    // fail.
    NodePtr parseNot() {
        if (m_nesting >= kMaxNesting) {
            fail(QStringLiteral("nested more than %1 levels deep").arg(kMaxNesting));
            return nullptr;
        }
        ++m_nesting;
        NodePtr n = parseNotLevel();
        --m_nesting;
        return n;
    }
    // The operand is read by parseNot and not by parseOr, so NOT a AND b means (NOT a) AND b, and
    // a repeated NOT is allowed.
    NodePtr parseNotLevel() {
        if (isWord(peek(), "NOT") || isPunct(peek(), "!")) {
            take();
            NodePtr inner = parseNot();
            if (!inner)
                return nullptr;
            auto n = std::make_shared<PredicateNode>();
            n->kind = PredicateNode::Not;
            n->children = {inner};
            return n;
        }
        return parsePrimary();
    }
    // Reads a parenthesised group, a constant predicate or one comparison. Parentheses leave no
    // node behind, since the shape of the tree already holds the grouping.
    NodePtr parsePrimary() {
        if (isPunct(peek(), "(")) {
            take();
            NodePtr n = parseOr();
            if (!n)
                return nullptr;
            if (!isPunct(take(), ")")) {
                fail(QStringLiteral("missing )"));
                return nullptr;
            }
            return n;
        }
        if (isWord(peek(), "TRUEPREDICATE") || isWord(peek(), "FALSEPREDICATE")) {
            auto n = std::make_shared<PredicateNode>();
            n->kind = isWord(take(), "TRUEPREDICATE") ? PredicateNode::True : PredicateNode::False;
            return n;
        }
        // These words get a clear message of their own. Without this test ANY would be taken for a
        // key path, and the failure would complain about a missing operator instead.
        if (isWord(peek(), "ANY") || isWord(peek(), "ALL") || isWord(peek(), "SOME") ||
            isWord(peek(), "NONE")) {
            fail(QStringLiteral("%1 over to-many relationships is not supported").arg(peek().text));
            return nullptr;
        }
        auto n = std::make_shared<PredicateNode>();
        n->kind = PredicateNode::Compare;
        // The order is fixed: the calls consume tokens from left to right, and the first failure
        // stops the rest.
        if (!parseExpr(&n->lhs) || !parseOp(n.get()) || !parseExpr(&n->rhs))
            return nullptr;
        return n;
    }

    // Reads the operator and its optional bracketed options, for symbols as well as words, so both
    // ==[c] and CONTAINS[cd] are accepted. Whether the options suit the operands is left to
    // bindNode or the evaluation.
    bool parseOp(PredicateNode* n) {
        Token t = take();
        struct OpName {
            const char* text;
            CmpOp op;
        };
        static const OpName puncts[] = {
            {"==", CmpOp::Eq}, {"=", CmpOp::Eq},  {"!=", CmpOp::Ne}, {"<>", CmpOp::Ne}, {"<", CmpOp::Lt},
            {"<=", CmpOp::Le}, {"=<", CmpOp::Le}, {">", CmpOp::Gt},  {">=", CmpOp::Ge}, {"=>", CmpOp::Ge}};
        static const OpName words[] = {{"BETWEEN", CmpOp::Between},
                                       {"IN", CmpOp::In},
                                       {"LIKE", CmpOp::Like},
                                       {"CONTAINS", CmpOp::Contains},
                                       {"BEGINSWITH", CmpOp::BeginsWith},
                                       {"ENDSWITH", CmpOp::EndsWith},
                                       {"MATCHES", CmpOp::Matches}};
        bool found = false;
        if (t.kind == Token::Punct) {
            for (const auto& o : puncts)
                if (t.text == QLatin1String(o.text)) {
                    n->op = o.op;
                    found = true;
                }
        } else if (t.kind == Token::Ident) {
            for (const auto& o : words)
                if (isWord(t, o.text)) {
                    n->op = o.op;
                    found = true;
                }
        }
        if (!found)
            return fail(QStringLiteral("expected an operator, found '%1'").arg(t.text));
        if (isPunct(peek(), "[")) {
            take();
            Token o = take();
            if (o.kind != Token::Ident)
                return fail(QStringLiteral("bad operator options"));
            // The options are one word read letter by letter, in either case: cd sets both flags.
            // The letter n is accepted and sets none.
            for (QChar c : o.text) {
                if (c == u'c' || c == u'C')
                    n->options |= CaseInsensitive;
                else if (c == u'd' || c == u'D')
                    n->options |= DiacriticInsensitive;
                else if (c != u'n' && c != u'N')
                    return fail(QStringLiteral("unknown option %1").arg(c));
            }
            if (!isPunct(take(), "]"))
                return fail(QStringLiteral("missing ]"));
        }
        return true;
    }

    // A list argument becomes an Aggregate, so IN %@ with a list of 1 and 2 gives the same kind of
    // tree as IN {1, 2}. An empty list gives an Aggregate without items, not nil.
    static ExprNode constantFromValue(const QVariant& v) {
        ExprNode e;
        const int t = v.typeId();
        if (t == QMetaType::QVariantList || t == QMetaType::QStringList) {
            e.kind = ExprNode::Aggregate;
            for (const QVariant& m : v.toList())
                e.items.push_back(constantFromValue(m));
            return e;
        }
        e.kind = ExprNode::Constant;
        e.value = v;
        return e;
    }

    // Reads one operand into *e. On failure *e may be partly filled, so callers must drop it, as
    // they do by returning at once.
    bool parseExpr(ExprNode* e) {
        Token t = take();
        switch (t.kind) {
        case Token::Arg:
            *e = constantFromValue(t.value);
            return true;
        case Token::Number:
        case Token::String:
            e->kind = ExprNode::Constant;
            e->value = t.value;
            return true;
        case Token::Var:
            e->kind = ExprNode::Variable;
            e->path = t.text;
            return true;
        case Token::Punct:
            if (t.text == u"{") {
                e->kind = ExprNode::Aggregate;
                if (isPunct(peek(), "}")) {
                    take();
                    return true;
                }
                // Lists call parseExpr again without passing through parseNot, so they have to
                // check and raise the same counter themselves. An empty list has returned already
                // and needs no level.
                if (m_nesting >= kMaxNesting)
                    return fail(QStringLiteral("nested more than %1 levels deep").arg(kMaxNesting));
                for (;;) {
                    ExprNode item;
                    ++m_nesting;
                    // A comma must be followed by another item: in {1,} the closing brace reaches
                    // parseExpr as an operand and is refused.
                    const bool parsed = parseExpr(&item);
                    --m_nesting;
                    if (!parsed)
                        return false;
                    e->items.push_back(std::move(item));
                    Token s = take();
                    if (isPunct(s, "}"))
                        return true;
                    if (!isPunct(s, ","))
                        return fail(QStringLiteral("expected , or }"));
                }
            }
            return fail(QStringLiteral("unexpected '%1'").arg(t.text));
        case Token::Ident:
        case Token::KeyArg: {
            // The words for nil and the truth values apply only to bare identifiers; a KeyArg goes
            // straight on to the key path.
            if (t.kind == Token::Ident) {
                if (isWord(t, "nil") || isWord(t, "NULL")) {
                    e->kind = ExprNode::Constant;
                    e->value = QVariant();
                    return true;
                }
                if (isWord(t, "YES") || isWord(t, "TRUE") || isWord(t, "NO") || isWord(t, "FALSE")) {
                    e->kind = ExprNode::Constant;
                    e->value = isWord(t, "YES") || isWord(t, "TRUE");
                    return true;
                }
            }
            QString path = t.text;
            // Joins the segments into one dotted string, for example customer . orders . @count
            // into customer.orders.@count. Segments may mix bare words and %K arguments.
            while (isPunct(peek(), ".")) {
                take();
                Token s = take();
                if (s.kind != Token::Ident && s.kind != Token::KeyArg)
                    return fail(QStringLiteral("bad key path after %1").arg(path));
                path += u'.' + s.text;
            }
            e->kind = ExprNode::KeyPath;
            e->path = path;
            return true;
        }
        case Token::End:
            return fail(QStringLiteral("unexpected end"));
        }
        return false;
    }

    QString m_f;
    QVariantList m_args;
    // The next argument to hand out; after tokenising it equals the number of specifiers that
    // received one.
    qsizetype m_argi = 0;
    std::vector<Token> m_toks;
    size_t m_pos = 0;
    // Empty as long as nothing failed. Once set it is never overwritten.
    QString m_error;
    // The current depth, shared by parseNot and the lists in parseExpr, so that mixing the two
    // cannot go deeper than either alone.
    int m_nesting = 0;
};

// Returns a copy with variables replaced by their values. A name missing from vars stays a
// Variable node and is reported in *error, which keeps the first missing name only. A variable set
// to nil is present in vars and becomes a nil constant.
ExprNode substituteExpr(const ExprNode& e, const QVariantMap& vars, QString* error) {
    if (e.kind == ExprNode::Variable) {
        if (!vars.contains(e.path)) {
            if (error->isEmpty())
                *error = QStringLiteral("no value for $%1").arg(e.path);
            return e;
        }
        const QVariant v = vars.value(e.path);
        ExprNode out;
        // A list value becomes an Aggregate, so IN $ids works like a written list. If the variable
        // itself stands inside braces, the result is a list within a list, which bindNode refuses.
        if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) {
            out.kind = ExprNode::Aggregate;
            for (const QVariant& m : v.toList()) {
                ExprNode c;
                c.value = m;
                out.items.push_back(c);
            }
        } else {
            out.value = v;
        }
        return out;
    }
    if (e.kind == ExprNode::Aggregate) {
        ExprNode out = e;
        for (auto& it : out.items)
            it = substituteExpr(it, vars, error);
        return out;
    }
    return e;
}

// Copies each node before changing it, because the original tree may be shared with other
// predicates. The copied child pointers still lead to the old nodes until the loop replaces them.
NodePtr substituteNode(const NodePtr& n, const QVariantMap& vars, QString* error) {
    auto out = std::make_shared<PredicateNode>(*n);
    for (auto& c : out->children)
        c = substituteNode(c, vars, error);
    if (out->kind == PredicateNode::Compare) {
        out->lhs = substituteExpr(out->lhs, vars, error);
        out->rhs = substituteExpr(out->rhs, vars, error);
    }
    return out;
}

// Text for messages and for toString. Strings are shown in double quotes, an invalid value as nil,
// and an object id as its entity number and key in angle brackets.
QString exprText(const ExprNode& e) {
    switch (e.kind) {
    case ExprNode::KeyPath:
        return e.path;
    case ExprNode::Variable:
        return u'$' + e.path;
    case ExprNode::Aggregate: {
        QStringList parts;
        for (const auto& i : e.items)
            parts << exprText(i);
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    case ExprNode::Constant:
        if (!e.value.isValid())
            return QStringLiteral("nil");
        if (e.value.typeId() == QMetaType::QString)
            return u'"' + e.value.toString() + u'"';
        if (e.value.canConvert<ObjectId>() && e.value.typeId() == qMetaTypeId<ObjectId>())
            return QStringLiteral("<%1:%2>")
                .arg(e.value.value<ObjectId>().entity)
                .arg(e.value.value<ObjectId>().pk);
        return e.value.toString();
    }
    return {};
}

// Writes parentheses around each AND and OR, so the grouping the parser chose is visible: a OR b
// AND c with its comparisons prints as (a OR (b AND c)).
QString nodeText(const PredicateNode& n) {
    // Indexed by the numeric value of CmpOp, so the order here must stay that of the enum; a new
    // operator needs its entry at the same position.
    static const char* const ops[] = {"==", "!=",   "<",        "<=",         ">",        ">=",     "BETWEEN",
                                      "IN", "LIKE", "CONTAINS", "BEGINSWITH", "ENDSWITH", "MATCHES"};
    switch (n.kind) {
    case PredicateNode::True:
        return QStringLiteral("TRUEPREDICATE");
    case PredicateNode::False:
        return QStringLiteral("FALSEPREDICATE");
    case PredicateNode::And:
    case PredicateNode::Or:
        return u'(' + nodeText(*n.children[0]) +
               QString::fromLatin1(n.kind == PredicateNode::And ? " AND " : " OR ") +
               nodeText(*n.children[1]) + u')';
    case PredicateNode::Not:
        return QStringLiteral("NOT ") + nodeText(*n.children[0]);
    case PredicateNode::Compare: {
        QString op = QString::fromLatin1(ops[int(n.op)]);
        if (n.options)
            op += QStringLiteral("[") + QString::fromLatin1((n.options & CaseInsensitive) ? "c" : "") +
                  QString::fromLatin1((n.options & DiacriticInsensitive) ? "d" : "") + u']';
        return exprText(n.lhs) + u' ' + op + u' ' + exprText(n.rhs);
    }
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------- Predicate

Predicate::Predicate() : m_root(std::make_shared<PredicateNode>()) {}

// Wraps an object for use as a %@ argument. On binding, objectRefOf unwraps it again and keeps
// only the object's id.
QVariant Predicate::toArg(const ObjectPtr& o) {
    return QVariant::fromValue(o);
}

// Does not throw or return null on bad text: the result then has an error string and a False root,
// so code that walks the root still finds a valid node.
Predicate Predicate::format(const QString& f, const QVariantList& args) {
    Predicate p;
    Parser parser(f, args);
    QString error;
    NodePtr n = parser.run(&error);
    if (!n) {
        p.m_error = error.isEmpty() ? QStringLiteral("Bad predicate \"%1\"").arg(f) : error;
        auto fn = std::make_shared<PredicateNode>();
        fn->kind = PredicateNode::False;
        p.m_root = fn;
        return p;
    }
    p.m_root = n;
    return p;
}

Predicate Predicate::truePredicate() {
    return Predicate();
}

// Builds the tree that "path == value" would parse to, without parsing. The path is stored as
// given and is first looked at on binding or evaluation.
Predicate Predicate::keyEquals(const QString& keyPath, qint64 value) {
    Predicate p;
    auto n = std::make_shared<PredicateNode>();
    n->kind = PredicateNode::Compare;
    n->op = CmpOp::Eq;
    n->lhs.kind = ExprNode::KeyPath;
    n->lhs.path = keyPath;
    n->rhs.kind = ExprNode::Constant;
    n->rhs.value = QVariant(qlonglong(value));
    p.m_root = n;
    return p;
}

Predicate Predicate::falsePredicate() {
    Predicate p;
    auto n = std::make_shared<PredicateNode>();
    n->kind = PredicateNode::False;
    p.m_root = n;
    return p;
}

// An empty list gives the true predicate, since no condition is left to fail; a single one is
// returned unchanged. Further ones are added on the left-leaning pattern of the parser, one level
// of depth for each. The first error found among the inputs is kept.
Predicate Predicate::andOf(const QList<Predicate>& ps) {
    Predicate out;
    if (ps.isEmpty())
        return out;
    out = ps.first();
    for (qsizetype i = 1; i < ps.size(); ++i) {
        auto n = std::make_shared<PredicateNode>();
        n->kind = PredicateNode::And;
        n->children = {out.m_root, ps[i].m_root};
        if (out.m_error.isEmpty())
            out.m_error = ps[i].m_error;
        out.m_root = n;
    }
    return out;
}

// The counterpart of andOf: with no alternatives nothing can match, so an empty list gives the
// false predicate.
Predicate Predicate::orOf(const QList<Predicate>& ps) {
    if (ps.isEmpty())
        return falsePredicate();
    Predicate out = ps.first();
    for (qsizetype i = 1; i < ps.size(); ++i) {
        auto n = std::make_shared<PredicateNode>();
        n->kind = PredicateNode::Or;
        n->children = {out.m_root, ps[i].m_root};
        if (out.m_error.isEmpty())
            out.m_error = ps[i].m_error;
        out.m_root = n;
    }
    return out;
}

// Starts from a copy so that the error text survives. This matters because a failed predicate has
// a False root, whose negation would match everything if the evaluators did not test isValid
// first.
Predicate Predicate::notOf(const Predicate& p) {
    Predicate out = p;
    auto n = std::make_shared<PredicateNode>();
    n->kind = PredicateNode::Not;
    n->children = {p.m_root};
    out.m_root = n;
    return out;
}

// Looks at the root alone and simplifies nothing: TRUEPREDICATE AND TRUEPREDICATE has an And root
// and gives false here.
bool Predicate::isTrue() const {
    return m_root->kind == PredicateNode::True;
}

// Leaves this predicate untouched, so one with variables can be kept and filled in repeatedly. An
// error from an earlier parse takes precedence over a missing variable.
Predicate Predicate::substituted(const QVariantMap& variables) const {
    Predicate out = *this;
    QString error;
    out.m_root = substituteNode(m_root, variables, &error);
    if (out.m_error.isEmpty())
        out.m_error = error;
    return out;
}

QString Predicate::toString() const {
    return nodeText(*m_root);
}

// ---------------------------------------------------------------- collations and value rules

namespace {
// The lock guards fns, and both functions that use the table hold it while they do.
struct CollationRegistry {
    QMutex lock;
    QHash<QString, CollationFn> fns;
};
// Created on first use, so a collation can be registered during static initialisation without
// depending on the order in which files are initialised.
CollationRegistry& collations() {
    static CollationRegistry r;
    return r;
}

// Each thread configures its collators once and reuses them, which avoids both locking and setting
// one up per comparison. The reference belongs to the calling thread and must not be passed to
// another.
QCollator& localCollator(bool caseInsensitive, bool numeric) {
    thread_local QCollator plain, nocase, standard;
    thread_local bool init = false;
    if (!init) {
        nocase.setCaseSensitivity(Qt::CaseInsensitive);
        standard.setCaseSensitivity(Qt::CaseInsensitive);
        standard.setNumericMode(true);
        init = true;
    }
    // The numeric collator wins over the other flag and ignores case anyway. Its numeric mode
    // sorts file2 before file10.
    return numeric ? standard : (caseInsensitive ? nocase : plain);
}

// Brings text to the form in which the options' differences are gone. Two texts are comparable
// only if both were folded with the same options.
QString foldString(const QString& s, int options) {
    // ASCII text has no marks to strip and folds to its lower case: no copy when there is none to make.
    bool ascii = true, upper = false;
    for (QChar c : s) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
        upper = upper || (c >= u'A' && c <= u'Z');
    }
    if (ascii) {
        // Also the way out for ASCII text with only the diacritic option, which has nothing to
        // remove. Returning s shares its data instead of copying.
        if (!(options & CaseInsensitive) || !upper)
            return s;
        QString lower = s;
        for (QChar& c : lower)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + (u'a' - u'A'));
        return lower;
    }
    QString out = s;
    if (options & DiacriticInsensitive) {
        // Decomposing separates a letter from its marks, so that the marks can be dropped. With
        // both options, É becomes E plus a combining accent, then E, then e, the same as a plain
        // ASCII e would give.
        QString d = out.normalized(QString::NormalizationForm_D);
        out.clear();
        out.reserve(d.size());
        for (QChar c : d)
            if (c.category() != QChar::Mark_NonSpacing)
                out += c;
    }
    if (options & CaseInsensitive)
        out = out.toCaseFolded();
    return out;
}

bool likeMatch(QStringView s, QStringView p);

// A comparison of two texts already folded for its options.
bool compareFolded(CmpOp op, const QString& v, const QString& p) {
    // Compares by code unit, not by the rules of a language. Operators without a case here give
    // false; stringOp deals with Matches before it gets this far.
    switch (op) {
    case CmpOp::Eq:
        return v == p;
    case CmpOp::Ne:
        return v != p;
    case CmpOp::Lt:
        return v < p;
    case CmpOp::Le:
        return v <= p;
    case CmpOp::Gt:
        return v > p;
    case CmpOp::Ge:
        return v >= p;
    case CmpOp::Like:
        return likeMatch(v, p);
    case CmpOp::Contains:
        return v.contains(p);
    case CmpOp::BeginsWith:
        return v.startsWith(p);
    case CmpOp::EndsWith:
        return v.endsWith(p);
    default:
        return false;
    }
}

// Matches * and ? wildcards; a backslash makes the next character literal.
bool likeMatch(QStringView s, QStringView p) {
    // Walks both texts and remembers only the last star. With s = abcbd and p = a*bd, the star
    // first covers nothing and b matches, then c fails against d. The star then grows to b and to
    // bc, after which bd matches and the result is true.
    qsizetype si = 0, pi = 0, starP = -1, starS = 0;
    while (si < s.size()) {
        if (pi < p.size()) {
            QChar pc = p[pi];
            if (pc == u'*') {
                // The star is first tried as empty; starP is the pattern position after it and
                // starS the first character it does not yet cover.
                starP = ++pi;
                starS = si;
                continue;
            }
            bool literal = false;
            // The star test above looks at the raw character, so an escaped star never acts as a
            // wildcard. A backslash at the very end of the pattern has nothing to escape and
            // matches itself.
            if (pc == u'\\' && pi + 1 < p.size()) {
                pc = p[pi + 1];
                literal = true;
            }
            if ((!literal && pc == u'?') || pc == s[si]) {
                pi += literal ? 2 : 1;
                ++si;
                continue;
            }
        }
        // On a mismatch the last star takes one more character and matching restarts behind it.
        // Earlier stars need no second try, because the later one can absorb whatever they could.
        if (starP >= 0) {
            pi = starP;
            si = ++starS;
            continue;
        }
        return false;
    }
    // Once the text is used up, only stars can still match, each as empty. Thus * matches an empty
    // text and ? does not.
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}
} // namespace

// Registering a name again replaces its function.
void registerCollation(const QString& name, CollationFn fn) {
    QMutexLocker l(&collations().lock);
    collations().fns.insert(name, fn);
}

// Gives null for an unknown name. The lock is released before the caller runs the function, so a
// collation may itself use the registry without blocking on it.
CollationFn collation(const QString& name) {
    QMutexLocker l(&collations().lock);
    return collations().fns.value(name, nullptr);
}

namespace valuerules {

// Returns a negative, zero or positive number. The built-in names are tested first, so a
// registered collation cannot replace them, and an unknown name falls back to the plain
// case-sensitive order.
int compareStrings(const QString& a, const QString& b, const QString& comparison) {
    if (comparison.isEmpty())
        return QString::compare(a, b, Qt::CaseSensitive);
    if (comparison == u"caseInsensitive")
        return QString::compare(a, b, Qt::CaseInsensitive);
    if (comparison == u"localized")
        return localCollator(false, false).compare(a, b);
    if (comparison == u"localizedCaseInsensitive")
        return localCollator(true, false).compare(a, b);
    if (comparison == u"localizedStandard")
        return localCollator(true, true).compare(a, b);
    if (CollationFn fn = collation(comparison))
        return fn(a, b);
    return QString::compare(a, b, Qt::CaseSensitive);
}

bool stringOp(CmpOp op, int options, const QString& value, const QString& pattern) {
    // The pattern must fit the whole value: b+ does not match abb, while .*b+ does. The pattern is
    // not folded, since folding could alter its escapes (\D and \d differ), so case is left to the
    // regex engine. An invalid pattern matches nothing.
    if (op == CmpOp::Matches) {
        QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                              (options & CaseInsensitive) ? QRegularExpression::CaseInsensitiveOption
                                                          : QRegularExpression::NoPatternOption);
        return re.isValid() && re.match(value).hasMatch();
    }
    return compareFolded(op, foldString(value, options), foldString(pattern, options));
}

// Bool counts as a number here; callers that must tell it apart test for it first.
static bool isNumberType(int t) {
    switch (t) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Brings a value to the form in which compare expects an attribute of this type. A null value
// gives an invalid QVariant with *ok true, whereas a value that does not fit gives one with *ok
// false, so callers must look at *ok to tell nil from a misfit.
QVariant normalize(AttrType type, const QVariant& v, bool* ok) {
    *ok = true;
    if (!v.isValid() || v.isNull())
        return QVariant();
    const int t = v.typeId();
    const bool isDec = t == qMetaTypeId<Decimal>();
    // Handles the integer types, with lo and hi as the inclusive bounds of the attribute.
    auto intRange = [&](qint64 lo, qint64 hi) -> QVariant {
        if (t == QMetaType::Double || t == QMetaType::Float) {
            double d = v.toDouble();
            // A whole double in range becomes an integer, so 5.0 equals a stored 5. Any other
            // finite double is kept: 5.5 or, for Int16, 100000.0 still orders correctly against
            // integers, while NaN and the infinities are refused.
            if (std::isfinite(d) && d == std::floor(d) && d >= double(lo) && d <= double(hi))
                return qlonglong(d);
            if (std::isfinite(d))
                return d; // compares by value, never equal to an integer
            *ok = false;
            return {};
        }
        if (isDec) {
            // Unlike a double, a decimal with a fraction or out of range is refused outright and
            // is not kept for ordering.
            Decimal n = v.value<Decimal>().normalized();
            if (!n.isNaN() && n.scale() == 0 && n.mantissa() >= lo && n.mantissa() <= hi)
                return qlonglong(n.mantissa());
            *ok = false;
            return {};
        }
        if (!isNumberType(t)) {
            *ok = false;
            return {};
        }
        // Must come before toLongLong, which would turn such a large unsigned value into a
        // negative number that could pass the range test.
        if (t == QMetaType::ULongLong && v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            *ok = false;
            return {};
        }
        qlonglong n = v.toLongLong();
        if (n < lo || n > hi) {
            *ok = false;
            return {};
        }
        return n;
    };
    switch (type) {
    case AttrType::Int16:
        return intRange(-32768, 32767);
    case AttrType::Int32:
        return intRange(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case AttrType::Int64:
        return intRange(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    case AttrType::Bool:
        // Any number other than zero is true, including 0.5 and negative ones. Text such as YES is
        // refused.
        if (isNumberType(t))
            return v.toDouble() != 0;
        *ok = false;
        return {};
    case AttrType::Double:
    case AttrType::Float: {
        double d;
        if (isNumberType(t))
            d = v.toDouble();
        else if (isDec)
            d = v.value<Decimal>().toDouble();
        else {
            *ok = false;
            return {};
        }
        // Rounding to single precision and back makes a constant such as 0.1 equal to an attribute
        // value that went through a float; the unrounded double 0.1 would differ from it.
        return type == AttrType::Float ? double(float(d)) : d;
    }
    case AttrType::Decimal:
        if (isDec)
            return v;
        if (t == QMetaType::Double || t == QMetaType::Float)
            return QVariant::fromValue(Decimal::fromDouble(v.toDouble()));
        // Bool is left out on purpose of the test, so true does not become the decimal 1. Text is
        // accepted below if it parses as a decimal.
        if (isNumberType(t) && t != QMetaType::Bool)
            return QVariant::fromValue(Decimal::fromInt(v.toLongLong()));
        if (t == QMetaType::QString) {
            bool pok = false;
            Decimal d = Decimal::fromString(v.toString(), &pok);
            if (pok)
                return QVariant::fromValue(d);
        }
        *ok = false;
        return {};
    case AttrType::String:
        if (t == QMetaType::QString)
            return v;
        *ok = false;
        return {};
    case AttrType::Date:
        if (t == QMetaType::QDateTime) {
            QDateTime d = v.toDateTime();
            if (d.isValid())
                return d.toUTC();
        }
        *ok = false;
        return {};
    case AttrType::Binary:
        if (t == QMetaType::QByteArray)
            return v;
        *ok = false;
        return {};
    case AttrType::Value:
        if (t == qMetaTypeId<Blob>())
            return v;
        *ok = false;
        return {};
    }
    *ok = false;
    return {};
}

// Expects both values normalised for this type. An invalid value sorts before any valid one, and
// two invalid ones are equal.
int compare(AttrType type, const QVariant& a, const QVariant& b, const QString& comparison) {
    const bool an = !a.isValid(), bn = !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case AttrType::Int16:
    case AttrType::Int32:
    case AttrType::Int64:
    case AttrType::Bool:
    case AttrType::Double:
    case AttrType::Float: {
        // Integers are compared as 64-bit numbers, since double cannot hold them all:
        // 9007199254740993 and 9007199254740992 would become the same double. As soon as one side
        // is a double, as normalize leaves 5.5, both are compared as doubles.
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double) {
            qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case AttrType::Decimal:
        return Decimal::compare(a.value<Decimal>(), b.value<Decimal>());
    case AttrType::String:
        return compareStrings(a.toString(), b.toString(), comparison);
    case AttrType::Date: {
        // Both dates are compared as store seconds, so two that convert to the same number are
        // equal.
        double x = dates::toStoreSeconds(a.toDateTime()), y = dates::toStoreSeconds(b.toDateTime());
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case AttrType::Binary: {
        QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case AttrType::Value: {
        // Values of this type have no order of their own here, so the bytes of their encoded form
        // decide.
        QByteArray x = a.value<Blob>().encoded(), y = b.value<Blob>().encoded();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
    return 0;
}

} // namespace valuerules

// ---------------------------------------------------------------- binding

bool bindPath(const Model& model, const EntityDesc& entity, const QString& keyPath, BoundPath* out,
              Error* error) {
    *out = BoundPath();
    // Resolves the path segment by segment. The to-one steps go into toOnes and the property to
    // read at the end into final: customer.orders.@count gives toOnes = [customer] and final =
    // orders with count set.
    QStringList segs = keyPath.split(u'.');
    const EntityDesc* cur = &entity;
    auto fail = [&](const QString& why) {
        setError(error, Error::make(kCocoaErrorDomain, codes::BadRequest,
                                    QStringLiteral("Key path %1 on %2: %3").arg(keyPath, entity.name, why)));
        return false;
    };
    int i = 0;
    // A leading self in any case is skipped, so self.name binds like name, and self alone ends up
    // as a reference to the object itself.
    if (!segs.isEmpty() && segs[0].compare(u"self", Qt::CaseInsensitive) == 0)
        ++i;
    if (i >= segs.size()) {
        out->self = true;
        out->kind = BoundPath::ObjectRef;
        out->refEntity = cur->index;
        return true;
    }
    for (; i < segs.size(); ++i) {
        const QString& s = segs[i];
        const bool last = i == segs.size() - 1;
        if (s == u"objectID") {
            if (!last)
                return fail(QStringLiteral("objectID must end the path"));
            // After a to-one step, the id is what the relationship already holds. Moving that last
            // step into final makes customer.objectID bind like customer, so pathValue reads the
            // reference without loading the target.
            if (out->toOnes.empty()) {
                out->self = true;
            } else {
                out->final = out->toOnes.back();
                out->toOnes.pop_back();
            }
            out->kind = BoundPath::ObjectRef;
            out->refEntity = cur->index;
            return true;
        }
        const PropertyDesc* p = cur->property(s);
        if (!p)
            return fail(QStringLiteral("no property %1 in %2").arg(s, cur->name));
        if (p->isAttribute()) {
            if (!last)
                return fail(QStringLiteral("%1 is an attribute").arg(s));
            out->final = p;
            out->kind = BoundPath::Attribute;
            out->type = p->type;
            return true;
        }
        if (p->isToMany()) {
            // A to-many relationship has no single value, so the path must go on with @count and
            // end there.
            if (i + 1 != segs.size() - 1 || segs[i + 1] != u"@count")
                return fail(QStringLiteral("to-many %1 needs @count").arg(s));
            out->final = p;
            out->count = true;
            out->kind = BoundPath::Count;
            out->type = AttrType::Int64;
            return true;
        }
        if (last) {
            out->final = p;
            out->kind = BoundPath::ObjectRef;
            out->refEntity = p->destEntity;
            return true;
        }
        // A to-one in the middle of the path: later segments are looked up in its destination
        // entity.
        out->toOnes.push_back(p);
        cur = &model.entities()[size_t(p->destEntity)];
    }
    return fail(QStringLiteral("empty path"));
}

namespace {

// Accepts an id, an object or nil. Nil and an empty object pointer both become a null id; for
// other types it returns false and leaves *id alone.
bool objectRefOf(const QVariant& v, ObjectId* id) {
    if (!v.isValid()) {
        *id = ObjectId();
        return true;
    }
    if (v.typeId() == qMetaTypeId<ObjectId>()) {
        *id = v.value<ObjectId>();
        return true;
    }
    if (v.typeId() == qMetaTypeId<ObjectPtr>()) {
        ObjectPtr o = v.value<ObjectPtr>();
        *id = o ? o->objectId() : ObjectId();
        return true;
    }
    return false;
}

// Normalises a constant for a bound path; 'bad' when it cannot be compared with it.
QVariant normalizeFor(const BoundPath& path, const QVariant& v, bool* bad) {
    *bad = false;
    if (path.kind == BoundPath::ObjectRef) {
        ObjectId id;
        // An id carries its entity as the index in the model plus one, hence the + 1: with
        // refEntity 2, only ids of entity 3 fit. A null id fits any reference and becomes nil.
        if (!objectRefOf(v, &id) || (!id.isNull() && id.entity != path.refEntity + 1)) {
            *bad = true;
            return {};
        }
        return id.isNull() ? QVariant() : QVariant::fromValue(id);
    }
    bool ok = false;
    QVariant n = valuerules::normalize(path.kind == BoundPath::Count ? AttrType::Int64 : path.type, v, &ok);
    *bad = !ok;
    return n;
}

// Copies the tree into its bound form and checks each comparison against the entity. What is
// structurally wrong fails with an error, whereas a constant of an unsuitable type is only marked
// as bad, which evalNode then turns into a fixed answer.
bool bindNode(const Model& model, const EntityDesc& entity, const PredicateNode& n, BoundNode* out,
              Error* error) {
    // The cast relies on both Kind enums listing their members in the same order; a new kind must
    // be added to both at the same place.
    out->kind = BoundNode::Kind(int(n.kind));
    for (const auto& c : n.children) {
        out->children.emplace_back();
        // The reference to the new child holds during the recursion, because that adds only to the
        // child's own list and not to this one.
        if (!bindNode(model, entity, *c, &out->children.back(), error))
            return false;
    }
    if (n.kind != PredicateNode::Compare)
        return true;
    auto fail = [&](const QString& why) {
        setError(error,
                 Error::make(kCocoaErrorDomain, codes::BadRequest,
                             QStringLiteral("Predicate %1 on %2: %3").arg(nodeText(n), entity.name, why)));
        return false;
    };
    const ExprNode* l = &n.lhs;
    const ExprNode* r = &n.rhs;
    CmpOp op = n.op;
    if (l->kind == ExprNode::Variable || r->kind == ExprNode::Variable)
        return fail(QStringLiteral("unsubstituted variable"));
    // Puts the key path on the left by mirroring the operator: 5 < age becomes age > 5. Equality
    // needs no change, and IN, BETWEEN and the text operators have no mirror image, so they are
    // refused.
    if (l->kind != ExprNode::KeyPath && r->kind == ExprNode::KeyPath) {
        std::swap(l, r);
        switch (op) {
        case CmpOp::Lt:
            op = CmpOp::Gt;
            break;
        case CmpOp::Le:
            op = CmpOp::Ge;
            break;
        case CmpOp::Gt:
            op = CmpOp::Lt;
            break;
        case CmpOp::Ge:
            op = CmpOp::Le;
            break;
        case CmpOp::Eq:
        case CmpOp::Ne:
            break;
        default:
            return fail(QStringLiteral("the key path must be on the left"));
        }
    }
    if (l->kind != ExprNode::KeyPath)
        return fail(QStringLiteral("no key path"));
    out->op = op;
    out->options = n.options;
    out->lhs.isPath = true;
    if (!bindPath(model, entity, l->path, &out->lhs.path, error))
        return false;
    const BoundPath& lp = out->lhs.path;
    const bool stringOpKind = op == CmpOp::Like || op == CmpOp::Contains || op == CmpOp::BeginsWith ||
                              op == CmpOp::EndsWith || op == CmpOp::Matches;
    // Options alone are enough to demand text: age ==[c] 5 is refused on a number just as age LIKE
    // "5" is.
    if (stringOpKind || n.options) {
        if (lp.kind != BoundPath::Attribute || lp.type != AttrType::String)
            return fail(QStringLiteral("a text operator on a key path that is no text"));
    }
    if (lp.kind == BoundPath::ObjectRef && op != CmpOp::Eq && op != CmpOp::Ne && op != CmpOp::In)
        return fail(QStringLiteral("objects compare only with ==, != and IN"));
    if (r->kind == ExprNode::KeyPath) {
        if (op == CmpOp::In || op == CmpOp::Between || stringOpKind)
            return fail(QStringLiteral("this operator takes a value"));
        out->rhs.isPath = true;
        if (!bindPath(model, entity, r->path, &out->rhs.path, error))
            return false;
        const BoundPath& rp = out->rhs.path;
        // The types must be identical, as no conversion takes place between two paths: an Int16
        // path against an Int32 path is refused, and so is a count against an Int64 attribute.
        if (rp.kind != lp.kind || (lp.kind == BoundPath::Attribute && rp.type != lp.type) ||
            (lp.kind == BoundPath::ObjectRef && rp.refEntity != lp.refEntity))
            return fail(QStringLiteral("key paths of different types"));
        return true;
    }
    if (op == CmpOp::In || op == CmpOp::Between) {
        out->rhs.isList = true;
        std::vector<const ExprNode*> items;
        // A nil in place of the list is accepted and leaves items empty: IN then matches nothing,
        // while BETWEEN fails on its number of values.
        if (r->kind == ExprNode::Aggregate) {
            for (const auto& it : r->items)
                items.push_back(&it);
        } else if (r->kind == ExprNode::Constant && !r->value.isValid()) {
            // nil list: nothing matches
        } else {
            return fail(QStringLiteral("IN and BETWEEN take a list"));
        }
        for (const ExprNode* it : items) {
            if (it->kind != ExprNode::Constant)
                return fail(QStringLiteral("lists hold values only"));
            bool bad = false;
            QVariant v = normalizeFor(lp, it->value, &bad);
            // An unfit or nil bound spoils a BETWEEN as a whole, but IN merely drops such items,
            // since they could not match: age IN {1, "x", nil, 3} keeps 1 and 3.
            if (op == CmpOp::Between && (bad || !v.isValid()))
                out->rhs.bad = true;
            else if (!bad && v.isValid())
                out->rhs.list.push_back(v);
        }
        if (op == CmpOp::Between && items.size() != 2)
            return fail(QStringLiteral("BETWEEN takes two values"));
        return true;
    }
    if (r->kind != ExprNode::Constant)
        return fail(QStringLiteral("a list where a value belongs"));
    bool bad = false;
    // A text pattern is kept as given and folded at each evaluation; anything but a string marks
    // the comparison as bad.
    if (stringOpKind) {
        if (r->value.typeId() != QMetaType::QString)
            bad = true;
        else
            out->rhs.value = r->value;
    } else {
        out->rhs.value = normalizeFor(lp, r->value, &bad);
    }
    // Not an error: age == "x" binds and is false for each object, while age != "x" is true.
    out->rhs.bad = bad;
    return true;
}

// Nil equals nil and nothing else. Both values must already be normalised for the path p.
bool valuesEqual(const BoundPath& p, const QVariant& a, const QVariant& b) {
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (p.kind == BoundPath::ObjectRef)
        return a.value<ObjectId>() == b.value<ObjectId>();
    return valuerules::compare(p.kind == BoundPath::Count ? AttrType::Int64 : p.type, a, b) == 0;
}

// Evaluates a bound tree for one object. AND and OR stop at the left side if it decides, which
// also saves loading the related objects the right side would need.
bool evalNode(const BoundNode& n, Object& o) {
    switch (n.kind) {
    case BoundNode::True:
        return true;
    case BoundNode::False:
        return false;
    case BoundNode::And:
        return evalNode(n.children[0], o) && evalNode(n.children[1], o);
    case BoundNode::Or:
        return evalNode(n.children[0], o) || evalNode(n.children[1], o);
    case BoundNode::Not:
        return !evalNode(n.children[0], o);
    case BoundNode::Compare:
        break;
    }
    const BoundPath& lp = n.lhs.path;
    const QVariant lv = pathValue(o, lp);
    QVariant rv;
    if (n.rhs.isPath) {
        rv = pathValue(o, n.rhs.path);
    } else if (n.rhs.bad) {
        // An unsuitable constant differs from whatever the object holds, so only != is true; this
        // holds for an object with nil as well.
        return n.op == CmpOp::Ne;
    } else {
        rv = n.rhs.value;
    }
    const AttrType t = lp.kind == BoundPath::Count ? AttrType::Int64 : lp.type;
    switch (n.op) {
    case CmpOp::Eq:
        // Options go through the text rules only if both sides have a value; a nil is left to
        // valuesEqual, so it does not pass for an empty text.
        if (n.options && lv.isValid() && rv.isValid())
            return valuerules::stringOp(CmpOp::Eq, n.options, lv.toString(), rv.toString());
        return valuesEqual(lp, lv, rv);
    case CmpOp::Ne:
        if (n.options && lv.isValid() && rv.isValid())
            return valuerules::stringOp(CmpOp::Ne, n.options, lv.toString(), rv.toString());
        return !valuesEqual(lp, lv, rv);
    case CmpOp::Lt:
    case CmpOp::Le:
    case CmpOp::Gt:
    case CmpOp::Ge: {
        // Nil has no place in the order, so age < 5 and age >= 5 are both false for an object
        // without an age, while NOT (age < 5) is true.
        if (!lv.isValid() || !rv.isValid())
            return false;
        if (n.options)
            return valuerules::stringOp(n.op, n.options, lv.toString(), rv.toString());
        int c = valuerules::compare(t, lv, rv);
        return n.op == CmpOp::Lt ? c < 0 : n.op == CmpOp::Le ? c <= 0 : n.op == CmpOp::Gt ? c > 0 : c >= 0;
    }
    case CmpOp::Between: {
        // Both bounds are included, and they are not swapped: BETWEEN {10, 5} matches nothing.
        if (!lv.isValid() || n.rhs.list.size() != 2)
            return false;
        if (n.options)
            return valuerules::stringOp(CmpOp::Ge, n.options, lv.toString(), n.rhs.list[0].toString()) &&
                   valuerules::stringOp(CmpOp::Le, n.options, lv.toString(), n.rhs.list[1].toString());
        return valuerules::compare(t, lv, n.rhs.list[0]) >= 0 &&
               valuerules::compare(t, lv, n.rhs.list[1]) <= 0;
    }
    case CmpOp::In:
        // Nil is never a member of a list; bindNode has already removed nil from the items.
        if (!lv.isValid())
            return false;
        for (const QVariant& m : n.rhs.list) {
            if (n.options ? valuerules::stringOp(CmpOp::Eq, n.options, lv.toString(), m.toString())
                          : valuesEqual(lp, lv, m))
                return true;
        }
        return false;
    default:
        if (!lv.isValid() || !rv.isValid())
            return false;
        return valuerules::stringOp(n.op, n.options, lv.toString(), rv.toString());
    }
}

} // namespace

// Follows the bound steps from the object and returns the value at the end. A to-one without a
// target, an object without a context or a target that cannot be loaded gives an invalid value,
// which the comparisons treat as nil.
QVariant pathValue(Object& object, const BoundPath& path) {
    Object* cur = &object;
    // Keeps the current related object alive while cur points to it. On the next step the new
    // object is fetched through cur before the assignment releases the old one.
    ObjectPtr hold;
    for (const PropertyDesc* step : path.toOnes) {
        QVariant v = cur->value(step->index);
        if (!v.isValid() || !cur->context())
            return {};
        hold = cur->context()->objectWithId(v.value<ObjectId>());
        if (!hold || !hold->fireFault())
            return {};
        cur = hold.get();
    }
    if (path.self)
        return QVariant::fromValue(cur->objectId());
    // Counts the ids of the relationship, so the related objects themselves are not fetched here.
    if (path.count)
        return qlonglong(cur->toManyIds(path.final->name).size());
    return cur->value(path.final->index);
}

std::shared_ptr<BoundPredicate> BoundPredicate::bind(const Predicate& p, const Model& model,
                                                     const EntityDesc& entity, Error* error) {
    // An invalid predicate must stop here: its False root would bind without complaint and the
    // parse error would be lost.
    if (!p.isValid()) {
        setError(error, Error::make(kCocoaErrorDomain, codes::BadRequest, p.errorString()));
        return nullptr;
    }
    auto b = std::make_shared<BoundPredicate>();
    // The entity is kept by address, and the bound paths point to property descriptions in the
    // model, so the model must outlive the bound predicate.
    b->m_entity = &entity;
    if (!bindNode(model, entity, *p.root(), &b->m_root, error))
        return nullptr;
    return b;
}

// The object is not const because reading it may load related objects. It must fit the entity used
// in bind, since values are read by the property indices found there.
bool BoundPredicate::evaluate(Object& object) const {
    return evalNode(m_root, object);
}

// ---------------------------------------------------------------- key-value objects

namespace {

// The attribute type a held value stands for; false when it stands for none the rules know.
bool typeOfHeld(const QVariant& v, AttrType* type) {
    // Bool is tested before isNumberType, which would accept it too and make it an Int64. Integers
    // of any width become Int64, and a float becomes Double.
    const int t = v.typeId();
    if (t == QMetaType::QString)
        *type = AttrType::String;
    else if (t == qMetaTypeId<Decimal>())
        *type = AttrType::Decimal;
    else if (t == QMetaType::Double || t == QMetaType::Float)
        *type = AttrType::Double;
    else if (t == QMetaType::Bool)
        *type = AttrType::Bool;
    else if (valuerules::isNumberType(t))
        *type = AttrType::Int64;
    else if (t == QMetaType::QDateTime)
        *type = AttrType::Date;
    else if (t == QMetaType::QByteArray)
        *type = AttrType::Binary;
    else
        return false;
    return true;
}

// Brings two held values to one type: the wider of two numbers, else both of the left's type.
bool commonType(const QVariant& a, const QVariant& b, AttrType* type) {
    AttrType ta, tb;
    if (!typeOfHeld(a, &ta) || !typeOfHeld(b, &tb))
        return false;
    // Orders the number types by width, with 0 for types that are no numbers. An integer with a
    // double is thus compared as Double, and a bool with an integer as Int64, where true equals 1.
    auto rank = [](AttrType t) {
        switch (t) {
        case AttrType::Bool:
            return 1;
        case AttrType::Int64:
            return 2;
        case AttrType::Decimal:
            return 3;
        case AttrType::Double:
            return 4;
        default:
            return 0;
        }
    };
    // Types without a rank must already agree: a string and a number, or a string and a date, have
    // no common type.
    if (rank(ta) && rank(tb))
        *type = rank(ta) >= rank(tb) ? ta : tb;
    else if (ta == tb)
        *type = ta;
    else
        return false;
    return true;
}

// Compares two held values: false in *ok when they cannot be of one type.
int compareHeld(const QVariant& a, const QVariant& b, const QString& comparison, bool* ok) {
    AttrType t;
    *ok = commonType(a, b, &t);
    if (!*ok)
        return 0;
    bool okA = false, okB = false;
    // Both are normalised to the common type, because valuerules::compare reads them as that type
    // without checking. The result means something only if *ok is true.
    const QVariant na = valuerules::normalize(t, a, &okA), nb = valuerules::normalize(t, b, &okB);
    *ok = okA && okB;
    return *ok ? valuerules::compare(t, na, nb, comparison) : 0;
}

// A variable left unsubstituted and a list both read as nil here, whereas bindNode reports them as
// errors.
QVariant exprValue(const ExprNode& e, const ValueForKeyPath& get) {
    switch (e.kind) {
    case ExprNode::Constant:
        return e.value;
    case ExprNode::KeyPath:
        return get(e.path);
    case ExprNode::Variable:
    case ExprNode::Aggregate:
        break;
    }
    return {};
}

// Two missing values are equal, and one alone is not. Values of different types are unequal and
// not an error: the text 5 does not equal the number 5, but 5 equals 5.0.
bool heldEqual(const QVariant& a, const QVariant& b, int options) {
    if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull())
        return (!a.isValid() || a.isNull()) == (!b.isValid() || b.isNull());
    if (options && a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return valuerules::stringOp(CmpOp::Eq, options, a.toString(), b.toString());
    // Ids are compared directly, since typeOfHeld does not know their type; an id never equals a
    // value of another type.
    if (a.typeId() == qMetaTypeId<ObjectId>() || b.typeId() == qMetaTypeId<ObjectId>())
        return a.typeId() == b.typeId() && a.value<ObjectId>() == b.value<ObjectId>();
    bool ok = false;
    const int c = compareHeld(a, b, QString(), &ok);
    return ok && c == 0;
}

bool hasValue(const QVariant& v) {
    return v.isValid() && !v.isNull();
}

// Evaluates the unbound tree, asking get for a key path each time one is met. Nothing has been
// checked beforehand, so operands that do not fit together make a comparison false, or true for
// !=, instead of raising an error.
bool evalKeyValue(const PredicateNode& n, const ValueForKeyPath& get) {
    switch (n.kind) {
    case PredicateNode::True:
        return true;
    case PredicateNode::False:
        return false;
    case PredicateNode::And:
        return evalKeyValue(*n.children[0], get) && evalKeyValue(*n.children[1], get);
    case PredicateNode::Or:
        return evalKeyValue(*n.children[0], get) || evalKeyValue(*n.children[1], get);
    case PredicateNode::Not:
        return !evalKeyValue(*n.children[0], get);
    case PredicateNode::Compare:
        break;
    }
    const QVariant lv = exprValue(n.lhs, get);
    if (n.op == CmpOp::In || n.op == CmpOp::Between) {
        // The right side must be a list in the tree itself; a key path whose value is a list does
        // not count as one.
        if (!hasValue(lv) || n.rhs.kind != ExprNode::Aggregate)
            return false;
        std::vector<QVariant> items;
        // List members are evaluated like operands, so a key path may serve as a bound, as in x
        // BETWEEN {low, high}; a bound predicate takes constants only.
        for (const ExprNode& it : n.rhs.items)
            items.push_back(exprValue(it, get));
        if (n.op == CmpOp::In) {
            for (const QVariant& m : items)
                if (hasValue(m) && heldEqual(lv, m, n.options))
                    return true;
            return false;
        }
        if (items.size() != 2 || !hasValue(items[0]) || !hasValue(items[1]))
            return false;
        if (n.options && lv.typeId() == QMetaType::QString)
            return valuerules::stringOp(CmpOp::Ge, n.options, lv.toString(), items[0].toString()) &&
                   valuerules::stringOp(CmpOp::Le, n.options, lv.toString(), items[1].toString());
        bool ok1 = false, ok2 = false;
        const int c1 = compareHeld(lv, items[0], QString(), &ok1);
        const int c2 = compareHeld(lv, items[1], QString(), &ok2);
        // Both comparisons must be possible, because an impossible one returns 0 and would
        // otherwise look like a value equal to the bound.
        return ok1 && ok2 && c1 >= 0 && c2 <= 0;
    }
    const QVariant rv = exprValue(n.rhs, get);
    switch (n.op) {
    case CmpOp::Eq:
        return heldEqual(lv, rv, n.options);
    case CmpOp::Ne:
        return !heldEqual(lv, rv, n.options);
    case CmpOp::Lt:
    case CmpOp::Le:
    case CmpOp::Gt:
    case CmpOp::Ge: {
        // As with bound predicates, a missing value is neither less nor greater than anything.
        if (!hasValue(lv) || !hasValue(rv))
            return false;
        int c = 0;
        if (n.options && lv.typeId() == QMetaType::QString && rv.typeId() == QMetaType::QString) {
            return valuerules::stringOp(n.op, n.options, lv.toString(), rv.toString());
        }
        bool ok = false;
        c = compareHeld(lv, rv, QString(), &ok);
        if (!ok)
            return false;
        return n.op == CmpOp::Lt ? c < 0 : n.op == CmpOp::Le ? c <= 0 : n.op == CmpOp::Gt ? c > 0 : c >= 0;
    }
    default:
        // The text operators take strings only and convert nothing: the number 12 does not begin
        // with the text 1.
        if (!hasValue(lv) || !hasValue(rv) || lv.typeId() != QMetaType::QString ||
            rv.typeId() != QMetaType::QString)
            return false;
        return valuerules::stringOp(n.op, n.options, lv.toString(), rv.toString());
    }
}

} // namespace

// A predicate that failed to parse is false for any object, even if it was negated, because
// validity is tested before the tree.
bool evaluatePredicate(const Predicate& predicate, const ValueForKeyPath& valueForKeyPath) {
    if (!predicate.isValid() || !predicate.root())
        return false;
    return evalKeyValue(*predicate.root(), valueForKeyPath);
}

// Prepares a single text comparison for use on many values: the pattern is folded once here
// instead of at each evaluation. Gives nullopt unless the predicate is just one key path against a
// constant string, and the caller then has to use evaluatePredicate.
std::optional<KeyTextMatch> KeyTextMatch::of(const Predicate& predicate) {
    const PredicateNode* n = predicate.isValid() ? predicate.root() : nullptr;
    if (!n || n->kind != PredicateNode::Compare || n->lhs.kind != ExprNode::KeyPath ||
        n->rhs.kind != ExprNode::Constant || n->rhs.value.typeId() != QMetaType::QString ||
        !hasValue(n->rhs.value))
        return std::nullopt;
    // The operators evaluatePredicate gives to the text rules alone.
    switch (n->op) {
    // MATCHES is not among these, because it works on a regular expression and not on folded text.
    // Equality and order are left out too, as evaluatePredicate has rules of its own for them.
    case CmpOp::Like:
    case CmpOp::Contains:
    case CmpOp::BeginsWith:
    case CmpOp::EndsWith:
        return KeyTextMatch(n->lhs.path, n->op, n->options, foldString(n->rhs.value.toString(), n->options));
    default:
        return std::nullopt;
    }
}

// Lets a caller fold a value once, keep the result and test it through matchesFolded as often as
// needed.
QString KeyTextMatch::fold(const QString& value) const {
    return foldString(value, m_options);
}

// The text must come from fold of a matcher with the same options; unfolded text would miss
// matches that differ only in case or marks.
bool KeyTextMatch::matchesFolded(const QString& folded) const {
    return compareFolded(m_op, folded, m_pattern);
}

// Folds and tests in one go. Missing values and values that are not strings do not match, the same
// answer evaluatePredicate gives for them.
bool KeyTextMatch::matches(const QVariant& value) const {
    return hasValue(value) && value.typeId() == QMetaType::QString && matchesFolded(fold(value.toString()));
}

bool evaluatePredicate(const Predicate& predicate, const QVariantMap& object) {
    // The whole key path is one key of the map: a.b looks for an entry named a.b and does not
    // descend into a nested map. A missing entry reads as nil.
    return evaluatePredicate(predicate, [&object](const QString& keyPath) { return object.value(keyPath); });
}

// Goes through the descriptors in order, and the first one that finds a difference decides. Values
// are fetched only as far as needed, so a later key is not read once an earlier one has settled
// the order.
int compareByDescriptors(const QList<SortDescriptor>& sort, const ValueForKeyPath& a,
                         const ValueForKeyPath& b) {
    for (const SortDescriptor& d : sort) {
        const QVariant va = a(d.keyPath), vb = b(d.keyPath);
        const bool na = !hasValue(va), nb = !hasValue(vb);
        int c = 0;
        if (na || nb) {
            // A missing value sorts before a present one when ascending and, through the change of
            // sign below, after it when descending.
            c = na == nb ? 0 : (na ? -1 : 1);
        } else {
            bool ok = false;
            c = compareHeld(va, vb, d.comparison, &ok);
            if (!ok) // values of different types order by their type, so the order stays total
                c = va.typeId() < vb.typeId() ? -1 : (va.typeId() > vb.typeId() ? 1 : 0);
        }
        if (c != 0)
            return d.ascending ? c : -c;
    }
    // Equal under all descriptors, or no descriptors at all; the order of such objects is then up
    // to the sort that calls this.
    return 0;
}

} // namespace store
