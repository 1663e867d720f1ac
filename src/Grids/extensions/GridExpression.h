// The arithmetic of user columns: numbers, names, + - * / ^, comparisons (= <> < > <= >=, giving 1 or 0), AND, OR,
// NOT, brackets and the functions IF, ABS, ROUND, INT, MIN, MAX and SQRT. A name is a word of letters, digits, "_" and
// "#", a quoted reference ("..."), or a column name in braces ({...}). A text is read once and evaluated many times.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

/// A text that is no expression, a name without a value, or a division by zero.
class GridExpressionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class GridExpression
{
public:
    /// The value of a name as it stands in the text, quotes or braces included; nothing for a name that has none.
    using Resolver = std::function<std::optional<double>(const QString& name)>;

    /// Raises GridExpressionError on a text that is no expression, and on one longer (4,000 characters) or deeper
    /// (200 levels of brackets, operators or functions) than any that a person writes.
    explicit GridExpression(const QString& text);
    ~GridExpression();
    GridExpression(GridExpression&&) noexcept;
    GridExpression& operator=(GridExpression&&) noexcept;

    /// Raises GridExpressionError when a name has no value or a division is by zero.
    double Evaluate(const Resolver& resolve) const;
    /// The names that the text uses, each once, in the order of their first use.
    const QStringList& Names() const { return FNames; }

    struct Node;

private:
    std::unique_ptr<Node> FRoot;
    QStringList FNames;
};
