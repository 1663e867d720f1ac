// The option showingAccName: the text that shows an account beside its code, as a select-list item over acc_account
// whose alias is acnc. It is stored SQL, so it is taken only in the forms that its values have: a column of the account
// table, CONCAT of such columns and quoted texts, and IFNULL of two of them, each nesting the others.
#pragma once

#include "core/sql/Sql.h"

#include <QSet>
#include <optional>

class Tconnection;

inline constexpr char AccountNameOptionKey[] = "showingAccName";
inline constexpr int AccountNameRefusal = 4011;

// The item rebuilt from its parts, every column qualified by acc_account; nothing when the text has another form or
// names a column outside `columns` (lower case). Where `latin` is set, the Arabic name Acc_Name stands for the name in
// a Latin language: the Latin name Acc_ename, or the Arabic one where the account has none; unless the text names
// Acc_ename itself, and so has chosen its names already.
std::optional<Sql> ParseAccountNameOption(const QString& text, const QSet<QString>& columns, bool latin = false);

// The columns of acc_account that the option may name: all but the balances, which follow a right of their own.
QSet<QString> AccountNameColumns(Tconnection& connection);
