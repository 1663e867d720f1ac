#include "accounts/TreeCodes.h"

#include "accounts/vouchers/Undo.h"
#include "core/QorvanConnection.h"

namespace {

// While siblings are renumbered each waits under this letter and its id, which is distinct and no one's code.
constexpr char WaitingMark = '~';

bool IsNumber(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar letter) { return letter >= u'0' && letter <= u'9'; });
}

// One more, no narrower than before. It works on the text, since a code may be longer than any integer and may begin
// with zeros. What is no number counts as 0.
QString Successor(QString number)
{
    if (!IsNumber(number))
        return "1";
    for (qsizetype at = number.size() - 1; at >= 0; --at) {
        if (number[at] != u'9') {
            number[at] = QChar(number[at].unicode() + 1);
            return number;
        }
        number[at] = u'0';
    }
    return u'1' + number;
}

QString NextSiblingCode(const QString& sibling, qsizetype fatherLength)
{
    return sibling.left(fatherLength) + Successor(sibling.mid(fatherLength));
}

class CodeTable
{
public:
    CodeTable(Tconnection& connection, const CodedTree& tree)
        : Table(tree.Tree.Table), Id(tree.Tree.IdColumn), Father(tree.Tree.FatherColumn), Code(tree.CodeColumn),
          FConnection(connection), FContinueWidest(tree.ContinueWidest)
    {
    }

    QString CodeOf(int id) const
    {
        return FConnection.RunSelect(Sql("select {} from {} where {} = {}", Code, Table, Id, id), "");
    }

    void SetCode(int id, const QString& code) const
    {
        FConnection.Execute(Sql("update {} set {} = {} where {} = {}", Table, Code, code, Id, id));
    }

    IdList Children(int fatherId, const Sql& order) const
    {
        return FConnection.SelectIds(
            Sql("select {} from {} where {} order by {}", Id, Table, IsChildOf(fatherId), order));
    }

    QString NextCode(int fatherId) const { return FirstFree(fatherId > 0 ? ChildCandidate(fatherId) : TopCandidate()); }

    void Renumber(int fatherId, int placeLast) const
    {
        const IdList children = Children(fatherId, Sql("{} = {}, {}, {}", Id, placeLast, Code, Id));
        if (children.isEmpty())
            return;
        FConnection.Execute(
            Sql("update {} set {} = concat({}, {}) where {}", Table, Code, WaitingMark, Id, IsChildOf(fatherId)));
        const qsizetype fatherLength = CodeOf(fatherId).size();
        QString code;
        for (const int child : children) {
            code = code.isEmpty() ? NextCode(fatherId) : FirstFree(NextSiblingCode(code, fatherLength));
            SetCode(child, code);
            Renumber(child, 0);
        }
    }

    const Identifier Table, Id, Father, Code;

private:
    Sql IsChildOf(int fatherId) const
    {
        return fatherId > 0 ? Sql("{} = {}", Father, fatherId) : Sql("ifnull({}, 0) = 0", Father);
    }

    // The greatest code of the children; `widthOrder` picks among their widths first.
    QString GreatestCode(int fatherId, const Sql& widthOrder) const
    {
        return FConnection.RunSelect(
            Sql("select {} from {} where {} and left({}, 1) not in ('', {}) order by {} limit 1", Code, Table,
                IsChildOf(fatherId), Code, WaitingMark, Sql::Join({widthOrder, Sql("{} desc", Code)})),
            "");
    }

    QString TopCandidate() const
    {
        QString greatest = GreatestCode(0, SqlIf(!FContinueWidest, Sql("char_length({}) desc", Code)));
        while (greatest.startsWith(u'0'))
            greatest.remove(0, 1);
        return Successor(greatest);
    }

    QString ChildCandidate(int fatherId) const
    {
        const QString fatherCode = CodeOf(fatherId);
        const QString greatest =
            GreatestCode(fatherId, Sql("char_length({}) {}", Code, SqlIf(FContinueWidest, "desc")));
        if (!greatest.isEmpty())
            return NextSiblingCode(greatest, fatherCode.size());
        // Wide enough for all the children that still need a code.
        const qsizetype width = QString::number(Children(fatherId, "1").size()).size();
        return fatherCode + QStringLiteral("1").rightJustified(width, u'0');
    }

    QString FirstFree(QString code) const
    {
        while (FConnection.CheckIfQueryHaveResult(Sql("select 1 from {} where {} = {} limit 1", Table, Code, code)))
            code = Successor(code);
        return code;
    }

    Tconnection& FConnection;
    bool FContinueWidest;
};

void RecodeBehindSiblings(const CodeTable& table, int fatherId)
{
    for (const int child : table.Children(fatherId, "1")) {
        table.SetCode(child, table.NextCode(fatherId));
        RecodeBehindSiblings(table, child);
    }
}

}  // namespace

QString GenerateTreeCode(Tconnection& connection, const CodedTree& tree, int fatherId)
{
    return CodeTable(connection, tree).NextCode(fatherId);
}

bool IsCodeAsLongAsSiblings(Tconnection& connection, const CodedTree& tree, int id, const Sql& condition)
{
    const CodeTable codes(connection, tree);
    const int own = int(codes.CodeOf(id).size());
    const Sql father("select {} from {} where {} = {}", codes.Father, codes.Table, codes.Id, id);
    return own == connection.RunSelect(Sql("select max(char_length({})) from {} where {} = ({}) and {} <> {} {}",
                                           codes.Code, codes.Table, codes.Father, father, codes.Id, id, condition),
                                       own);
}

void ReEncodeTree(Tconnection& connection, const CodedTree& tree, int id, int placeLast)
{
    if (id <= 0)
        return;
    BooksTransaction transaction(connection);
    CodeTable(connection, tree).Renumber(id, placeLast);
    transaction.Commit();
}

void RebuildStorageCodes(Tconnection& connection, int storeId)
{
    BooksTransaction transaction(connection);
    RecodeBehindSiblings(CodeTable(connection, Coded::Stores), storeId);
    transaction.Commit();
}
