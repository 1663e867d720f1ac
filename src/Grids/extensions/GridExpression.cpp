#include "Grids/extensions/GridExpression.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

struct GridExpression::Node
{
    enum Kind
    {
        Number,
        Name,
        Unary,
        Binary,
        Call
    };

    Kind Type = Number;
    double Value = 0;
    QString Text;  // the name, operator or function
    std::vector<std::unique_ptr<Node>> Args;
    int Depth = 1;  // of the tree below and with this node, which evaluating it descends
};

namespace {

using Node = GridExpression::Node;

// Far beyond what a person writes, and far within the stack of the parser and of the evaluation, so that no stored
// text can exhaust it when a layout loads.
constexpr qsizetype LongestText = 4000;
constexpr int DeepestTree = 200;

void CheckDepth(Node& node)
{
    for (const auto& arg : node.Args)
        node.Depth = std::max(node.Depth, arg->Depth + 1);
    if (node.Depth > DeepestTree)
        throw GridExpressionError("Expression nested too deeply");
}

struct Token
{
    enum Kind
    {
        End,
        Number,
        Name,
        Operator
    };
    Kind Type = End;
    QString Text;
    double Value = 0;
};

class Parser
{
public:
    Parser(const QString& text, QStringList& names) : FText(text), FNames(names)
    {
        if (text.size() > LongestText)
            throw GridExpressionError("Expression too long");
        Next();
    }

    std::unique_ptr<Node> Whole()
    {
        auto root = Or();
        if (FToken.Type != Token::End)
            throw GridExpressionError("Unexpected " + FToken.Text.toStdString());
        return root;
    }

private:
    static bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#'; }

    void Next()
    {
        while (FAt < FText.size() && FText[FAt].isSpace())
            ++FAt;
        FToken = {};
        if (FAt >= FText.size())
            return;
        const QChar c = FText[FAt];
        const qsizetype start = FAt;
        if (c.isDigit() || (c == u'.' && FAt + 1 < FText.size() && FText[FAt + 1].isDigit())) {
            while (FAt < FText.size() && (FText[FAt].isDigit() || FText[FAt] == u'.'))
                ++FAt;
            if (FAt < FText.size() && (FText[FAt] == u'e' || FText[FAt] == u'E') && FAt + 1 < FText.size() &&
                (FText[FAt + 1].isDigit() || FText[FAt + 1] == u'-' || FText[FAt + 1] == u'+')) {
                FAt += 2;
                while (FAt < FText.size() && FText[FAt].isDigit())
                    ++FAt;
            }
            bool ok = false;
            FToken = {Token::Number, FText.mid(start, FAt - start), 0};
            FToken.Value = FToken.Text.toDouble(&ok);
            if (!ok)
                throw GridExpressionError("Bad number " + FToken.Text.toStdString());
            return;
        }
        if (c == u'"' || c == u'{') {
            const QChar close = c == u'"' ? u'"' : u'}';
            const qsizetype end = FText.indexOf(close, FAt + 1);
            if (end < 0)
                throw GridExpressionError("Unclosed reference");
            FAt = end + 1;
            FToken = {Token::Name, FText.mid(start, FAt - start), 0};
            return;
        }
        if (IsNameChar(c)) {
            while (FAt < FText.size() && IsNameChar(FText[FAt]))
                ++FAt;
            FToken = {Token::Name, FText.mid(start, FAt - start), 0};
            const QString upper = FToken.Text.toUpper();
            if (upper == "AND" || upper == "OR" || upper == "NOT" || upper == "MOD")
                FToken = {Token::Operator, upper, 0};
            return;
        }
        for (const char* twin : {"<=", ">=", "<>", "!=", "=="})
            if (FText.mid(FAt, 2) == QLatin1String(twin)) {
                FAt += 2;
                FToken = {Token::Operator, QLatin1String(twin), 0};
                if (FToken.Text == "!=")
                    FToken.Text = "<>";
                if (FToken.Text == "==")
                    FToken.Text = "=";
                return;
            }
        if (QStringLiteral("+-*/^()=<>,%").contains(c)) {
            ++FAt;
            FToken = {Token::Operator, QString(c), 0};
            return;
        }
        throw GridExpressionError("Unexpected character");
    }

