// A company's or a user's rearranged menu, kept in custom_menu, and the entries that the user opened last.
#include "core/sql/Transaction.h"
#include "dashboard/Menu.h"
#include "session/BC_Usersession.h"
#include "session/DC_user_Unit.h"
#include "session/options/Options.h"

namespace {

constexpr int HistoryOption = 4055;
constexpr std::size_t HistoryLength = 10;

}  // namespace

// One transaction: a delete that fails keeps the old template, and so does an insert that fails half-way.
void TDC_MenuItems::SaveAsCustomMenu(MenuOrigin origin, int originId)
{
    Tconnection& connection = *FSession.Connection;
    Transaction transaction(connection);
    connection.Execute(Sql("delete from custom_menu where cm_Origin = {} and cm_Originid = {}", int(origin), originId));
    SaveCustomMenuItems(origin, originId, 0);
    transaction.Commit();
}

void TDC_MenuItems::SaveCustomMenuItems(MenuOrigin origin, int originId, int fatherId) const
{
    for (const auto& item : FList) {
        // Only a caption that the user changed is kept; "&" alone is no change.
        const QString caption = QString(item->Caption).remove(u'&');
        const bool renamed = caption != QString(item->OriginCaption).remove(u'&');
        const int id = FSession.Connection->Insert(
            Sql(R"(insert into custom_menu set cm_id = null, cm_menuid = {}, cm_fatherid = {}, cm_Origin = {},
                   cm_OriginId = {}, cm_menuname = {}, cm_visible = {})",
                item->MenuId, fatherId, int(origin), originId, renamed ? Sql("{}", caption.trimmed()) : Sql("null"),
                QString(item->Visible ? "Y" : "N")));
        item->Items.SaveCustomMenuItems(origin, originId, id);
    }
}

int TDC_MenuItems::GetMenuTemplateId(MenuOrigin origin, int originId) const
{
    return FSession.Connection->RunSelect(
        Sql("select cm_id from custom_menu where cm_Origin = {} and cm_OriginId = {} order by cm_id", int(origin),
            originId),
        0);
}

// The tree becomes the template's, built of copies of the entries that it names; with `getUnVisible` the hidden rows
// come too, and built entries that the template leaves out come back hidden under their former parent.
void TDC_MenuItems::AssginMenuTemplates(MenuOrigin origin, int originId, bool getUnVisible)
{
    Sql sql("select * from custom_menu where cm_Origin = {} and cm_OriginId = {}", int(origin), originId);
    if (!getUnVisible)
        sql += Sql(" and cm_visible = 'Y'");
    sql += Sql(" order by cm_id");
    const TQuery rows = FSession.Connection->Query(sql);
    if (rows.IsEmpty())
        return;

    QMultiHash<int, Row> byFather;
    for (int at = 0; at < rows.RecordCount(); ++at)
        byFather.insert(rows.RowAt(at)["cm_fatherid"].AsInteger(), rows.RowAt(at));
    TDC_MenuItems shaped(FSession);
    LoadTemplateLevel(shaped, byFather, 0);
    TDC_MenuItems built(FSession);
    if (getUnVisible)
        built.Assign(*this);
    Assign(shaped);
    if (getUnVisible)
        AddMissingItems(built, nullptr);
}

void TDC_MenuItems::LoadTemplateLevel(TDC_MenuItems& target, const QMultiHash<int, Row>& byFather, int fatherId) const
{
    QList<Row> level = byFather.values(fatherId);
    std::ranges::sort(level, {}, [](const Row& row) { return row["cm_id"].AsInteger(); });
    std::vector<std::pair<TDC_Menu*, int>> made;
    for (const Row& row : level) {
        const int menuId = row["cm_menuid"].AsInteger();
        MenuEntry entry;
        if (menuId != 0) {
            const TDC_Menu* found = ItemById(menuId);
            if (!found)
                continue;  // with all below it
            entry = *found;
        } else {
            entry = {.Caption = "-", .ImageIndex = -1, .Name = "N_GroupMenu" + row["cm_id"].AsString()};
        }
        entry.Visible = row["cm_visible"].AsString() == "Y";
        if (const QString name = row["cm_menuname"].AsString(); !name.isEmpty())
            entry.Caption = name;
        made.emplace_back(&target.Add(std::make_unique<TDC_Menu>(FSession, entry)), row["cm_id"].AsInteger());
    }
    for (const auto& [item, id] : made)
        LoadTemplateLevel(item->Items, byFather, id);
}

void TDC_MenuItems::AddMissingItems(const TDC_MenuItems& built, const TDC_Menu* builtParent)
{
    for (const auto& item : built.FList) {
        if (!ItemById(item->MenuId)) {
            TDC_Menu* parent = builtParent ? ItemById(builtParent->MenuId) : nullptr;
            MenuEntry hidden = *item;
            hidden.Visible = false;
            (parent ? parent->Items : *this).Add(std::make_unique<TDC_Menu>(FSession, hidden));
        }
        AddMissingItems(item->Items, item.get());
    }
}

bool TDC_MenuItems::IsHistoryItemExists(const TDC_Menu* item) const
{
    return std::ranges::find(HistoryList, item) != HistoryList.end();
}

void TDC_MenuItems::AddHistory(TDC_Menu* item)
{
    if (!item || IsHistoryItemExists(item))
        return;
    HistoryList.push_back(item);
    if (HistoryList.size() > HistoryLength)
        HistoryList.erase(HistoryList.begin());
}

void TDC_MenuItems::AddHistory(int menuId)
{
    AddHistory(ItemById(menuId));
}

void TDC_MenuItems::SAveHistory() const
{
    QStringList ids;
    for (const TDC_Menu* item : HistoryList)
        ids << QString::number(item->MenuId);
    FSession.Options->WriteUserOption(HistoryOption, ids.join(u','), FSession.user->UserID);
}

void TDC_MenuItems::LoadHistory()
{
    const QString stored = FSession.Options->ReadUserOption(HistoryOption, {}, FSession.user->UserID);
    HistoryList.clear();
    if (stored.isEmpty())
        return;
    for (const QString& part : stored.split(u','))
        AddHistory(part.trimmed().toInt());  // a part that is no number counts as 0
}
