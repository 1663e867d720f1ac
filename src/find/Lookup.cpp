#include "find/Lookup.h"

#include "find/Find.h"
#include "session/DC_user_Unit.h"
#include "session/Languages.h"
#include "session/Trees.h"

namespace {

Sql AnyIs(const QList<Sql>& expressions, const Sql& test)
{
    QList<Sql> conditions;
    for (const Sql& expression : expressions) {
        if (!expression.IsEmpty())
            conditions << Sql("{} {}", expression, test);
    }
    return conditions.isEmpty() ? Sql("false") : AnyOf(conditions);
}

}  // namespace

LookupColumn Shown(const Sql& expression, Tag caption, int width)
{
    return {expression, caption, width};
}

LookupColumn Shown(const Sql& expression, const QString& caption, int width)
{
    return {expression, caption, width};
}

LookupColumn Hidden(const Sql& expression)
{
    return {.Expression = expression, .Visible = false};
}

LookupColumn Guarded(LookupColumn column, bool hasRight)
{
    column.Visible = column.Visible && hasRight;
    column.Withheld = !hasRight;
    return column;
}

Sql Search::Pattern() const
{
    if (Kind == MatchKind::StartsWith)
        return QuotedSqlStr(EscapeBackslashes(Text) + u'%');
    if (Kind == MatchKind::EndsWith)
        return QuotedSqlStr(u'%' + EscapeBackslashes(Text));
    return SqlLikeStr(Text);
}

Sql Search::Like(const QList<Sql>& expressions) const
{
    return AnyIs(expressions, Sql("like {}", Pattern()));
}

Sql Search::Contains(const Sql& arabicName, const Sql& latinName) const
{
    return TBC_Languages::addLikeFieldnametoSql(arabicName, latinName, Text);
}

Sql Search::CodeAndName(const Sql& code, char separator, const Sql& arabicName, const Sql& latinName) const
{
    const auto joined = [&](const Sql& name) { return Sql("concat({}, {}, {})", code, separator, name); };
    return Like({joined(arabicName), joined(latinName)});
}

Sql Search::Equals(const QList<Sql>& expressions) const
{
    return AnyIs(expressions, Sql("= {}", Text));
}

Sql Search::ExactFirst(const QList<Sql>& expressions, const Sql& then) const
{
    return Sql::Join({SqlIf(!Text.isEmpty(), Sql("{} desc", Equals(expressions))), then});
}

Sql Search::Name(const Sql& arabicName, const Sql& latinName, const Sql& alias) const
{
    return Sql("{} as {}", Session.NameColumn(arabicName, latinName), alias.IsEmpty() ? arabicName : alias);
}

Sql Search::Captioned(const Sql& expression, Tag caption) const
{
    return Sql("{} as {}", expression, Session.Text(caption));
}

LookupColumn Search::Balance(const Sql& expression, int width) const
{
    return Guarded(Shown(expression, 82_tag, width), Company.Permission_ShowAccBalance);
}

Sql Search::WithinLevel(const Sql& column) const
{
    return Sql("and {} <= {}", column, Session.user->per_level);
}

Sql Search::OutsideSubtree(int root, const TreeTable& tree) const
{
    if (root == 0)
        return {};
    return Sql("and {} not in {}", Identifier(tree.IdColumn), Functions.GetBranch(root, tree));
}

Sql OnlyId(const Sql& column, int id)
{
    return SqlIf(id != 0, Sql("and {} = {}", column, id));
}

Sql ExceptId(const Sql& column, int id)
{
    return SqlIf(id != 0, Sql("and {} <> {}", column, id));
}

Sql OnlyIds(const Sql& column, const IdList& ids)
{
    return SqlIf(!ids.isEmpty(), Sql("and {} in {}", column, ids));
}

Sql ExceptTexts(const Sql& column, const QStringList& texts)
{
    return SqlIf(!texts.isEmpty(), Sql("and {} not in {}", column, texts));
}

Sql Also(const Sql& condition)
{
    return Clause("and", AllOf({condition}));
}

Sql AccountBalance()
{
    return "if( (acc_balance>0) and  (acc_balance<0.0000001),0,acc_balance)";
}

Sql RoundedAccountBalance()
{
    return Sql("round({},4)", AccountBalance());
}

Lookup Named(const Search& search, const NameList& list)
{
    const bool hasLatin = !list.LatinName.IsEmpty();
    Lookup lookup{
        .Keys = {list.Id.Text(), list.Name.Text()},
        .Columns = {Hidden(list.Id),
                    Shown(hasLatin ? search.Name(list.Name, list.LatinName) : list.Name, list.Caption, list.Width)},
        .From = list.Table,
        .Match = list.AlwaysContains ? search.Contains(list.Name, hasLatin ? list.LatinName : list.Name)
                                     : search.Like({list.Name, list.LatinName}),
        .Filter = list.Filter,
    };
    if (list.NameFirst)
        lookup.Columns.swapItemsAt(0, 1);
    if (list.Order == NameList::ById)
        lookup.Order = list.Id;
    if (list.Order == NameList::ExactThenId)
        lookup.Order = search.ExactFirst({Sql("{}.{}", list.Table, list.Name), list.LatinName}, list.Id);
    if (list.Narrows)
        lookup.NarrowBy = {list.Name.Text()};
    return lookup;
}

Lookup NamedExactly(const Search& search, NameList list)
{
    list.Width = 90;
    list.Order = NameList::ExactThenId;
    list.NameFirst = true;
    list.Narrows = true;
    return Named(search, list);
}

Lookup NothingToSearch()
{
    return {.Columns = {Hidden("'' as f")}, .From = "dual", .Match = "false"};
}

Lookup CodedGroups(const Search& search, const char* table, const Sql& alias, int exceptGroupId)
{
    const Sql title = "concat(group_code, ' - ', group_name)";
    return {
        .Keys = {"ID", alias.Text()},
        .Columns = {Hidden("ID"), Shown(Sql("{} as {}", title, alias), 552_tag)},
        .From = Sql("{}", Identifier(table)),
        .Match = search.Like({title}),
        .Filter = search.OutsideSubtree(exceptGroupId, {table, "ID", "ID_PARENT"}),
    };
}

Sql FixedRows(const QList<std::pair<int, QString>>& rows, const Sql& idAlias, const Sql& textAlias)
{
    QList<Sql> selects{Sql("select 0 as {}, '' as {} from dual where false", idAlias, textAlias)};
    for (const auto& [id, text] : rows)
        selects << Sql("select {}, {}", id, QuotedSqlStr(text));
    return Sql::Join(selects, " union all ");
}