    bool Is(const char* op) const { return FToken.Type == Token::Operator && FToken.Text == QLatin1String(op); }

    void Expect(const char* op)
    {
        if (!Is(op))
            throw GridExpressionError(std::string("Expected ") + op);
        Next();
    }

    static std::unique_ptr<Node> Make(Node::Kind kind, const QString& text, std::unique_ptr<Node> a,
                                      std::unique_ptr<Node> b = {})
    {
        auto node = std::make_unique<Node>();
        node->Type = kind;
        node->Text = text;
        node->Args.push_back(std::move(a));
        if (b)
            node->Args.push_back(std::move(b));
        CheckDepth(*node);
        return node;
    }

    template <typename Lower>
    std::unique_ptr<Node> Left(Lower lower, std::initializer_list<const char*> ops)
    {
        auto left = (this->*lower)();
        for (;;) {
            const char* found = nullptr;
            for (const char* op : ops)
                if (Is(op))
                    found = op;
            if (!found)
                return left;
            Next();
            left = Make(Node::Binary, QLatin1String(found), std::move(left), (this->*lower)());
        }
    }

    // Counts the parser's own descent, which brackets, signs and NOT deepen before any node is made.
    class Descent
    {
    public:
        explicit Descent(int& depth) : FDepth(depth)
        {
            if (FDepth >= DeepestTree)
                throw GridExpressionError("Expression nested too deeply");
            ++FDepth;
        }
        ~Descent() { --FDepth; }
        Descent(const Descent&) = delete;
        Descent& operator=(const Descent&) = delete;

    private:
        int& FDepth;
    };

    std::unique_ptr<Node> Or()
    {
        const Descent descent(FDescent);
        return Left(&Parser::And, {"OR"});
    }
    std::unique_ptr<Node> And() { return Left(&Parser::Not, {"AND"}); }
    std::unique_ptr<Node> Not()
    {
        if (Is("NOT")) {
            const Descent descent(FDescent);
            Next();
            return Make(Node::Unary, "NOT", Not());
        }
        return Compare();
    }
    std::unique_ptr<Node> Compare() { return Left(&Parser::Sum, {"=", "<>", "<", ">", "<=", ">="}); }
    std::unique_ptr<Node> Sum() { return Left(&Parser::Product, {"+", "-"}); }
    std::unique_ptr<Node> Product() { return Left(&Parser::Sign, {"*", "/", "%", "MOD"}); }
    std::unique_ptr<Node> Sign()
    {
        if (Is("-") || Is("+")) {
            const Descent descent(FDescent);
            const QString op = FToken.Text;
            Next();
            return Make(Node::Unary, op, Sign());
        }
        return Power();
    }
    std::unique_ptr<Node> Power()
    {
        auto base = Primary();
        if (Is("^")) {
            const Descent descent(FDescent);
            Next();
            return Make(Node::Binary, "^", std::move(base), Sign());
        }
        return base;
    }
    std::unique_ptr<Node> Primary()
    {
        auto node = std::make_unique<Node>();
        if (FToken.Type == Token::Number) {
            node->Value = FToken.Value;
            Next();
            return node;
        }
        if (Is("(")) {
            Next();
            auto inner = Or();
            Expect(")");
            return inner;
        }
        if (FToken.Type != Token::Name)
            throw GridExpressionError(FToken.Type == Token::End ? "Unexpected end" : "Unexpected operator");
        const QString name = FToken.Text;
        Next();
        if (Is("(") && !name.startsWith(u'"') && !name.startsWith(u'{')) {
            Next();
            node->Type = Node::Call;
            node->Text = name.toUpper();
            if (!Is(")"))
                for (node->Args.push_back(Or()); Is(",");) {
                    Next();
                    node->Args.push_back(Or());
                }
            Expect(")");
            CheckDepth(*node);
            static const std::map<QString, std::pair<size_t, size_t>> arities{
                {"IF", {3, 3}},   {"ABS", {1, 1}},  {"ROUND", {1, 2}}, {"INT", {1, 1}},
                {"MIN", {1, 99}}, {"MAX", {1, 99}}, {"SQRT", {1, 1}}};
            const auto arity = arities.find(node->Text);
            if (arity == arities.end() || node->Args.size() < arity->second.first ||
                node->Args.size() > arity->second.second)
                throw GridExpressionError("Unknown function " + name.toStdString());
            return node;
        }
        node->Type = Node::Name;
        node->Text = name;
        if (!FNames.contains(name))
            FNames << name;
        return node;
    }

    const QString& FText;
    QStringList& FNames;
    qsizetype FAt = 0;
    int FDescent = 0;
    Token FToken;
};

double Divide(double a, double b)
{
    if (b == 0)
        throw GridExpressionError("Division by zero");
    return a / b;
}

double Eval(const Node& node, const GridExpression::Resolver& resolve)
{
    const auto arg = [&](size_t i) { return Eval(*node.Args[i], resolve); };
    switch (node.Type) {
    case Node::Number:
        return node.Value;
    case Node::Name:
        if (const auto value = resolve ? resolve(node.Text) : std::nullopt)
            return *value;
        throw GridExpressionError("No value for " + node.Text.toStdString());
    case Node::Unary:
        if (node.Text == "NOT")
            return arg(0) == 0 ? 1 : 0;
        return node.Text == "-" ? -arg(0) : arg(0);
    case Node::Binary: {
        const QString& op = node.Text;
        if (op == "AND")
            return arg(0) != 0 && arg(1) != 0 ? 1 : 0;
        if (op == "OR")
            return arg(0) != 0 || arg(1) != 0 ? 1 : 0;
        const double a = arg(0), b = arg(1);
        if (op == "+")
            return a + b;
        if (op == "-")
            return a - b;
        if (op == "*")
            return a * b;
        if (op == "/")
            return Divide(a, b);
        if (op == "%" || op == "MOD")
            return b == 0 ? throw GridExpressionError("Division by zero") : std::fmod(a, b);
        if (op == "^") {
            const double power = std::pow(a, b);
            if (!std::isfinite(power))
                throw GridExpressionError("Power out of range");
            return power;
        }
        if (op == "=")
            return a == b;
        if (op == "<>")
            return a != b;
        if (op == "<")
            return a < b;
        if (op == ">")
            return a > b;
        if (op == "<=")
            return a <= b;
        return a >= b;
    }
    case Node::Call: {
        const QString& f = node.Text;
        if (f == "IF")
            return arg(0) == 1 ? arg(1) : arg(2);
        if (f == "ABS")
            return std::abs(arg(0));
        if (f == "INT")
            return std::trunc(arg(0));
        if (f == "SQRT") {
            const double a = arg(0);
            return a < 0 ? throw GridExpressionError("Root of a negative number") : std::sqrt(a);
        }
        if (f == "ROUND") {
            const double scale = node.Args.size() > 1 ? std::pow(10.0, std::round(arg(1))) : 1;
            return std::round(arg(0) * scale) / scale;
        }
        double best = arg(0);
        for (size_t i = 1; i < node.Args.size(); ++i)
            best = f == "MIN" ? std::min(best, arg(i)) : std::max(best, arg(i));
        return best;
    }
    }
    return 0;
}

}  // namespace

GridExpression::GridExpression(const QString& text)
{
    FRoot = Parser(text, FNames).Whole();
}

GridExpression::~GridExpression() = default;
GridExpression::GridExpression(GridExpression&&) noexcept = default;
GridExpression& GridExpression::operator=(GridExpression&&) noexcept = default;

double GridExpression::Evaluate(const Resolver& resolve) const
{
    const double value = Eval(*FRoot, resolve);
    if (!std::isfinite(value))
        throw GridExpressionError("Not a number");
    return value;
}
